// The level editor on a phone-sized page: the start screen's pencil opens
// it, touches place a blob and a peg, Undo takes one back, Play starts the
// try on the controller's start screen and the back key returns to the
// editor with the edit intact.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { Fingers, frames, launchBrowser, openGame, phone, startServer, state, watchErrors } from "./lib/harness.mjs";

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

describe("the level editor on a phone", () => {
  test("pencil, place, undo, play and back", async () => {
    const context = await browser.newContext(phone(3));
    const page = await context.newPage();
    const errors = watchErrors(page);
    await openGame(page, server.url);
    await frames(page, 10);
    const fingers = await Fingers.on(page);
    // Down and up before the next frame: a tap however slow the frames
    // (a finger held half a second on the ground selects instead).
    const tap = async ([x, y]) => {
      await fingers.down(1, x, y);
      await fingers.up(1);
      await frames(page, 3);
    };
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
});
