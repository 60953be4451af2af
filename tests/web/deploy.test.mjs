// The build as a static host serves it: every file that compresses has a
// Brotli and a gzip copy beside it that decode to the file; served through
// scripts/web-serve the browser gets the Brotli copies (the WebAssembly
// with its own type, so it compiles while it downloads), the game starts,
// and a first visit, service worker included, stays within its budget.
import assert from "node:assert/strict";
import { existsSync, readFileSync, readdirSync, statSync } from "node:fs";
import { extname, join, relative } from "node:path";
import { after, before, describe, test } from "node:test";
import { brotliDecompressSync, gunzipSync } from "node:zlib";

import { buildDir, frames, launchBrowser, openGame, phone, repoRoot, startServer } from "./lib/harness.mjs";

// The game's version: project(VERSION ...) of the top CMakeLists.txt.
const gameVersion = /project\(Sandblobs VERSION (\d+\.\d+\.\d+)/.exec(
  readFileSync(join(repoRoot, "CMakeLists.txt"), "utf8"),
)?.[1];

// What a first visit may transfer: every byte the server sends. (The level
// editor and the shared links' page side had taken it to 351,032 bytes; the
// web build without exceptions, with link-time optimisation and the small
// allocator brought it back under 320 kB; docs/web.md.)
const FIRST_VISIT_BUDGET = 320 * 1000;
const COMPRESSIBLE = new Set([".html", ".js", ".css", ".webmanifest", ".wasm", ".data", ".json", ".svg", ".txt"]);

function filesOf(dir) {
  const out = [];
  for (const name of readdirSync(dir).sort()) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) out.push(...filesOf(path));
    else out.push(path);
  }
  return out;
}

let browser;

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

describe("deployable web build", { timeout: 180000 }, () => {
  test("every file that compresses has .br and .gz copies that decode to it", () => {
    const files = filesOf(buildDir).filter((f) => !f.endsWith(".br") && !f.endsWith(".gz"));
    const compressible = files.filter((f) => COMPRESSIBLE.has(extname(f)));
    for (const must of ["index.html", "sandblobs.wasm", "sandblobs.js", "content.data", "content.js", "sw.js"]) {
      assert.ok(compressible.includes(join(buildDir, must)), must);
    }
    for (const file of compressible) {
      const name = relative(buildDir, file);
      const bytes = readFileSync(file);
      assert.ok(existsSync(file + ".br") && existsSync(file + ".gz"), `${name}: no .br or .gz copy`);
      assert.ok(brotliDecompressSync(readFileSync(file + ".br")).equals(bytes), `${name}.br`);
      assert.ok(gunzipSync(readFileSync(file + ".gz")).equals(bytes), `${name}.gz`);
    }
    // Every copy belongs to a file of the build.
    for (const copy of filesOf(buildDir).filter((f) => f.endsWith(".br") || f.endsWith(".gz"))) {
      assert.ok(existsSync(copy.slice(0, -3)), `${relative(buildDir, copy)} has no file`);
    }
  });

  test("the browser gets the Brotli copies, the game starts, a first visit stays within budget", async (t) => {
    const server = await startServer({ log: true });
    const context = await browser.newContext(phone(2));
    try {
      const page = await context.newPage();
      const responses = new Map();
      page.on("response", async (r) => {
        const path = new URL(r.url()).pathname;
        responses.set(path, { status: r.status(), headers: await r.allHeaders(), fromServiceWorker: r.fromServiceWorker() });
      });
      await openGame(page, server.url);
      await frames(page, 3);
      for (const [path, type] of [
        ["/sandblobs.wasm", "application/wasm"],
        ["/content.data", "application/octet-stream"],
        ["/sandblobs.js", "text/javascript"],
      ]) {
        const r = responses.get(path);
        assert.ok(r, `${path} was not fetched`);
        assert.equal(r.status, 200, path);
        assert.equal(r.headers["content-encoding"], "br", `${path}: ${JSON.stringify(r.headers)}`);
        assert.ok(r.headers["content-type"].startsWith(type), `${path}: ${r.headers["content-type"]}`);
      }
      // The service worker fills its cache: then the visit is complete.
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(
        async () => {
          const names = (await caches.keys()).filter((n) => n.startsWith("sandblobs-"));
          if (names.length === 0) return false;
          const cache = await caches.open(names[0]);
          return (await cache.keys()).some((r) => new URL(r.url).pathname === "/sandblobs.wasm");
        },
        null,
        { timeout: 30000, polling: 200 },
      );
      // Its cache is named after the game's version (and the build's digest).
      assert.ok(gameVersion, "no project version in CMakeLists.txt");
      const names = await page.evaluate(async () => (await caches.keys()).filter((n) => n.startsWith("sandblobs-")));
      assert.equal(names.length, 1, JSON.stringify(names));
      assert.match(names[0], new RegExp(`^sandblobs-${gameVersion.replaceAll(".", "\\.")}-[0-9a-f]{12}$`));
      const sent = server.requests.filter((r) => r.method === "GET" && r.status === 200);
      const once = new Map();
      for (const r of sent) if (!once.has(r.url)) once.set(r.url, r);
      const total = sent.reduce((n, r) => n + r.bytes, 0);
      t.diagnostic(`first visit: ${sent.length} requests, ${once.size} files, ${total} bytes`);
      for (const must of ["/", "/sandblobs.wasm", "/sandblobs.js", "/content.data", "/content.js", "/sw.js"]) {
        assert.ok(once.has(must), `${must} was not sent`);
      }
      for (const r of sent) {
        const compressible = COMPRESSIBLE.has(extname(new URL(r.url, server.url).pathname) || ".html");
        assert.equal(r.encoding, compressible ? "br" : "identity", `${r.url} went as ${r.encoding}`);
      }
      assert.ok(total <= FIRST_VISIT_BUDGET, `a first visit transferred ${total} bytes (budget ${FIRST_VISIT_BUDGET})`);
    } finally {
      await context.close();
      await server.stop();
    }
  });
});
