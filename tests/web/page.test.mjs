// The page: it loads with visible progress, draws a first frame, answers the
// state function, fills a portrait screen at the device's pixel ratio, shows
// a centred portrait frame in a landscape window, and refuses the browser's
// own gestures on the canvas.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import {
  Fingers,
  canvasBox,
  desktop,
  frames,
  info,
  launchBrowser,
  openGame,
  phone,
  repoRoot,
  startServer,
  state,
  waitForStart,
  watchErrors,
} from "./lib/harness.mjs";
import { colourCounts, decodePng } from "./lib/png.mjs";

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

describe("the page", { timeout: 120000 }, () => {
  test("shows loading progress until the first frame, then a drawn, non-empty canvas", async () => {
    // No service worker here, so that the page's own requests can be held.
    const context = await browser.newContext({ ...phone(2), serviceWorkers: "block" });
    const page = await context.newPage();
    const errors = watchErrors(page);
    let release;
    const held = new Promise((r) => (release = r));
    await page.route("**/content.data", async (route) => {
      await held;
      await route.continue();
    });
    await page.goto(server.url);
    // While the content is still on its way: the progress is shown, the game
    // has not started.
    await page.waitForSelector("#loading", { state: "visible" });
    const during = await page.evaluate(() => ({
      text: document.getElementById("loading-text").textContent,
      fill: document.getElementById("loading-fill").style.width,
      started: window.sandblobs ? window.sandblobs.started : false,
    }));
    assert.match(during.text, /Loading/);
    assert.ok(parseFloat(during.fill) > 0, `progress bar at ${during.fill}`);
    assert.equal(during.started, false);
    release();

    await waitForStart(page);
    await page.waitForSelector("#loading", { state: "hidden" });
    assert.equal(await page.isVisible("#error"), false);

    // The canvas shows what the game drew: one full frame, not the black of
    // an undrawn WebGL canvas or the page behind it.
    const shot = decodePng(await page.locator("#canvas").screenshot());
    const box = await canvasBox(page);
    assert.equal(shot.width, box.pixelWidth);
    assert.equal(shot.height, box.pixelHeight);
    const counts = colourCounts(shot);
    const total = shot.width * shot.height;
    const black = counts.get(0) || 0;
    const page_bg = counts.get(0x1c2333) || 0;
    assert.ok(black + page_bg < total * 0.5, `${black} black and ${page_bg} page-coloured pixels of ${total}`);

    assert.deepEqual(errors, []);
    await context.close();
  });

  test("the state function answers with the runner's state object, and time moves", async () => {
    const context = await browser.newContext(phone(1));
    const page = await context.newPage();
    await openGame(page, server.url);
    const first = await state(page);
    assert.equal(typeof first.time, "number");
    assert.ok(Number.isInteger(first.frame) && first.frame >= 1, `frame ${first.frame}`);
    await frames(page, 5);
    const later = await state(page);
    assert.ok(later.frame >= first.frame + 5, `frame ${first.frame} -> ${later.frame}`);
    assert.ok(later.time > first.time, `time ${first.time} -> ${later.time}`);
    await context.close();
  });

  test("the content folder, less the fonts the game never loads, is packed into the page's file system at /content", async () => {
    const context = await browser.newContext(phone(1));
    const page = await context.newPage();
    await openGame(page, server.url);
    const packed = (await info(page)).contentFiles;
    const walk = (dir, prefix = "") =>
      readdirSync(dir, { withFileTypes: true }).flatMap((d) =>
        d.isDirectory() ? walk(join(dir, d.name), `${prefix}${d.name}/`) : [`${prefix}${d.name}`],
      );
    // Every file of content/, less the fonts the game never loads (no source
    // file names them; scripts/web-build leaves those out).
    const sources = walk(join(repoRoot, "src"))
      .filter((f) => /\.(cpp|h)$/.test(f))
      .map((f) => readFileSync(join(repoRoot, "src", f), "utf8"))
      .join("\n");
    const all = walk(join(repoRoot, "content")).sort();
    const expected = all.filter((f) => !/^fonts\/[^/]+\.ttf$/.test(f) || sources.includes(`"${f.slice(6)}"`));
    assert.ok(expected.length > 0);
    assert.ok(expected.some((f) => f.endsWith(".ttf")), "no font is packed");
    assert.deepEqual(packed, expected, "the packed files differ from content/ (changed since scripts/web-build?)");
    await context.close();
  });

  test("a fixed clock gives every frame exactly 1/60 s, and a paused page runs frames only on request", async () => {
    const context = await browser.newContext(phone(1));
    const page = await context.newPage();
    await openGame(page, server.url, { query: "clock=fixed&paused=1" });
    const a = await state(page);
    assert.equal((await info(page)).paused, true);
    await page.waitForTimeout(300);
    assert.equal((await state(page)).frame, a.frame, "a paused page ran frames by itself");
    await page.evaluate(() => window.sandblobs.step(30));
    const b = await state(page);
    assert.equal(b.frame, a.frame + 30);
    assert.ok(Math.abs(b.time - a.time - 0.5) < 1e-4, `30 frames lasted ${b.time - a.time} s`);
    await context.close();
  });

  test("fills a phone held upright at the device pixel ratio", async () => {
    const context = await browser.newContext({ ...phone(3), viewport: { width: 390, height: 844 } });
    const page = await context.newPage();
    await openGame(page, server.url);
    await frames(page, 2);
    const box = await canvasBox(page);
    assert.deepEqual([box.left, box.top, box.width, box.height], [0, 0, 390, 844]);
    assert.deepEqual([box.pixelWidth, box.pixelHeight], [1170, 2532]);
    assert.deepEqual((await info(page)).screen, [1170, 2532]);
    await context.close();
  });

  test("shows a centred portrait frame in a landscape window, and follows a resize", async () => {
    const context = await browser.newContext(desktop(1280, 720));
    const page = await context.newPage();
    await openGame(page, server.url);
    await frames(page, 2);
    let box = await canvasBox(page);
    assert.equal(box.height, 720);
    assert.ok(Math.abs(box.width - 405) <= 1, `frame width ${box.width}`);
    assert.ok(Math.abs(box.left + box.width / 2 - 640) <= 1, `frame centre at ${box.left + box.width / 2}`);
    assert.deepEqual((await info(page)).screen, [box.pixelWidth, box.pixelHeight]);
    assert.equal(box.pixelHeight, 720);

    // Turned upright, the window is filled again.
    await page.setViewportSize({ width: 500, height: 900 });
    await frames(page, 3);
    box = await canvasBox(page);
    assert.deepEqual([box.left, box.top, box.width, box.height], [0, 0, 500, 900]);
    assert.deepEqual((await info(page)).screen, [500, 900]);
    await context.close();
  });

  test("refuses the browser's own scrolling, zooming and long-press menu on the canvas", async () => {
    const context = await browser.newContext(phone(2));
    const page = await context.newPage();
    await openGame(page, server.url);
    const style = await page.evaluate(() => {
      const c = getComputedStyle(document.getElementById("canvas"));
      return { touchAction: c.touchAction, callout: c.webkitTouchCallout, select: c.userSelect };
    });
    assert.equal(style.touchAction, "none");
    assert.equal(style.select, "none");

    // Every touch event and the context menu reach the page cancelled.
    await page.evaluate(() => {
      window.seen = [];
      for (const type of ["touchstart", "touchmove", "touchend", "contextmenu"]) {
        window.addEventListener(type, (e) => window.seen.push([type, e.defaultPrevented]));
      }
    });
    const fingers = await Fingers.on(page);
    await fingers.down(0, 180, 500);
    for (let y = 480; y >= 100; y -= 40) await fingers.move(0, 180, y);
    await fingers.up(0);
    await page.locator("#canvas").dispatchEvent("contextmenu", { button: 2 });
    const seen = await page.evaluate(() => window.seen);
    for (const type of ["touchstart", "touchmove", "touchend", "contextmenu"]) {
      const events = seen.filter(([t]) => t === type);
      assert.ok(events.length > 0, `no ${type} seen`);
      assert.ok(
        events.every(([, prevented]) => prevented),
        `${type} not prevented`,
      );
    }
    const view = await page.evaluate(() => ({ scrollY: window.scrollY, scale: window.visualViewport.scale }));
    assert.deepEqual(view, { scrollY: 0, scale: 1 });

    // A pinch does not zoom the page.
    const cdp = await context.newCDPSession(page);
    await cdp.send("Input.synthesizePinchGesture", { x: 180, y: 320, scaleFactor: 2, gestureSourceType: "touch" });
    assert.equal(await page.evaluate(() => window.visualViewport.scale), 1);
    await context.close();
  });
});
