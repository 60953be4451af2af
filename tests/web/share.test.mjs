// Shared levels in the browser. A page opened with "#level=CODE" checks the
// code's proof before the game starts and keeps the level in the data
// folder's levels/ (IndexedDB), says so in one line and takes the link off
// the address, so that a reload does not open it again; a tampered code is
// refused with its reason and keeps nothing. The page's side of sharing,
// Module.sbOfferShare(code), makes the link from the page's own address and
// copies it, or shows it in a box to copy where the clipboard refuses.
//
// The codes are made at test time by the headless game (`sandblobs-cli
// share --level 1` and `--level 20`, which play the level's own solution
// with a finger and record the try), so they are codes the game writes.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { launchBrowser, phone, repoRoot, startServer, tempDir, waitForStart, watchErrors } from "./lib/harness.mjs";

const CLI = join(repoRoot, "build", "release", "tools", "sandblobs-cli");
// Where the pictures of the page go, to look at (SB_SHOTS=DIR), if anywhere.
const SHOTS = process.env.SB_SHOTS || null;
const shot = (page, name) => (SHOTS ? page.screenshot({ path: join(SHOTS, name) }) : null);

let server;
let browser;
let shared;  // {name, code} of level 1
let late;  // of level 20
let work;

// `sandblobs-cli share --level n`: {name, won, seconds, code}.
function share(n) {
  const dir = join(work.dir, `data-${n}`);
  mkdirSync(dir);
  const run = spawnSync(CLI, ["share", "--level", String(n), "--data-dir", dir], { encoding: "utf8" });
  assert.equal(run.status, 0, `sandblobs-cli share --level ${n}: ${run.stderr}${run.stdout}`);
  return JSON.parse(run.stdout);
}

before(async () => {
  assert.ok(existsSync(CLI), `${CLI} is missing: build the release preset first`);
  work = tempDir("sandblobs-share-");
  shared = share(1);
  late = share(20);
  server = await startServer();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
  work?.remove();
});

// The files of the data folder's levels/ as IndexedDB holds them:
// {path: text}.
function storedLevels(page) {
  return page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open("/data");
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result;
          if (!db.objectStoreNames.contains("FILE_DATA")) return resolve({});
          const out = {};
          const cursor = db.transaction("FILE_DATA").objectStore("FILE_DATA").openCursor();
          cursor.onsuccess = () => {
            const c = cursor.result;
            if (!c) {
              db.close();
              return resolve(out);
            }
            const key = String(c.key);
            if (key.startsWith("/data/levels/") && c.value && c.value.contents) {
              out[key] = new TextDecoder().decode(c.value.contents);
            }
            c.continue();
          };
          cursor.onerror = () => reject(cursor.error);
        };
      }),
  );
}

// Opens the page afresh with `hash` (a change of the fragment alone would
// not load it again), waits for the first frame and for the page's notice;
// returns its text.
async function openLink(page, hash) {
  await page.goto("about:blank");
  await page.goto(server.url + hash);
  await waitForStart(page, 90000);
  // The line is shown for six seconds of the game; a busy machine may take
  // longer than that to answer, so its text (kept once hidden) is read.
  return page.evaluate(() => document.getElementById("notice").textContent);
}


