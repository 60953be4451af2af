// The player's comfort in the browser: the system's reduced-motion setting
// (and the settings file's choice over it), the screen wake lock while a
// level is played (recorded by a stub), Back closing the level grid and
// otherwise asking before leaving, the progress file exported and imported
// (a refused one changing nothing), ?level=N as a replay that writes
// nothing, the turn-your-phone prompt on a phone held sideways only, and
// the answer to the request for persistent storage.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { desktop, frames, launchBrowser, openGame, phone, startServer, state, waitForState } from "./lib/harness.mjs";

const SAVE_FILE = "kezc9de32XC2.dat";

let server;
let browser;

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

const saved = (page) => page.evaluate((name) => Array.from(window.sandblobs.data.read(name) || []), SAVE_FILE);

describe("comfort", { timeout: 180000 }, () => {
  test("reduced motion follows the emulated media query, and the settings file's choice wins", async () => {
    for (const reducedMotion of ["reduce", "no-preference"]) {
      const context = await browser.newContext({ ...phone(1), reducedMotion });
      const page = await context.newPage();
      await openGame(page, server.url, { query: "clock=fixed" });
      await frames(page, 2);
      assert.equal((await state(page)).reducedMotion, reducedMotion === "reduce", reducedMotion);
      if (reducedMotion === "reduce") {
        // The player's own choice, kept beside the save file, holds over a reload.
        assert.ok(await page.evaluate(() => window.sandblobs.data.write("settings.json", '{"reducedMotion":false}\n')));
        await page.evaluate(() => window.sandblobs.data.flush());
        await page.reload();
        await openGame(page, server.url, { query: "clock=fixed" });
        await frames(page, 2);
        assert.equal((await state(page)).reducedMotion, false, "the file's choice over the system's");
      }
      await context.close();
    }
  });

  test("a wake lock is held while a level is played, taken again when visible, released on the start screen", async () => {
    const context = await browser.newContext(phone(1));
    await context.addInitScript(() => {
      const log = { requests: [], releases: 0, sentinels: [] };
      window.__wakeLog = log;
      let visibility = "visible";
      Object.defineProperty(document, "visibilityState", { get: () => visibility, configurable: true });
      window.__setVisibility = (v) => {
        visibility = v;
        if (v === "hidden") {
          // The browser drops a held lock when the page is hidden.
          for (const s of log.sentinels) if (!s.released) s.drop();
        }
        document.dispatchEvent(new Event("visibilitychange"));
      };
      Object.defineProperty(navigator, "wakeLock", {
        configurable: true,
        value: {
          request(type) {
            log.requests.push(type);
            const target = new EventTarget();
            const sentinel = Object.assign(target, {
              released: false,
              type,
              release() {
                if (!this.released) {
                  this.released = true;
                  log.releases += 1;
                  this.dispatchEvent(new Event("release"));
                }
                return Promise.resolve();
              },
              drop() {
                this.released = true;
                this.dispatchEvent(new Event("release"));
              },
            });
            log.sentinels.push(sentinel);
            return Promise.resolve(sentinel);
          },
        },
      });
    });
    const page = await context.newPage();
    await openGame(page, server.url, { query: "clock=fixed" });
    await frames(page, 2);
    const log = () => page.evaluate(() => ({ requests: window.__wakeLog.requests.length, releases: window.__wakeLog.releases }));
    assert.deepEqual(await log(), { requests: 0, releases: 0 }, "no lock on the start screen");

    assert.ok(await page.evaluate(() => window.sandblobs.press("play")));
    await frames(page, 2);
    assert.deepEqual(await log(), { requests: 1, releases: 0 });
    assert.equal((await page.evaluate(() => window.sandblobs.wakeLock())).held, true);

    await page.evaluate(() => window.__setVisibility("hidden"));
    await page.evaluate(() => window.__setVisibility("visible"));
    await page.waitForFunction(() => window.sandblobs.wakeLock().held);
    assert.deepEqual(await log(), { requests: 2, releases: 0 }, "taken again when the page is visible again");

    assert.ok(await page.evaluate(() => window.sandblobs.press("skip")));
    await waitForState(page, () => window.sandblobs.state().screen === "start", { what: "the next start screen" });
    await frames(page, 2);
    assert.deepEqual(await log(), { requests: 2, releases: 1 }, "released on the start screen");
    assert.equal((await page.evaluate(() => window.sandblobs.wakeLock())).held, false);
    await context.close();
  });

  test("Back closes the level grid and the settings panel, and otherwise asks before leaving", async () => {
    const context = await browser.newContext(phone(1));
    const page = await context.newPage();
    await openGame(page, server.url, { query: "clock=fixed" });
    await frames(page, 2);
    assert.ok(await page.evaluate(() => window.sandblobs.press("levels")));
    await frames(page, 2);
    assert.equal((await state(page)).screen, "levels");

    await page.goBack();
    await frames(page, 2);
    assert.equal((await state(page)).screen, "start", "Back closed the grid");
    assert.equal((await page.evaluate(() => window.sandblobs.back())).closed, 1);
    assert.ok(page.url().startsWith(server.url), "still on the game");

    // The settings panel closes the same way.
    assert.ok(await page.evaluate(() => window.sandblobs.press("settings")));
    await frames(page, 2);
    assert.equal((await state(page)).settingsOpen, true);
    await page.goBack();
    await frames(page, 2);
    assert.equal((await state(page)).settingsOpen, false, "Back closed the settings panel");
    assert.equal((await page.evaluate(() => window.sandblobs.back())).closed, 2);

    const dialogs = [];
    page.on("dialog", (d) => {
      dialogs.push(d.message());
      d.dismiss();
    });
    await page.goBack();
    await page.waitForFunction(() => window.sandblobs.back().asked === 1);
    assert.equal(dialogs.length, 1);
    assert.match(dialogs[0], /Leave Sandblobs/);
    await frames(page, 2);
    assert.ok(page.url().startsWith(server.url), "the player stayed");
    assert.equal((await state(page)).screen, "start");
    await context.close();
  });

  test("exported progress imports into another browser; a refused file changes nothing", async () => {
    const press = (page, name) => page.evaluate((n) => window.sandblobs.press(n), name);
    const from = await browser.newContext({ ...phone(1), acceptDownloads: true });
    const a = await from.newPage();
    await openGame(a, server.url, { query: "clock=fixed" });
    for (let i = 0; i < 2; ++i) {
      await press(a, "play");
      await frames(a, 2);
      await press(a, "skip");
      await frames(a, 2);
    }
    assert.equal((await state(a)).storedLevel, 3);
    assert.ok(await press(a, "settings"));
    await frames(a, 2);
    const [download] = await Promise.all([a.waitForEvent("download"), press(a, "setting:export")]);
    const chunks = [];
    for await (const chunk of await download.createReadStream()) chunks.push(chunk);
    const exported = Buffer.concat(chunks);
    assert.deepEqual(Array.from(exported), await saved(a), "the download is the save file");
    await from.close();

    const to = await browser.newContext(phone(1));
    const b = await to.newPage();
    await openGame(b, server.url, { query: "clock=fixed" });
    await frames(b, 2);
    assert.ok(await press(b, "settings"));
    await frames(b, 2);
    const before = await saved(b);
    // The player picks a file in the browser's chooser (a key press is the
    // user's gesture that a file chooser needs).
    const choose = async (buffer) => {
      const previous = JSON.stringify((await state(b)).lastImport);
      await b.keyboard.press("Shift");
      const [chooser] = await Promise.all([b.waitForEvent("filechooser"), press(b, "setting:import")]);
      await chooser.setFiles({ name: "progress.dat", mimeType: "application/octet-stream", buffer });
      await b.waitForFunction((p) => JSON.stringify(window.sandblobs.state().lastImport) !== p, previous);
      await frames(b, 2);
      return (await state(b)).lastImport;
    };
    for (const bytes of [Buffer.from("not progress"), exported.subarray(0, exported.length - 4), Buffer.alloc(5000)]) {
      const r = await choose(bytes);
      assert.equal(r.ok, false);
      assert.match(r.message, /^Nothing imported/);
      assert.deepEqual(await saved(b), before, "a refused file leaves the save file as it was");
      assert.equal((await state(b)).storedLevel, 1);
    }
    const r = await choose(exported);
    assert.equal(r.ok, true, r.message);
    assert.deepEqual(await saved(b), Array.from(exported));
    assert.equal((await state(b)).storedLevel, 3);
    await to.close();
  });

  test("?level=N is a replay that leaves the save file as it was", async () => {
    const context = await browser.newContext(phone(1));
    const page = await context.newPage();
    await openGame(page, server.url, { query: "clock=fixed&level=5" });
    await frames(page, 2);
    const s = await state(page);
    assert.equal(s.replayLevel, 5);
    assert.equal(s.storedLevel, 1);
    // The record's tail: the last type byte, the library id, level 1, no coins,
    // both switches off, 3 hints, the end byte.
    const firstStart = [8, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 11];
    assert.deepEqual((await saved(page)).slice(-20), firstStart, "level 1, 3 hints: the first start's values");
    await context.close();
  });

  test("a phone held sideways is asked to turn; a desktop window keeps its portrait frame", async () => {
    const sideways = await browser.newContext({ viewport: { width: 640, height: 360 }, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
    const p = await sideways.newPage();
    await openGame(p, server.url, { query: "clock=fixed" });
    assert.equal(await p.isVisible("#rotate"), true);
    assert.match(await p.textContent("#rotate"), /Turn your phone/);
    await sideways.close();

    for (const options of [desktop(), phone(1)]) {
      const context = await browser.newContext(options);
      const page = await context.newPage();
      await openGame(page, server.url, { query: "clock=fixed" });
      assert.equal(await page.isVisible("#rotate"), false);
      await context.close();
    }
  });

  test("persistent storage is asked for and the answer is kept", async () => {
    const context = await browser.newContext(phone(1));
    const page = await context.newPage();
    await openGame(page, server.url, { query: "clock=fixed" });
    await page.waitForFunction(() => window.sandblobs.storage() !== "asking");
    assert.ok(["granted", "refused", "unavailable"].includes(await page.evaluate(() => window.sandblobs.storage())));
    await context.close();
  });
});
