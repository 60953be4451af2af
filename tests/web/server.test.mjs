// scripts/web-serve: listens on 127.0.0.1 only, serves the files of
// build/web/ with the types a browser needs, and nothing else: no path
// outside the folder (by "..", encodings or links), no other methods, no
// requests addressed to another host name.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import http from "node:http";
import net from "node:net";
import { networkInterfaces } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { brotliDecompressSync, gunzipSync } from "node:zlib";

import { buildDir, startServer } from "./lib/harness.mjs";

let server;

before(async () => {
  server = await startServer();
});

after(async () => {
  await server?.stop();
});

// A raw request (the path is sent as written, not normalised by a URL
// parser). Resolves to {status, headers, body}.
function request(path, { method = "GET", on = server, host = `127.0.0.1:${on.port}`, headers = {} } = {}) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(on.port, "127.0.0.1", () => {
      const extra = Object.entries(headers)
        .map(([k, v]) => `${k}: ${v}\r\n`)
        .join("");
      socket.write(`${method} ${path} HTTP/1.1\r\nHost: ${host}\r\n${extra}Connection: close\r\n\r\n`);
    });
    const chunks = [];
    socket.on("data", (d) => chunks.push(d));
    socket.on("error", reject);
    socket.on("end", () => {
      const text = Buffer.concat(chunks);
      const split = text.indexOf("\r\n\r\n");
      const head = text.subarray(0, split).toString("latin1").split("\r\n");
      const status = Number(head[0].split(" ")[1]);
      const headers = Object.fromEntries(
        head.slice(1).map((l) => [l.slice(0, l.indexOf(":")).toLowerCase(), l.slice(l.indexOf(":") + 1).trim()]),
      );
      resolve({ status, headers, body: text.subarray(split + 4) });
    });
  });
}

