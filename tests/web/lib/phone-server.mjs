// A static server for the web build as a phone meets it on the road:
// compression (the build's own Brotli and gzip copies, FILE.br and FILE.gz,
// when they are as new as FILE, else gzip made here), validators (ETag, 304 answers, `Cache-Control: no-cache`),
// and optionally one shared slow link (every answer waits a round trip,
// then all bodies share one rate), with a log of every request and the
// bytes sent. The browser tests and bench/web use it to see what a first
// visit and an update cost; scripts/web-serve stays the development server.
import { createHash } from "node:crypto";
import { readFileSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize, sep } from "node:path";
import { gzipSync } from "node:zlib";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
};
const COMPRESSED = new Set([".html", ".js", ".css", ".json", ".webmanifest", ".wasm", ".data"]);

/// The phone's link: 1.6 Mbps down, 150 ms round trip.
export const PHONE_LINK = { bitsPerSecond: 1.6e6, roundTripMs: 150 };

/// Starts the server on a free port of 127.0.0.1 for the folder `root`
/// (`link`: {bitsPerSecond, roundTripMs}, or null for loopback speed).
/// Resolves to {url, log, bytes(), setRoot(dir), stop()}: `log` holds
/// {time, path, status, bytes, conditional} for every request.
export async function startPhoneServer(root, { link = null } = {}) {
  let folder = root;
  const files = new Map();  // path in the folder -> {raw, gzip, etag}
  const log = [];
  let linkFreeAt = 0;  // when the shared link has sent what it was given

  function load(rel) {
    const key = folder + "\0" + rel;
    if (files.has(key)) return files.get(key);
    const path = normalize(join(folder, rel));
    if (!path.startsWith(folder + sep)) return null;
    let raw;
    try {
      if (!statSync(path).isFile()) return null;
      raw = readFileSync(path);
    } catch {
      return null;
    }
    const ext = extname(path);
    const copy = (suffix) => {
      try {
        // Compared to the second: the compressors keep whole seconds.
        const fresh = Math.floor(statSync(path + suffix).mtimeMs / 1000) >= Math.floor(statSync(path).mtimeMs / 1000);
        return fresh ? readFileSync(path + suffix) : null;
      } catch {
        return null;
      }
    };
    const compresses = COMPRESSED.has(ext);
    const entry = {
      raw,
      br: compresses ? copy(".br") : null,
      gzip: compresses ? copy(".gz") || gzipSync(raw, { level: 9 }) : null,
      type: TYPES[ext] || "application/octet-stream",
      etag: `"${createHash("sha256").update(raw).digest("hex").slice(0, 20)}"`,
    };
    files.set(key, entry);
    return entry;
  }

  // Sends `body` over the shared link: chunks at the link's rate, after the
  // bytes already queued.
  async function send(res, head, body) {
    const wait = (ms) => new Promise((done) => setTimeout(done, ms));
    if (link) await wait(link.roundTripMs);
    res.writeHead(...head);
    if (!link || body.length === 0) {
      res.end(body);
      return;
    }
    const bytesPerMs = link.bitsPerSecond / 8 / 1000;
    const chunk = 16 * 1024;
    for (let at = 0; at < body.length; at += chunk) {
      const part = body.subarray(at, Math.min(body.length, at + chunk));
      const now = Date.now();
      linkFreeAt = Math.max(linkFreeAt, now) + part.length / bytesPerMs;
      await wait(linkFreeAt - now);
      res.write(part);
    }
    res.end();
  }

  const server = createServer(async (req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    let rel = decodeURIComponent(url.pathname).replace(/^\/+/, "");
    if (rel === "" || rel.endsWith("/")) rel += "index.html";
    const entry = req.method === "GET" || req.method === "HEAD" ? load(rel) : null;
    const record = { time: Date.now(), path: "/" + rel, status: 404, bytes: 0, conditional: false };
    log.push(record);
    if (!entry) {
      res.writeHead(404, { "Content-Type": "text/plain" });
      res.end("not found");
      return;
    }
    const accepts = req.headers["accept-encoding"] || "";
    const encoding = entry.br && /\bbr\b/.test(accepts) ? "br" : entry.gzip && /\bgzip\b/.test(accepts) ? "gzip" : null;
    const headers = {
      "Content-Type": entry.type,
      "Cache-Control": "no-cache",
      ETag: encoding ? entry.etag.replace(/"$/, `-${encoding}"`) : entry.etag,
      Vary: "Accept-Encoding",
    };
    record.conditional = "if-none-match" in req.headers;
    if (req.headers["if-none-match"] === headers.ETag) {
      record.status = 304;
      record.bytes = 200;  // about the headers of the answer
      await send(res, [304, headers], Buffer.alloc(0));
      return;
    }
    const body = encoding === "br" ? entry.br : encoding === "gzip" ? entry.gzip : entry.raw;
    if (encoding) headers["Content-Encoding"] = encoding;
    headers["Content-Length"] = String(body.length);
    record.status = 200;
    record.bytes = body.length + 300;
    await send(res, [200, headers], req.method === "HEAD" ? Buffer.alloc(0) : body);
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const url = `http://127.0.0.1:${server.address().port}/`;
  return {
    url,
    log,
    /// Bytes sent so far (bodies, and about 300 bytes of headers an answer).
    bytes: () => log.reduce((sum, r) => sum + r.bytes, 0),
    /// Serves another folder from now on (a new build).
    setRoot: (dir) => {
      folder = dir;
    },
    stop: () =>
      new Promise((done) => {
        server.closeAllConnections();
        server.close(() => done());
      }),
  };
}
