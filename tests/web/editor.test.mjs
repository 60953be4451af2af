// The level editor on a phone-sized page: the start screen's pencil opens
// it, touches place a blob and a peg, Undo takes one back, Play starts the
// try on the controller's start screen and the back key returns to the
// editor with the edit intact. Then a new player's whole round: make a
// level with touches, win it, share its link, and open the link in a fresh
// page, where its proof wins again and the level opens in the editor.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import {
  Fingers,
  drag,
  frames,
  launchBrowser,
  openGame,
  phone,
  startServer,
  state,
  toClient,
  waitForStart,
  waitGame,
  watchErrors,
} from "./lib/harness.mjs";

// Where the pictures of the page go, to look at (SB_SHOTS=DIR), if anywhere.
const SHOTS = process.env.SB_SHOTS || null;
const shot = (page, name) => (SHOTS ? page.screenshot({ path: `${SHOTS}/${name}` }) : null);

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

// CSS pixels per canvas unit on the 360 x 640 phone (1080 x 1920 units).
const U = 360 / 1080;
const at = (x, yFromTop) => [x * U, yFromTop * U];
// A tap at [x, y] (CSS pixels), then three frames for the game to answer.
const tapper = (page, fingers) => async ([x, y]) => {
  await fingers.tap(page, 1, x, y);
  await frames(page, 3);
};

describe("the level editor on a phone", () => {
  test("pencil, place, undo, play and back", async () => {
    const context = await browser.newContext(phone(3));
    const page = await context.newPage();
    const errors = watchErrors(page);
    await openGame(page, server.url);
    await frames(page, 10);
    const fingers = await Fingers.on(page);
    const tap = tapper(page, fingers);
    assert.equal((await state(page)).screen, "start");
    await tap(at(80, 1920 - 145));  // the pencil, bottom left
    let s = await state(page);
    assert.equal(s.editor.editing, true, "the pencil opens the editor");
    assert.equal(s.screen, "none");
    assert.equal(s.blobs.length, 0, "a new level has no blobs");

    await tap(at(90.5, 1920 - 140));  // Blob
    await tap([180, 250]);
    await tap(at(90.5 + 149 * 2, 1920 - 140));  // Peg
    await tap([240, 380]);
    s = await state(page);
    assert.equal(s.blobs.length, 1, `a blob is placed (${s.editor.message})`);
    assert.equal(s.editor.undo, true);

    await tap(at(105, 250));  // Undo: the peg goes
    await tap(at(105, 250));  // Undo: the blob goes
    assert.equal((await state(page)).blobs.length, 0);
    await tap(at(105 + 174, 250));  // Redo
    assert.equal((await state(page)).blobs.length, 1);

    await tap(at(105 + 174 * 4, 250));  // Play
    await frames(page, 5);
    s = await state(page);
    assert.equal(s.editor.trying, true);
    assert.equal(s.screen, "start", "the try starts on the start screen");
    assert.ok(await page.evaluate(() => window.sandblobs.press("back")));
    await frames(page, 5);
    s = await state(page);
    assert.equal(s.editor.editing, true, "back returns to the editor");
    assert.equal(s.blobs.length, 1, "with the edit intact");
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("make, win, share, and the link opens the level proven elsewhere", { timeout: 240000 }, async () => {
    const context = await browser.newContext(phone(3));
    await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: server.url });
    const page = await context.newPage();
    const errors = watchErrors(page);
    await openGame(page, server.url);
    await frames(page, 10);
    const fingers = await Fingers.on(page);
    const tap = tapper(page, fingers);
    await tap(at(80, 1920 - 145));  // the pencil
    assert.equal((await state(page)).editor.editing, true);
    await tap(at(90.5, 1920 - 140));  // Blob (blue)
    await tap(await toClient(page, [0, 2.5]));
    await tap(at(20 + 70.5 + 149 * 5.5, 1920 - 140));  // the colour: pink
    await tap(await toClient(page, [0, -2]));
    assert.equal((await state(page)).blobs.length, 2);
    await shot(page, "editor-made.png");

    await tap(at(105 + 174 * 5, 250));  // Share before a win: refused
    assert.equal(await page.evaluate(() => document.getElementById("share").hidden !== false), true);
    assert.match((await state(page)).editor.message, /Win it/);

    await tap(at(105 + 174 * 4, 250));  // Play
    await waitGame(page, (s) => s.screen === "start" && s.editor.trying, 5, "the try's start screen");
    await tap([180, 320]);
    await waitGame(page, (s) => s.screen === "ingame", 5, "the in-game screen");
    await drag(page, fingers, 2, [
      [0, 2.1],
      [0, -1.6],
    ], 0.06);
    await waitGame(page, (s) => s.screen === "end", 20, "the win");
    await frames(page, 30);
    await shot(page, "editor-won.png");
    await tap(at(540, 790));  // Continue
    const back = await waitGame(page, (s) => s.editor.editing, 10, "back in the editor");
    assert.equal(back.editor.proven, true, "won as it stands");
    const saveBefore = await page.evaluate(() => window.sandblobs.state().storedLevel);
    assert.equal(saveBefore, 1, "the try moved no level on");

    await tap(at(105 + 174 * 5, 250));  // Share
    const link = await page.evaluate(() => navigator.clipboard.readText());
    assert.match(link, /#level=[A-Za-z0-9_-]+$/);
    await shot(page, "editor-shared.png");
    assert.deepEqual(errors, []);
    await context.close();

    // Elsewhere: a fresh page (its own storage) opens the link.
    const other = await browser.newContext(phone(3));
    const friend = await other.newPage();
    const friendErrors = watchErrors(friend);
    await friend.goto(link);
    await waitForStart(friend, 120000);
    const line = await friend.evaluate(() => document.getElementById("notice").textContent);
    assert.equal(line, "My level 1 is in My levels");
    const opened = await waitGame(friend, (s) => s.editor.editing, 5, "the level in the editor");
    assert.equal(opened.editor.name, "My level 1");
    assert.equal(opened.editor.proven, true, "its proof came with it");
    assert.equal(opened.blobs.length, 2);
    await frames(friend, 5);
    await shot(friend, "editor-opened-elsewhere.png");
    assert.deepEqual(friendErrors, []);
    await other.close();
  });
});
