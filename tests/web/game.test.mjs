// Playing in the browser, by touch on a phone-sized page: tap to play, take
// the hint, trace its strokes with a finger, win level 1, go on to level 2,
// reload and still be on level 2 with the hint spent; a second finger digs
// nothing. Each test runs once the state object reports what it needs and
// is skipped (saying what it needs) until then.
//
// The page runs with a fixed clock (every frame 1/60 s of game time, as
// headless runs do), so game time does not depend on how fast the software
// renderer draws.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import {
  Fingers,
  canvasBox,
  drag,
  frames,
  launchBrowser,
  missingFields,
  openGame,
  phone,
  startServer,
  state,
  toClient,
  waitForStart,
  waitGame,
} from "./lib/harness.mjs";

const SAVE_FILE = "kezc9de32XC2.dat";
// 540 x 960 pixels: the desktop game's default screen.
const PHONE = phone(1.5);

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

// Opens a fresh game; gives null (after skipping the test) when the state
// object lacks one of `fields`.
async function openOrSkip(t, context, fields, extra = () => []) {
  const page = await context.newPage();
  await openGame(page, server.url, { query: "clock=fixed" });
  const s = await state(page);
  const missing = missingFields(s, fields);
  const needs = [...(missing.length > 0 ? [`state fields ${missing.join(", ")}`] : []), ...(await extra(page))];
  if (needs.length > 0) {
    t.skip(`skipped: needs the game (${needs.join("; ")})`);
    return null;
  }
  return page;
}

async function tapCentre(page, fingers, id = 1) {
  const box = await canvasBox(page);
  await fingers.down(id, box.left + box.width / 2, box.top + box.height / 2);
  await frames(page, 2);
  await fingers.up(id);
  await frames(page, 2);
}

const saveBytes = (page) => page.evaluate((n) => Array.from(window.sandblobs.data.read(n) || []), SAVE_FILE);
// The save record ends with level, coins, two switches, nbHint and 0x0B.
const savedLevel = (b) => Buffer.from(b).readInt32LE(b.length - 15);
const savedHints = (b) => Buffer.from(b).readInt32LE(b.length - 5);

