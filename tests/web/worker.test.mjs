// The service worker's downloads: on the first visit it registers after the
// first frame and fills its cache from the files the page already fetched
// (each file of the build crosses the network once; the worker's requests
// are answered "not modified"), the game then plays offline, and a new
// build makes it fetch only the files whose bytes changed.
import assert from "node:assert/strict";
import { cpSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createHash } from "node:crypto";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { buildDir, frames, launchBrowser, phone, state, tempDir, waitForStart } from "./lib/harness.mjs";
import { startPhoneServer } from "./lib/phone-server.mjs";

let browser;

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

// The build's files as its worker lists them ("./" is the index).
function buildFiles(dir) {
  const m = /var ASSETS = (\[[^\]]*\]);/.exec(readFileSync(join(dir, "sw.js"), "utf8"));
  assert.ok(m, "sw.js lists no files");
  return JSON.parse(m[1]).map((f) => "/" + f.replace(/^\.\//, "").replace(/^$/, "index.html"));
}

// Waits until the worker of `version` (a cache "sandblobs-<version>") is
// active and controls the page.
async function waitForWorker(page, version) {
  const deadline = Date.now() + 60000;
  for (;;) {
    const state = await page.evaluate(async (v) => {
      const reg = await navigator.serviceWorker.getRegistration();
      const names = (await caches.keys()).filter((n) => n.startsWith("sandblobs-"));
      return {
        active: !!(reg && reg.active && reg.active.state === "activated"),
        installing: !!(reg && (reg.installing || reg.waiting)),
        controlled: !!navigator.serviceWorker.controller,
        names,
        ours: names.length === 1 && names[0].endsWith(v),
      };
    }, version);
    if (state.active && !state.installing && state.controlled && state.ours) return;
    if (Date.now() > deadline) throw new Error(`no worker of version ${version}: ${JSON.stringify(state)}`);
    await new Promise((done) => setTimeout(done, 100));
  }
}

const versionOf = (dir) => /var VERSION = "([^"]+)"/.exec(readFileSync(join(dir, "sw.js"), "utf8"))[1];
const downloads = (log, path) => log.filter((r) => r.path === path && r.status === 200).length;

// Replaces a file of a copied build; its compressed copies (FILE.br,
// FILE.gz) would hold the old bytes, so they go (the server then
// compresses the new file itself).
function rewrite(path, bytes) {
  rmSync(path + ".br", { force: true });
  rmSync(path + ".gz", { force: true });
  writeFileSync(path, bytes);
}

// A copy of the build in which `file` changed: the worker carries a new
// version and that file's new digest, as scripts/web-build writes them.
function changedBuild(dir, file, extra) {
  cpSync(buildDir, dir, { recursive: true });
  const path = join(dir, file);
  const before = readFileSync(path);
  const after = Buffer.concat([before, Buffer.from(extra)]);
  rewrite(path, after);
  const digest = (b) => createHash("sha256").update(b).digest("hex").slice(0, 16);
  let sw = readFileSync(join(dir, "sw.js"), "utf8");
  const entry = `"./${file}": "${digest(before)}"`;
  assert.ok(sw.includes(entry), `sw.js has no digest ${entry}`);
  sw = sw.replace(entry, `"./${file}": "${digest(after)}"`);
  const version = versionOf(dir);
  sw = sw.replace(`var VERSION = "${version}"`, `var VERSION = "${version.slice(0, 8)}updated"`);
  rewrite(join(dir, "sw.js"), sw);
}

describe("the service worker's downloads", { timeout: 300000 }, () => {
  test("the first visit fetches each file once, registers the worker after the first frame, and plays offline", async () => {
    const server = await startPhoneServer(buildDir);
    const context = await browser.newContext(phone(1));
    try {
      const page = await context.newPage();
      await page.goto(server.url);
      await waitForStart(page);
      const firstFrameAt = await page.evaluate(() => performance.timeOrigin + window.sandblobs.firstFrameMs);
      await waitForWorker(page, versionOf(buildDir));

      const files = buildFiles(buildDir);
      for (const file of files) {
        assert.ok(downloads(server.log, file) <= 1, `${file} was downloaded ${downloads(server.log, file)} times`);
      }
      for (const file of ["/index.html", "/sandblobs.js", "/sandblobs.wasm", "/content.js", "/content.data"]) {
        assert.equal(downloads(server.log, file), 1, `${file}: ${JSON.stringify(server.log.filter((r) => r.path === file))}`);
      }
      const registration = server.log.find((r) => r.path === "/sw.js");
      assert.ok(registration, "the worker was never fetched");
      assert.ok(registration.time >= firstFrameAt - 5, "the worker was registered before the first frame");
      // What the worker asked for of the page's files was revalidated, not
      // sent again (it fetches only the icons the page had no use for).
      const pageFetched = server.log.filter((r) => r.time < registration.time && r.status === 200).map((r) => r.path);
      const worker = server.log.filter((r) => r.time >= registration.time && r.path !== "/sw.js");
      assert.ok(worker.some((r) => r.path === "/sandblobs.wasm"), "the worker did not fill its cache from the network");
      for (const r of worker) {
        if (pageFetched.includes(r.path)) assert.equal(r.status, 304, `${r.path} came again: ${JSON.stringify(r)}`);
      }

      // The cache holds every file with its whole body.
      const cached = await page.evaluate(async (list) => {
        const names = (await caches.keys()).filter((n) => n.startsWith("sandblobs-"));
        const cache = await caches.open(names[0]);
        const out = {};
        for (const f of list) {
          const hit = await cache.match(f === "/index.html" ? "./" : "." + f);
          out[f] = hit ? (await hit.arrayBuffer()).byteLength : -1;
        }
        return out;
      }, files);
      for (const f of files) {
        assert.equal(cached[f], readFileSync(join(buildDir, f.slice(1))).length, `${f} in the cache`);
      }

      // Offline: the page reloads from the cache and plays.
      await server.stop();
      await page.reload();
      await waitForStart(page);
      const a = await state(page);
      await frames(page, 10);
      assert.ok((await state(page)).frame >= a.frame + 10);
    } finally {
      await context.close();
      await server.stop();
    }
  });

  test("a new build fetches only the files whose digest changed", async () => {
    const next = tempDir("sandblobs-next-build-");
    const server = await startPhoneServer(buildDir);
    const context = await browser.newContext(phone(1));
    try {
      changedBuild(next.dir, "style.css", "\n/* next build */\n");
      const page = await context.newPage();
      await page.goto(server.url);
      await waitForStart(page);
      await waitForWorker(page, versionOf(buildDir));

      const from = server.log.length;
      server.setRoot(next.dir);
      // The next visit: the browser finds the changed worker, which fills
      // its cache from the old one and the network.
      await page.reload();
      await waitForStart(page);
      await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
      await waitForWorker(page, versionOf(next.dir));
      const fetched = server.log.slice(from).filter((r) => r.status === 200).map((r) => r.path);
      assert.deepEqual([...new Set(fetched)].sort(), ["/style.css", "/sw.js"], JSON.stringify(server.log.slice(from)));
      assert.equal(downloads(server.log.slice(from), "/style.css"), 1);

      // The new build's page comes from the new cache, the changed file with it.
      await server.stop();
      await page.reload();
      await waitForStart(page);
      const css = await page.evaluate(async () => (await fetch("style.css")).text());
      assert.ok(css.includes("/* next build */"), "the page still has the old style sheet");
    } finally {
      await context.close();
      await server.stop();
      next.remove();
    }
  });
});
