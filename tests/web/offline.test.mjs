// Installable and offline: the web app manifest and its icons are valid, a
// service worker takes control of the page and caches the build, and after
// the first visit the game opens and runs with the server gone.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import {
  frames,
  launchBrowser,
  launchPersistent,
  openGame,
  phone,
  startServer,
  state,
  tempDir,
  waitForStart,
} from "./lib/harness.mjs";

let browser;

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

// Waits until a service worker controls the page and its cache is complete.
async function waitOffline(page) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  if (!(await page.evaluate(() => !!navigator.serviceWorker.controller))) {
    await page.waitForFunction(() => !!navigator.serviceWorker.controller, null, { timeout: 30000 });
  }
  return page.evaluate(async () => {
    const names = (await caches.keys()).filter((n) => n.startsWith("sandblobs-"));
    const cache = await caches.open(names[0]);
    return { names, urls: (await cache.keys()).map((r) => new URL(r.url).pathname) };
  });
}

describe("installable and offline", { timeout: 120000 }, () => {
  test("the manifest names the game, opens it full screen in portrait, and its icons load", async () => {
    const server = await startServer();
    // A profile on disk: the browser does not offer to install from a
    // private window.
    const profile = tempDir("sandblobs-install-");
    const context = await launchPersistent(profile.dir, phone(2));
    try {
      const page = context.pages()[0] || (await context.newPage());
      await openGame(page, server.url);
      const cdp = await context.newCDPSession(page);
      const { url, errors, data } = await cdp.send("Page.getAppManifest");
      assert.equal(new URL(url).pathname, "/manifest.webmanifest");
      assert.deepEqual(errors, []);
      const manifest = JSON.parse(data);
      assert.equal(manifest.name, "Sandblobs");
      assert.equal(manifest.display, "fullscreen");
      assert.equal(manifest.orientation, "portrait");
      assert.equal(new URL(manifest.start_url, url).href, server.url);
      for (const size of [192, 512]) {
        const icon = manifest.icons.find((i) => i.sizes === `${size}x${size}` && i.purpose.includes("any"));
        assert.ok(icon, `no ${size} px icon`);
        const res = await page.request.get(new URL(icon.src, url).href);
        assert.equal(res.status(), 200);
        assert.equal(res.headers()["content-type"], "image/png");
        const png = await res.body();
        assert.equal(png.readUInt32BE(16), size, "icon width");
        assert.equal(png.readUInt32BE(20), size, "icon height");
      }
      // The browser's own verdict, once the service worker runs.
      await page.evaluate(() => navigator.serviceWorker.ready);
      const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
      assert.deepEqual(installabilityErrors, []);
    } finally {
      await context.close();
      await server.stop();
      profile.remove();
    }
  });

  test("after the first visit the game opens and runs with the server gone", async () => {
    const server = await startServer();
    const context = await browser.newContext(phone(1));
    try {
      const page = await context.newPage();
      await openGame(page, server.url, { query: "clock=fixed" });
      const cached = await waitOffline(page);
      assert.equal(cached.names.length, 1, `caches: ${cached.names}`);
      for (const file of ["/", "/index.html", "/sandblobs.js", "/sandblobs.wasm", "/content.data", "/content.js"]) {
        assert.ok(cached.urls.includes(file), `${file} is not cached: ${cached.urls}`);
      }
      await page.evaluate(() => window.sandblobs.data.write("offline.txt", "kept"));
      await page.waitForFunction(() => window.sandblobs.data.synced());

      await server.stop();
      // Nothing answers at the address any more ...
      const direct = await context.request.get(server.url + "index.html").catch((e) => e);
      assert.ok(direct instanceof Error, "the server still answers");
      // ... yet the page reloads from the cache and plays.
      await page.reload();
      await waitForStart(page);
      const a = await state(page);
      await frames(page, 10);
      const b = await state(page);
      assert.ok(b.frame >= a.frame + 10);
      assert.equal(await page.evaluate(() => window.sandblobs.data.readText("offline.txt")), "kept");
      // Also a fresh tab on the start address.
      const second = await context.newPage();
      await second.goto(server.url);
      await waitForStart(second);
      assert.ok((await state(second)).frame >= 1);
    } finally {
      await context.close();
      await server.stop();
    }
  });
});
