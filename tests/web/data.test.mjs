// The data folder: a persistent IndexedDB-backed folder that the engine
// writes with its own file operations. It reaches IndexedDB by itself after
// a write, is read back before the game starts on the next visit, survives a
// reload and a browser restart; analytics reports go to its analytics.jsonl
// and to the console.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import {
  launchBrowser,
  launchPersistent,
  missingFields,
  openGame,
  phone,
  startServer,
  state,
  tempDir,
  waitForStart,
} from "./lib/harness.mjs";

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

// Waits until IndexedDB holds the folder as it is (the page's own write-back,
// not a flush requested by the test).
async function waitSynced(page, timeout = 10000) {
  await page.waitForFunction(() => window.sandblobs.data.synced(), null, { timeout, polling: 50 });
}

// The bytes stored in IndexedDB for a file of the data folder, read directly
// from the database (not through the game).
function storedInIndexedDb(page, name) {
  return page.evaluate(
    (file) =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open("/data");
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result;
          if (!db.objectStoreNames.contains("FILE_DATA")) return resolve(null);
          const get = db.transaction("FILE_DATA").objectStore("FILE_DATA").get("/data/" + file);
          get.onsuccess = () => {
            db.close();
            resolve(get.result && get.result.contents ? Array.from(get.result.contents) : null);
          };
          get.onerror = () => reject(get.error);
        };
      }),
    name,
  );
}

const bytesOf = (text) => Array.from(new TextEncoder().encode(text));