describe("shared levels", { timeout: 240000 }, () => {
  test("a link opens: the proof wins in the page, the level is kept and the link leaves the address", async () => {
    const context = await browser.newContext(phone(1));
    const page = await context.newPage();
    const errors = watchErrors(page);
    const line = await openLink(page, "#level=" + shared.code);
    assert.equal(line, `${shared.name} is in My levels`);
    assert.equal(await page.evaluate(() => location.hash), "", "the link is taken off the address");
    assert.ok(await page.evaluate(() => window.sandblobs.data.flush()));
    const files = await storedLevels(page);
    const paths = Object.keys(files);
    assert.equal(paths.length, 1, `one level kept: ${paths}`);
    const kept = JSON.parse(files[paths[0]]);
    assert.equal(kept.name, shared.name);
    assert.ok(kept.proof && kept.proof.won > 0, "the proof is kept with the level");
    assert.equal(kept.level.gameType, "Reach");
    // The game itself starts as ever, on the player's own level.
    const s = await page.evaluate(() => window.sandblobs.state());
    assert.equal(s.storedLevel, 1);
    await shot(page, "share-opened.png");

    // A reload does not open the link again.
    await page.reload();
    await waitForStart(page, 90000);
    await page.waitForTimeout(500);
    assert.equal(await page.evaluate(() => document.getElementById("notice").textContent), "");
    assert.deepEqual(Object.keys(await storedLevels(page)), paths);
    // Opening the same link again keeps no second copy.
    assert.equal(await openLink(page, "#level=" + shared.code), `${shared.name} is already in My levels`);
    assert.deepEqual(Object.keys(await storedLevels(page)), paths);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("a long dig's code made headless opens here too, though this machine's game wins it later", async () => {
    // Level 20's try, replayed in Chromium's software GPU, wins several
    // seconds after it did headless (the game is bit for bit the same only
    // on one machine): the replay plays on for a while after the proof's
    // own win frame.
    const context = await browser.newContext(phone(1));
    const page = await context.newPage();
    assert.equal(await openLink(page, "#level=" + late.code), `${late.name} is in My levels`);
    assert.ok(await page.evaluate(() => window.sandblobs.data.flush()));
    assert.equal(Object.keys(await storedLevels(page)).length, 1);
    await context.close();
  });

  test("a tampered code is refused with its reason, keeps nothing and the game still starts", async () => {
    const context = await browser.newContext(phone(1));
    const page = await context.newPage();
    const errors = watchErrors(page);
    const code = shared.code;
    const at = Math.floor(code.length / 2);
    const tampered = code.slice(0, at) + (code[at] === "A" ? "B" : "A") + code.slice(at + 1);
    const line = await openLink(page, "#level=" + tampered);
    assert.match(line, /^Level link refused: damaged/);
    assert.ok(!line.includes("\n"), "one line");
    assert.equal(await page.evaluate(() => location.hash), "");
    assert.ok(await page.evaluate(() => window.sandblobs.data.flush()));
    assert.deepEqual(await storedLevels(page), {});
    // Not a code at all.
    assert.match(await openLink(page, "#level=not+a+code"), /^Level link refused: not a level code/);
    assert.deepEqual(await storedLevels(page), {});
    assert.equal((await page.evaluate(() => window.sandblobs.state())).screen, "start");
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("sbOfferShare copies the page's own link, or shows it in a box to copy", async () => {
    const context = await browser.newContext(phone(1));
    await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: server.url });
    const page = await context.newPage();
    await page.goto(server.url + "?clock=fixed#old");
    await waitForStart(page, 90000);
    const want = server.url + "?clock=fixed#level=" + shared.code;
    assert.equal(await page.evaluate((c) => window.Module.sbOfferShare(c), shared.code), want);
    await page.waitForFunction(() => !document.getElementById("notice").hidden, null, { timeout: 5000 });
    assert.match(await page.evaluate(() => document.getElementById("notice").textContent), /^Link copied/);
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), want);
    assert.equal(await page.evaluate(() => document.getElementById("share").hidden), true);

    // A clipboard that refuses: the link waits in a box, selected, on the
    // phone-sized page, with its Copy button.
    await page.evaluate(() => {
      navigator.clipboard.writeText = () => Promise.reject(new Error("not allowed"));
    });
    await page.evaluate((c) => window.Module.sbOfferShare(c), shared.code);
    await page.waitForFunction(() => !document.getElementById("share").hidden, null, { timeout: 5000 });
    const box = await page.evaluate(() => {
      const input = document.getElementById("share-link");
      const r = document.getElementById("share").getBoundingClientRect();
      return {
        value: input.value,
        selected: input.selectionEnd - input.selectionStart,
        left: r.left,
        right: r.right,
        bottom: r.bottom,
      };
    });
    assert.equal(box.value, want);
    assert.equal(box.selected, want.length, "the whole link is selected");
    assert.ok(box.left >= 0 && box.right <= 360 && box.bottom <= 640, `the box is on the screen: ${JSON.stringify(box)}`);
    await shot(page, "share-box.png");
    await page.click("#share-close");
    assert.equal(await page.evaluate(() => document.getElementById("share").hidden), true);
    await context.close();
  });
});