describe("web-serve", () => {
  test("serves the build with the types a browser needs", async () => {
    const types = {
      "/": "text/html",
      "/index.html": "text/html",
      "/sandblobs.js": "text/javascript",
      "/sandblobs.wasm": "application/wasm",
      "/manifest.webmanifest": "application/manifest+json",
      "/sw.js": "text/javascript",
      "/icons/icon-192.png": "image/png",
    };
    for (const [path, type] of Object.entries(types)) {
      const res = await request(path);
      assert.equal(res.status, 200, path);
      assert.ok(res.headers["content-type"].startsWith(type), `${path}: ${res.headers["content-type"]}`);
    }
    const wasm = await request("/sandblobs.wasm");
    assert.deepEqual([...wasm.body.subarray(0, 4)], [0x00, 0x61, 0x73, 0x6d]);
    const head = await request("/index.html", { method: "HEAD" });
    assert.equal(head.status, 200);
    assert.equal(head.body.length, 0);
  });

  test("sends the precompressed copy the browser accepts, the file itself otherwise", async () => {
    const wasm = readFileSync(join(buildDir, "sandblobs.wasm"));
    const cases = [
      // Accept-Encoding, the encoding sent
      ["gzip, deflate, br", "br"],
      ["br;q=1.0, gzip;q=0.8", "br"],
      ["gzip", "gzip"],
      ["br;q=0, gzip", "gzip"],
      ["*", "br"],
      ["*;q=0", null],
      ["identity", null],
      ["deflate", null],
      [null, null],
    ];
    for (const [accept, encoding] of cases) {
      const res = await request("/sandblobs.wasm", { headers: accept === null ? {} : { "Accept-Encoding": accept } });
      assert.equal(res.status, 200, String(accept));
      assert.ok(res.headers["content-type"].startsWith("application/wasm"), String(accept));
      assert.equal(res.headers.vary, "Accept-Encoding", String(accept));
      assert.equal(res.headers["content-encoding"], encoding ?? undefined, String(accept));
      assert.equal(Number(res.headers["content-length"]), res.body.length, String(accept));
      const decoded =
        encoding === "br" ? brotliDecompressSync(res.body) : encoding === "gzip" ? gunzipSync(res.body) : res.body;
      assert.ok(decoded.equals(wasm), `${accept}: the body is not the file`);
    }
    // Each form has its own ETag, so a cache never answers one with another.
    const br = await request("/sandblobs.wasm", { headers: { "Accept-Encoding": "br" } });
    const plain = await request("/sandblobs.wasm");
    assert.notEqual(br.headers.etag, plain.headers.etag);
    const again = await request("/sandblobs.wasm", { headers: { "Accept-Encoding": "br", "If-None-Match": br.headers.etag } });
    assert.equal(again.status, 304);
    // The packed content goes compressed too; pictures go as they are.
    const data = await request("/content.data", { headers: { "Accept-Encoding": "br" } });
    assert.equal(data.headers["content-encoding"], "br");
    assert.ok(brotliDecompressSync(data.body).equals(readFileSync(join(buildDir, "content.data"))));
    const png = await request("/icons/icon-192.png", { headers: { "Accept-Encoding": "br" } });
    assert.equal(png.headers["content-encoding"], undefined);
    assert.equal(png.headers.vary, undefined);
  });

  test("refuses paths outside build/web, hidden files, other methods and other host names", async () => {
    for (const path of [
      "/../../../../etc/passwd",
      "/..%2f..%2f..%2fetc%2fpasswd",
      "/%2e%2e/%2e%2e/%2e%2e/etc/passwd",
      "/icons/../../web-cmake/CMakeCache.txt",
      "/..\\..\\etc\\passwd",
      "/index.html%00.png",
      "/%ff",
      "/.hidden",
      "/nope.js",
    ]) {
      const res = await request(path);
      assert.ok(res.status === 404 || res.status === 400, `${path}: ${res.status}`);
      assert.ok(!res.body.toString().includes("root:"), `${path} leaked a file`);
    }
    assert.equal((await request("/index.html", { method: "POST" })).status, 405);
    assert.equal((await request("/index.html", { method: "PUT" })).status, 405);
    assert.equal((await request("/index.html", { host: "evil.example" })).status, 403);
    assert.equal((await request("/index.html", { host: `localhost:${server.port}` })).status, 200);
  });

  test("a link inside the served folder that points outside it is not followed", async () => {
    // A folder of its own under build/ (the other browser tests, running at
    // the same time, read build/web and must not see these files).
    const root = join(buildDir, "..", `web-link-test-${process.pid}`);
    mkdirSync(root, { recursive: true });
    writeFileSync(join(root, "index.html"), "<!doctype html>\n");
    symlinkSync("/etc", join(root, "outside"));
    // A compressed copy that is a link out of the folder is not sent either.
    writeFileSync(join(root, "plain.txt"), "plain\n");
    symlinkSync("/etc/passwd", join(root, "plain.txt.br"));
    const own = await startServer({ root });
    try {
      const res = await request("/outside/passwd", { on: own });
      assert.equal(res.status, 404);
      const copy = await request("/plain.txt", { on: own, headers: { "Accept-Encoding": "br" } });
      assert.equal(copy.status, 200);
      assert.equal(copy.headers["content-encoding"], undefined);
      assert.equal(copy.body.toString(), "plain\n");
    } finally {
      await own.stop();
      rmSync(root, { recursive: true, force: true });
    }
  });

  test("listens on 127.0.0.1 only", async () => {
    // Any other address of this machine is refused.
    const others = Object.values(networkInterfaces())
      .flat()
      .filter((a) => a && a.family === "IPv4" && a.address !== "127.0.0.1")
      .map((a) => a.address);
    others.push("127.0.0.2");
    for (const address of others) {
      const outcome = await new Promise((resolve) => {
        const req = http.get({ host: address, port: server.port, path: "/", timeout: 2000 }, (res) => {
          res.resume();
          resolve(`answered ${res.statusCode}`);
        });
        req.on("error", (e) => resolve(e.code));
        req.on("timeout", () => {
          req.destroy();
          resolve("timeout");
        });
      });
      assert.doesNotMatch(String(outcome), /^answered/, `${address}: ${outcome}`);
    }
  });
});