describe("the data folder", { timeout: 120000 }, () => {
  test("a file written through the engine reaches IndexedDB by itself and is there after a reload", async () => {
    const context = await browser.newContext(phone(1));
    const page = await context.newPage();
    await openGame(page, server.url);
    const text = `probe ${Date.now()}\n`;
    assert.equal(await page.evaluate((t) => window.sandblobs.data.write("probe.txt", t), text), true);
    await waitSynced(page);
    assert.deepEqual(await storedInIndexedDb(page, "probe.txt"), bytesOf(text));

    // Rewritten with the same length: the change still goes out.
    const text2 = text.replace("probe", "PROBE");
    await page.evaluate((t) => window.sandblobs.data.write("probe.txt", t), text2);
    await waitSynced(page);
    assert.deepEqual(await storedInIndexedDb(page, "probe.txt"), bytesOf(text2));

    await page.reload();
    await waitForStart(page);
    assert.equal(await page.evaluate(() => window.sandblobs.data.readText("probe.txt")), text2);
    // Names that leave the folder are refused.
    assert.equal(await page.evaluate(() => window.sandblobs.data.write("../escape.txt", "x")), false);
    assert.equal(await page.evaluate(() => window.sandblobs.data.write("sub/file.txt", "x")), false);
    await context.close();
  });

  test("analytics go to analytics.jsonl and the console, and the folder survives a browser restart", async () => {
    const profile = tempDir("sandblobs-profile-");
    let context;
    try {
      context = await launchPersistent(profile.dir, phone(1));
      let page = context.pages()[0] || (await context.newPage());
      const consoleLines = [];
      page.on("console", (m) => consoleLines.push(m.text()));
      await openGame(page, server.url);
      const event = `hint:${String(Date.now() % 100000).padStart(5, "0")}:selected`;
      await page.evaluate((e) => window.sandblobs.designEvent(e), event);
      const expected = { sdk: "design", event };
      const printed = consoleLines.filter((l) => l.startsWith("analytics ")).map((l) => JSON.parse(l.slice(10)));
      assert.deepEqual(printed, [expected], `console: ${JSON.stringify(consoleLines)}`);
      const lines = (file) =>
        (file || "")
          .split("\n")
          .filter((l) => l !== "")
          .map((l) => JSON.parse(l));
      const file = await page.evaluate(() => window.sandblobs.data.readText("analytics.jsonl"));
      assert.deepEqual(lines(file), [expected], `analytics.jsonl: ${file}`);
      await waitSynced(page);
      await context.close();

      // A new browser process on the same profile.
      context = await launchPersistent(profile.dir, phone(1));
      page = context.pages()[0] || (await context.newPage());
      await openGame(page, server.url);
      const again = await page.evaluate(() => window.sandblobs.data.readText("analytics.jsonl"));
      assert.deepEqual(lines(again), [expected], `after the restart: ${again}`);
    } finally {
      await context?.close();
      profile.remove();
    }
  });

  test("the save file is read before the game starts, and a reload keeps it", async (t) => {
    const context = await browser.newContext(phone(1));
    const page = await context.newPage();
    await openGame(page, server.url);
    const first = await state(page);
    const missing = missingFields(first, ["storedLevel", "nbHint"]);
    if (missing.length > 0) {
      t.skip(`skipped: needs the progress store (the state object has no ${missing.join(", ")})`);
      await context.close();
      return;
    }
    // A first visit: the store made the file with level 1 and 3 hints, and
    // the page wrote it to IndexedDB by itself.
    assert.equal(first.storedLevel, 1);
    assert.equal(first.nbHint, 3);
    await waitSynced(page);
    const saved = await storedInIndexedDb(page, SAVE_FILE);
    assert.ok(saved, "the save file is not in IndexedDB");
    const n = saved.length;
    // The record ends with level, coins (int32), two switches (bytes),
    // nbHint (int32) and the end byte 0x0B.
    assert.equal(saved[n - 1], 0x0b);
    assert.deepEqual(saved.slice(n - 15, n - 11), [1, 0, 0, 0]);
    assert.deepEqual(saved.slice(n - 5, n - 1), [3, 0, 0, 0]);

    // Level 5 with 2 hints, written in the same format; the next visit's
    // store must see it at once.
    const edited = saved.slice();
    edited.splice(n - 15, 4, 5, 0, 0, 0);
    edited.splice(n - 5, 4, 2, 0, 0, 0);
    await page.evaluate(([name, bytes]) => window.sandblobs.data.write(name, new Uint8Array(bytes)), [SAVE_FILE, edited]);
    await waitSynced(page);
    await page.reload();
    await waitForStart(page);
    const s = await state(page);
    assert.equal(s.storedLevel, 5);
    assert.equal(s.nbHint, 2);
    await context.close();
  });

  test("a damaged stored save is kept aside and play starts from the first-start values", async (t) => {
    const context = await browser.newContext(phone(1));
    const page = await context.newPage();
    await openGame(page, server.url);
    const first = await state(page);
    const missing = missingFields(first, ["storedLevel", "nbHint"]);
    if (missing.length > 0) {
      t.skip(`skipped: needs the progress store (the state object has no ${missing.join(", ")})`);
      await context.close();
      return;
    }
    await waitSynced(page);
    const saved = await storedInIndexedDb(page, SAVE_FILE);
    const n = saved.length;
    // Not a record at all, then a whole record of level 0 (which no game
    // writes: the development level) with 7 hints.
    const levelZero = saved.slice();
    levelZero.splice(n - 15, 4, 0, 0, 0, 0);
    levelZero.splice(n - 5, 4, 7, 0, 0, 0);
    const damaged = [bytesOf("not a save file"), levelZero];
    for (const bytes of damaged) {
      await page.evaluate(([name, b]) => window.sandblobs.data.write(name, new Uint8Array(b)), [SAVE_FILE, bytes]);
      await waitSynced(page);
      await page.reload();
      await waitForStart(page);
      const s = await state(page);
      assert.equal(s.storedLevel, 1, "first-start level");
      assert.equal(s.nbHint, 3, "first-start hints");
    }
    await waitSynced(page);
    // Each damaged copy is kept under its own name, in IndexedDB too.
    assert.deepEqual(await storedInIndexedDb(page, SAVE_FILE + ".damaged"), damaged[0]);
    assert.deepEqual(await storedInIndexedDb(page, SAVE_FILE + ".damaged.2"), damaged[1]);
    const fresh = await storedInIndexedDb(page, SAVE_FILE);
    assert.deepEqual(fresh.slice(fresh.length - 15, fresh.length - 11), [1, 0, 0, 0]);
    await context.close();
  });
});