describe("playing in the browser", { timeout: 600000 }, () => {
  test("tap to play, trace the hint: level 1 is won; level 2 follows and survives a reload", async (t) => {
    const context = await browser.newContext(PHONE);
    try {
      const fields = ["screen", "levelName", "storedLevel", "nbHint", "hintButton", "wins", "simulate"];
      const page = await openOrSkip(t, context, fields, async (p) => {
        const strokes = await p.evaluate(() => window.sandblobs.query("hintStrokes"));
        return Array.isArray(strokes) && strokes.length > 0 ? [] : ["hint strokes for level 1"];
      });
      if (!page) return;
      const fingers = await Fingers.on(page);

      // A first visit: level 1, three free hints, the start screen.
      let s = await waitGame(page, (x) => x.screen === "start", 5, "the start screen");
      assert.equal(s.storedLevel, 1);
      assert.equal(s.nbHint, 3);
      const level1 = s.levelName;

      await tapCentre(page, fingers);
      s = await waitGame(page, (x) => x.screen === "ingame", 3, "the in-game screen after a tap");
      assert.equal(s.hintButton.visible, true);

      // The hint button, pressed as the runner's scripts press it.
      assert.equal(await page.evaluate(() => window.sandblobs.press("hint")), true);
      s = await waitGame(page, (x) => x.nbHint === 2, 2, "a hint spent");
      assert.equal(s.hintButton.tickIcon, true);

      const strokes = await page.evaluate(() => window.sandblobs.query("hintStrokes"));
      for (const [i, stroke] of strokes.entries()) {
        // A shown stroke pauses the physics until it is traced.
        await waitGame(page, (x) => x.simulate === false, stroke.delay + 3, `stroke ${i} shown`);
        await drag(page, fingers, 1, stroke.points);
      }
      s = await waitGame(page, (x) => x.wins >= 1, 30, "level 1 won after tracing the hint");
      assert.equal(s.storedLevel, 2);
      assert.equal(s.nbHint, 2);
      const saved = await saveBytes(page);
      assert.equal(savedLevel(saved), 2);
      assert.equal(savedHints(saved), 2);

      await waitGame(page, (x) => x.screen === "end", 3, "the end screen");
      await tapCentre(page, fingers);
      s = await waitGame(page, (x) => x.screen === "start", 3, "the start screen of level 2");
      assert.notEqual(s.levelName, level1);
      const level2 = s.levelName;

      // Everything written is in IndexedDB by itself; a reload resumes there.
      await page.waitForFunction(() => window.sandblobs.data.synced(), null, { timeout: 10000 });
      await page.reload();
      await waitForStart(page);
      s = await waitGame(page, (x) => x.screen === "start", 5, "the start screen after a reload");
      assert.equal(s.storedLevel, 2);
      assert.equal(s.nbHint, 2);
      assert.equal(s.levelName, level2);
    } finally {
      await context.close();
    }
  });

  test("a second finger digs nothing; the first finger on the same path does", async (t) => {
    const context = await browser.newContext(PHONE);
    try {
      const page = await openOrSkip(t, context, ["screen", "blobs", "diggingOn"]);
      if (!page) return;
      const fingers = await Fingers.on(page);
      await waitGame(page, (x) => x.screen === "start", 5, "the start screen");
      await tapCentre(page, fingers);
      let s = await waitGame(page, (x) => x.screen === "ingame" && x.diggingOn, 3, "digging allowed");
      assert.ok(s.blobs.length > 0, "level 1 has no blob");

      // Let the blobs come to rest.
      const centre = (x) => x.blobs[0].center;
      let before = centre(s);
      for (let i = 0; i < 40; ++i) {
        await frames(page, 15);
        const now = centre(await state(page));
        const moved = Math.hypot(now[0] - before[0], now[1] - before[1]);
        before = now;
        if (moved < 0.01) break;
      }
      const [cx, cy] = before;
      const path = [
        [cx, cy],
        [cx, cy - 3],
      ];

      // The first finger held still in the air above the blob, the second
      // drags down through the blob and the sand under it.
      const hold = await toClient(page, [cx, cy + 1.5]);
      const logStart = (await state(page)).frame;
      await fingers.down(1, hold[0], hold[1]);
      await frames(page, 2);
      await drag(page, fingers, 2, path);
      const log = await page.evaluate((f) => window.sandblobs.touches(f), logStart);
      const firstIds = new Set(log.map((e) => e.touches[0].finger));
      assert.equal(firstIds.size, 1, `the held finger was not the first touch throughout: ${JSON.stringify(log)}`);
      await fingers.up(1);
      await frames(page, 120);  // two game seconds
      const still = centre(await state(page));
      assert.ok(cy - still[1] < 0.25, `the blob fell ${cy - still[1]} after the second finger's drag`);

      // The same path with the first finger opens the sand: the blob falls.
      await drag(page, fingers, 1, path);
      await waitGame(page, (x) => cy - centre(x)[1] > 0.5, 3, "the blob falling through the first finger's channel");
    } finally {
      await context.close();
    }
  });

  test("a level start is reported to analytics: console and analytics.jsonl", async (t) => {
    const context = await browser.newContext(PHONE);
    try {
      const page = await openOrSkip(t, context, ["screen", "analytics"]);
      if (!page) return;
      const printed = [];
      page.on("console", (m) => {
        if (m.text().startsWith("analytics ")) printed.push(JSON.parse(m.text().slice(10)));
      });
      const fingers = await Fingers.on(page);
      await waitGame(page, (x) => x.screen === "start", 5, "the start screen");
      await tapCentre(page, fingers);
      const s = await waitGame(
        page,
        (x) => x.analytics.some((e) => e.event === "gameStarted"),
        3,
        "a gameStarted report",
      );
      const started = s.analytics.find((e) => e.event === "gameStarted");
      assert.equal(started.sdk, "publisher");
      await frames(page, 2);
      assert.ok(
        printed.some((e) => e.event === "gameStarted" && e.level === started.level),
        `console: ${JSON.stringify(printed)}`,
      );
      const file = await page.evaluate(() => window.sandblobs.data.readText("analytics.jsonl"));
      const lines = (file || "")
        .split("\n")
        .filter(Boolean)
        .map((l) => JSON.parse(l));
      assert.ok(lines.some((e) => e.event === "gameStarted" && e.level === started.level), `file: ${file}`);
    } finally {
      await context.close();
    }
  });
});
