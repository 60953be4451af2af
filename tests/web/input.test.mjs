// Touch and mouse reach the engine's one touch list (platform::Input), as
// the game reads it: positions in canvas pixels from the bottom left, the
// earliest finger still down first, phases began / moved / stationary /
// ended / cancelled; the mouse is one finger.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { Fingers, canvasBox, desktop, frames, info, launchBrowser, openGame, phone, startServer } from "./lib/harness.mjs";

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

// The engine's touch lists since `since` (frames that had touches).
const touchLog = (page, since) => page.evaluate((f) => window.sandblobs.touches(f), since);

// Canvas pixel (bottom-left origin) of a CSS point of the page.
function expectedPixel(box, x, y) {
  const sx = box.pixelWidth / box.width;
  const sy = box.pixelHeight / box.height;
  return [(x - box.left) * sx, box.pixelHeight - (y - box.top) * sy];
}

function assertAt(touch, [x, y], what) {
  assert.ok(
    Math.abs(touch.x - x) < 0.01 && Math.abs(touch.y - y) < 0.01,
    `${what}: at (${touch.x}, ${touch.y}), expected (${x}, ${y})`,
  );
}

// The last frame's list in which `finger` had `phase`.
function lastWith(log, finger, phase) {
  for (let i = log.length - 1; i >= 0; --i) {
    const t = log[i].touches.find((u) => u.finger === finger && u.phase === phase);
    if (t) return { frame: log[i].frame, touches: log[i].touches, touch: t };
  }
  return null;
}

describe("input", { timeout: 120000 }, () => {
  test("touches reach the engine's touch list in canvas pixels, earliest finger first", async () => {
    const context = await browser.newContext(phone(2));
    const page = await context.newPage();
    await openGame(page, server.url, { query: "clock=fixed" });
    const box = await canvasBox(page);
    assert.deepEqual([box.pixelWidth, box.pixelHeight], [720, 1280]);
    const fingers = await Fingers.on(page);
    const start = (await info(page)).frame;

    // First finger: down, then held, then moved.
    await fingers.down(7, 100.5, 200.25);
    await frames(page, 3);
    await fingers.move(7, 150, 300);
    await frames(page, 2);
    let log = await touchLog(page, start);
    const a = log.flatMap((e) => e.touches).map((t) => t.finger);
    assert.ok(a.length > 0, "no touch reached the engine");
    const idA = a[0];
    const began = lastWith(log, idA, "began");
    assert.ok(began, `no began phase: ${JSON.stringify(log)}`);
    assertAt(began.touch, expectedPixel(box, 100.5, 200.25), "first finger down");
    assert.ok(lastWith(log, idA, "stationary"), "a held finger is not reported stationary");
    const moved = lastWith(log, idA, "moved");
    assert.ok(moved && moved.frame > began.frame, "no moved phase after began");
    assertAt(moved.touch, expectedPixel(box, 150, 300), "first finger moved");

    // Second finger: it comes after the first in the list.
    await fingers.down(3, 250, 500);
    await frames(page, 2);
    log = await touchLog(page, moved.frame);
    const both = log.find((e) => e.touches.length === 2);
    assert.ok(both, `never two touches: ${JSON.stringify(log)}`);
    assert.equal(both.touches[0].finger, idA, "the earliest finger is not index 0");
    const idB = both.touches[1].finger;
    assert.notEqual(idB, idA);
    assertAt(both.touches[1], expectedPixel(box, 250, 500), "second finger");

    // The first finger lifts: it ends, then the second is the only (first) touch.
    await fingers.up(7);
    await frames(page, 3);
    log = await touchLog(page, both.frame);
    const ended = lastWith(log, idA, "ended");
    assert.ok(ended, `the first finger never ended: ${JSON.stringify(log)}`);
    assertAt(ended.touch, expectedPixel(box, 150, 300), "first finger up");
    const after1 = log.filter((e) => e.frame > ended.frame);
    assert.ok(after1.length > 0);
    for (const e of after1) {
      assert.equal(e.touches.length, 1);
      assert.equal(e.touches[0].finger, idB);
    }

    // A cancelled touch is reported cancelled.
    await fingers.cancel();
    await frames(page, 3);
    log = await touchLog(page, ended.frame);
    assert.ok(lastWith(log, idB, "cancelled"), `no cancelled phase: ${JSON.stringify(log)}`);
    // ... and then the list is empty.
    const last = (await info(page)).frame;
    await frames(page, 3);
    assert.deepEqual(await touchLog(page, last), []);
    await context.close();
  });

  test("a world point shown by the camera, touched on the page, is where the engine sees the touch", async () => {
    const context = await browser.newContext(phone(2));
    const page = await context.newPage();
    await openGame(page, server.url, { query: "clock=fixed" });
    const fingers = await Fingers.on(page);
    const start = (await info(page)).frame;
    const world = [0.75, -1.25];
    const [client, pixel] = await page.evaluate(([x, y]) => {
      const s = window.sandblobs;
      return [s.worldToClient(x, y), s.worldToScreen(x, y)];
    }, world);
    assert.ok(client && pixel, "no camera in the scene");
    await fingers.down(1, client[0], client[1]);
    await frames(page, 2);
    await fingers.up(1);
    await frames(page, 2);
    const began = lastWith(await touchLog(page, start), 1, "began");
    assert.ok(began, "the touch did not reach the engine");
    // Touch positions are whole or fractional CSS pixels; allow a tenth of one.
    assert.ok(
      Math.abs(began.touch.x - pixel[0]) < 0.2 && Math.abs(began.touch.y - pixel[1]) < 0.2,
      `touch at (${began.touch.x}, ${began.touch.y}), camera shows the point at (${pixel})`,
    );
    await context.close();
  });

  test("the mouse is one finger; other buttons do nothing; a drag that leaves the canvas still ends", async () => {
    const context = await browser.newContext(desktop(1280, 720));
    const page = await context.newPage();
    await openGame(page, server.url, { query: "clock=fixed" });
    const box = await canvasBox(page);
    const start = (await info(page)).frame;
    // Whole CSS pixels: the browser reports mouse positions rounded.
    const x0 = Math.round(box.left + 100);
    const y0 = Math.round(box.top + 600);

    await page.mouse.move(x0, y0);
    await page.mouse.down({ button: "right" });
    await page.mouse.up({ button: "right" });
    await frames(page, 2);
    assert.deepEqual(await touchLog(page, start), [], "the right button made a touch");

    await page.mouse.down();
    await frames(page, 2);
    await page.mouse.move(x0 + 50, y0 - 200, { steps: 4 });
    await frames(page, 2);
    // Leave the canvas to the left of the frame and let go there.
    const outside = Math.round(box.left - 100);
    await page.mouse.move(outside, y0 - 200, { steps: 2 });
    await page.mouse.up();
    await frames(page, 3);
    const log = await touchLog(page, start);
    const touches = log.flatMap((e) => e.touches);
    const ids = new Set(touches.map((t) => t.finger));
    assert.equal(ids.size, 1, `the mouse made ${ids.size} fingers`);
    assert.ok(log.every((e) => e.touches.length === 1));
    const phases = touches.map((t) => t.phase);
    assert.equal(phases[0], "began");
    assertAt(touches[0], expectedPixel(box, x0, y0), "mouse down");
    assert.ok(phases.includes("moved"));
    assert.equal(phases.at(-1), "ended");
    assertAt(touches.at(-1), expectedPixel(box, outside, y0 - 200), "mouse up outside");
    await context.close();
  });
});
