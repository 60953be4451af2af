// Sound and vibration in the browser: the audio context starts only after
// the first touch (browsers allow it no earlier) and is then fed by the
// game's mixer; the settings panel's switches persist over a reload; and
// navigator.vibrate (replaced by a recorder in the page) is called on a
// pairing only while the Vibration switch is on.
//
// The page runs with a fixed clock (every frame 1/60 s of game time).
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import {
  Fingers,
  canvasBox,
  drag,
  frames,
  launchBrowser,
  openGame,
  phone,
  startServer,
  waitGame,
} from "./lib/harness.mjs";

const SAVE_FILE = "kezc9de32XC2.dat";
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

// Every call of navigator.vibrate, in the page's window.__vibrations.
function recordVibrations(context) {
  return context.addInitScript(() => {
    window.__vibrations = [];
    Object.defineProperty(navigator, "vibrate", {
      configurable: true,
      value: (pattern) => {
        window.__vibrations.push(pattern);
        return true;
      },
    });
  });
}

const press = (page, name) => page.evaluate((n) => window.sandblobs.press(n), name);
const audio = (page) => page.evaluate(() => window.sandblobs.audio());
const settings = (page) => page.evaluate(() => window.sandblobs.query("settings"));
const saveBytes = (page) => page.evaluate((n) => Array.from(window.sandblobs.data.read(n) || []), SAVE_FILE);
// The save record ends with level, coins, hapticsOn, soundOn, nbHint and 0x0B.
const savedSwitches = (b) => ({ haptics: b[b.length - 7], sound: b[b.length - 6] });

// Level 1 played to its pairing: a tap to play (the first touch, which
// starts the sound), the hint taken, its strokes traced.
async function playLevelOne(page, fingers) {
  const box = await canvasBox(page);
  await fingers.down(1, box.left + box.width / 2, box.top + box.height * 0.8);
  await frames(page, 2);
  await fingers.up(1);
  await frames(page, 2);
  await waitGame(page, (x) => x.screen === "ingame", 3, "the in-game screen");
  assert.equal(await press(page, "hint"), true);
  const strokes = await page.evaluate(() => window.sandblobs.query("hintStrokes"));
  assert.ok(strokes.length > 0);
  for (const [i, stroke] of strokes.entries()) {
    await waitGame(page, (x) => x.simulate === false, stroke.delay + 3, `stroke ${i} shown`);
    await drag(page, fingers, 1, stroke.points);
  }
  return waitGame(page, (x) => x.blobs.every((b) => b.state === 1), 30, "the blobs paired");
}

describe("sound and vibration in the browser", { timeout: 600000 }, () => {
  test("the audio context starts after the first touch; the switches persist over a reload", async () => {
    const context = await browser.newContext(PHONE);
    try {
      const page = await context.newPage();
      await openGame(page, server.url, { query: "clock=fixed" });
      await frames(page, 10);
      assert.equal((await audio(page)).state, "none", "no audio context before a touch");
      assert.deepEqual(await settings(page), { open: false, sound: false, vibration: false, reducedMotion: false });
      assert.deepEqual(savedSwitches(await saveBytes(page)), { haptics: 0, sound: 0 }, "first start: both off");

      // The gear, then both switches, as the panel's rows are tapped.
      await press(page, "settings");
      await press(page, "setting:sound");
      await press(page, "setting:vibration");
      assert.deepEqual(await settings(page), { open: true, sound: true, vibration: true, reducedMotion: false });
      assert.deepEqual(savedSwitches(await saveBytes(page)), { haptics: 1, sound: 1 }, "saved at once");
      await frames(page, 5);
      assert.equal((await audio(page)).state, "none", "the switch is no gesture: still no context");

      // The first touch: on the backdrop outside the card, which closes the
      // panel and starts the sound.
      const fingers = await Fingers.on(page);
      const box = await canvasBox(page);
      await fingers.down(1, box.left + 20, box.top + 20);
      await frames(page, 2);
      await fingers.up(1);
      await frames(page, 2);
      assert.equal((await settings(page)).open, false, "a tap outside the card closes the panel");
      await page.waitForFunction(() => window.sandblobs.audio().state === "running" && window.sandblobs.audio().mode, null, {
        timeout: 10000,
      });
      await page.waitForFunction(() => window.sandblobs.audio().handed > 0, null, { timeout: 10000 });
      const a = await audio(page);
      assert.equal(a.sampleRate, 48000);
      assert.ok(["worklet", "script"].includes(a.mode), a.mode);

      await page.waitForFunction(() => window.sandblobs.data.synced(), null, { timeout: 10000 });
      await page.reload();
      await page.waitForFunction(() => window.sandblobs && window.sandblobs.started, null, { timeout: 60000 });
      assert.deepEqual(await settings(page), { open: false, sound: true, vibration: true, reducedMotion: false }, "kept over a reload");
      assert.deepEqual(savedSwitches(await saveBytes(page)), { haptics: 1, sound: 1 });
      assert.equal((await audio(page)).state, "none", "a new page waits for a touch again");
    } finally {
      await context.close();
    }
  });

  for (const vibration of [true, false]) {
    const name = vibration ? "vibration on: the pairing vibrates" : "vibration off: nothing vibrates";
    test(`${name}; level 1 is heard`, async () => {
      const context = await browser.newContext(PHONE);
      try {
        await recordVibrations(context);
        const page = await context.newPage();
        await openGame(page, server.url, { query: "clock=fixed" });
        // Sound on in both; vibration as the case says.
        await press(page, "settings");
        await press(page, "setting:sound");
        if (vibration) await press(page, "setting:vibration");
        await press(page, "back");
        await frames(page, 2);
        assert.deepEqual(await settings(page), { open: false, sound: true, vibration, reducedMotion: false });
        const fingers = await Fingers.on(page);
        await playLevelOne(page, fingers);
        await frames(page, 4);
        const a = await audio(page);
        assert.equal(a.state, "running");
        assert.ok(a.peak > 0.05 && a.peak <= 1, `the dig, the pairing and the win are heard: peak ${a.peak}`);
        const calls = await page.evaluate(() => window.__vibrations);
        if (vibration) {
          assert.ok(calls.includes(30), `a short pulse on the pairing: ${JSON.stringify(calls)}`);
        } else {
          assert.deepEqual(calls, [], "no vibration with the switch off");
        }
      } finally {
        await context.close();
      }
    });
  }
});
