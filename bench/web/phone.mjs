// The game page as a phone runs it: frame times while a finger traces each
// level's solution, with the browser's CPU slowed down as on a phone.
//
//   node bench/web/phone.mjs --cli FILE [--levels A,B,...] [--throttle X]
//                            [--trace DIR] [--profile DIR] [--out FILE]
//                            [--root DIR]
//
// For each level: a fresh browser context of 390 x 844 CSS pixels at 3
// device pixels per CSS pixel with touch, the DevTools protocol's CPU
// throttling (default 4x), the page at ?level=N&clock=fixed; the start
// screen's play, then every stroke of the level's recorded solution (its
// hint strokes) traced by one finger, one real touch move per frame, points
// 0.12 world units apart, and 60 frames after the last stroke. The figures:
// the main-thread time of every frame (the page's frameTimes(): the whole
// animation-frame callback of the game), median, 95th percentile, share over
// 16.7 and 33 ms, maximum, and the pixels the scene drew per frame. --trace
// writes a DevTools trace of each level (open it in the Performance panel),
// --profile a CPU profile (link the game with --profiling-funcs to see the
// C++ names in it). --root serves another folder under build/ than
// build/web/ (a second build, for side-by-side runs).
//
// bench/web/run calls phoneFigures() with the levels of the catalogue.
import { writeFileSync, mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { spawnSync } from "node:child_process";

import { Fingers, densify, launchBrowser, startServer, waitForStart } from "../../tests/web/lib/harness.mjs";

export const PHONE_PROFILE = {
  viewport: { width: 390, height: 844 },
  deviceScaleFactor: 3,
  hasTouch: true,
  isMobile: true,
};
export const FRAME_BUDGET_MS = 1000 / 60;
const POINT_STEP = 0.12;
const TAIL_FRAMES = 60;

function percentile(values, p) {
  if (values.length === 0) return NaN;
  const s = [...values].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.max(0, Math.ceil((p / 100) * s.length) - 1))];
}

/// Median, 95th percentile, shares over one and two frame budgets, maximum.
export function frameSummary(times) {
  const over = (ms) => times.filter((t) => t > ms).length / Math.max(1, times.length);
  return {
    frames: times.length,
    medianMs: percentile(times, 50),
    p95Ms: percentile(times, 95),
    over16: over(FRAME_BUDGET_MS),
    over33: over(2 * FRAME_BUDGET_MS),
    maxMs: Math.max(...times),
  };
}

// Resolves after the game's next frame (the page's own frame counter).
const nextFrame = (page) =>
  page.evaluate(
    () =>
      new Promise((done) => {
        const start = window.sandblobs.frameCount();
        const check = () => (window.sandblobs.frameCount() > start ? done() : requestAnimationFrame(check));
        requestAnimationFrame(check);
      }),
  );

async function traceStart(cdp) {
  await cdp.send("Tracing.start", {
    transferMode: "ReturnAsStream",
    traceConfig: {
      includedCategories: [
        "devtools.timeline",
        "disabled-by-default-devtools.timeline",
        "disabled-by-default-devtools.timeline.frame",
        "v8",
        "v8.execute",
        "blink.user_timing",
        "disabled-by-default-v8.gc",
      ],
    },
  });
}

async function traceStop(cdp, file) {
  const done = new Promise((resolveDone) => cdp.once("Tracing.tracingComplete", resolveDone));
  await cdp.send("Tracing.end");
  const { stream } = await done;
  const chunks = [];
  for (;;) {
    const r = await cdp.send("IO.read", { handle: stream });
    chunks.push(r.base64Encoded ? Buffer.from(r.data, "base64") : Buffer.from(r.data));
    if (r.eof) break;
  }
  await cdp.send("IO.close", { handle: stream });
  writeFileSync(file, Buffer.concat(chunks));
}

/// Plays one level as a phone would and gives its frame figures.
export async function phoneLevel(
  browser,
  url,
  levelNumber,
  levelName,
  { throttle = 4, traceFile = null, profileFile = null } = {},
) {
  const context = await browser.newContext(PHONE_PROFILE);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  try {
    const cdp = await context.newCDPSession(page);
    await page.goto(`${url}?level=${levelNumber}&clock=fixed`);
    await waitForStart(page, 180000);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: throttle });
    if (!(await page.evaluate(() => window.sandblobs.press("play")))) throw new Error("the game has no play control");
    for (let i = 0; i < 30; ++i) await nextFrame(page);
    const s = await page.evaluate(() => window.sandblobs.state());
    if (s.levelName !== levelName || s.screen !== "ingame") {
      throw new Error(`the page plays ${s.levelName} on screen ${s.screen}, not ${levelName} in game`);
    }
    const strokes = await page.evaluate(() => {
      const solution = window.sandblobs.query("solutionStrokes");
      return solution && solution.length ? solution : window.sandblobs.query("hintStrokes");
    });
    if (!Array.isArray(strokes) || strokes.length === 0) throw new Error(`${levelName} has no solution strokes`);
    const fingers = new Fingers(cdp);
    // Page coordinates of a world point, and whether the screen shows it
    // (with a margin of a twentieth of its height).
    const toClient = (p) =>
      page.evaluate(([x, y]) => {
        const c = window.sandblobs.worldToClient(x, y);
        const margin = window.innerHeight / 20;
        return { at: c, seen: c[0] >= 0 && c[0] <= window.innerWidth && c[1] >= margin && c[1] <= window.innerHeight - margin };
      }, p);
    if (traceFile) await traceStart(cdp);
    if (profileFile) {
      await cdp.send("Profiler.enable");
      await cdp.send("Profiler.setSamplingInterval", { interval: 200 });
      await cdp.send("Profiler.start");
    }
    await page.evaluate(() => window.sandblobs.hostFrameTimes());
    const pixels = [];
    const times = [];
    const collect = async () => {
      const r = await page.evaluate(() => ({ t: window.sandblobs.hostFrameTimes(), p: window.sandblobs.pixelsDrawn() }));
      times.push(...r.t);
      pixels.push(typeof r.p === "number" ? { world: r.p, canvas: r.p } : r.p);
    };
    let moves = 0;
    for (const stroke of strokes) {
      for (let i = 0; i < Math.round((stroke.delay || 0) * 60); ++i) await nextFrame(page);
      // As a player digging a shaft taller than the screen: the finger is
      // lifted where its way leaves the screen and goes down again once the
      // camera, following the blobs, shows that point.
      let down = false;
      for (const p of densify(stroke.points, POINT_STEP)) {
        let c = await toClient(p);
        if (!c.seen && down) {
          await fingers.up(1);
          down = false;
        }
        for (let wait = 0; !c.seen && wait < 600; ++wait) {
          await nextFrame(page);
          c = await toClient(p);
        }
        if (!c.seen) break;
        if (down) {
          await fingers.move(1, c.at[0], c.at[1]);
        } else {
          await fingers.down(1, c.at[0], c.at[1]);
          down = true;
        }
        await nextFrame(page);
        if (++moves % 120 === 0) await collect();
      }
      if (down) await fingers.up(1);
      await nextFrame(page);
    }
    for (let i = 0; i < TAIL_FRAMES; ++i) await nextFrame(page);
    await collect();
    if (traceFile) await traceStop(cdp, traceFile);
    if (profileFile) writeFileSync(profileFile, JSON.stringify((await cdp.send("Profiler.stop")).profile));
    if (errors.length) throw new Error(`the page reported: ${errors.join("; ")}`);
    const end = await page.evaluate(() => window.sandblobs.state());
    return {
      level: levelName,
      moves,
      won: (end.wins ?? 0) > 0 || end.screen === "end",
      worldPixels: percentile(pixels.map((p) => p.world), 50),
      worldPixelsMin: Math.min(...pixels.map((p) => p.world)),
      canvasPixels: percentile(pixels.map((p) => p.canvas), 50),
      ...frameSummary(times),
    };
  } finally {
    await context.close();
  }
}

/// The catalogue in game order: level number (1-based) by name.
export function catalogue(cli) {
  const r = spawnSync(cli, ["levels"], { encoding: "utf8" });
  if (r.status !== 0) throw new Error(`${cli} levels failed: ${r.stderr}`);
  const numbers = new Map();
  for (const line of r.stdout.split("\n")) {
    if (!line.trim()) continue;
    const entry = JSON.parse(line);
    numbers.set(entry.name, entry.index + 1);
  }
  return numbers;
}

/// The levels the phone figures cover: every Descent level and the open cave
/// (a Reach level with a tilted beam and a boulder of rigid rock).
export const PHONE_LEVELS = ["Level_AAS_D", "Level_AAT_D", "Level_AAU_D", "Level_AAV_D", "Level_AAJ_R"];

export async function phoneFigures(
  browser,
  url,
  numbers,
  { levels = PHONE_LEVELS, throttle = 4, traceDir = null, profileDir = null } = {},
) {
  const out = [];
  for (const name of levels) {
    if (!numbers.has(name)) throw new Error(`'${name}' is not a catalogue level`);
    const traceFile = traceDir ? join(traceDir, `${name}.json`) : null;
    const profileFile = profileDir ? join(profileDir, `${name}.cpuprofile`) : null;
    const r = await phoneLevel(browser, url, numbers.get(name), name, { throttle, traceFile, profileFile });
    process.stderr.write(
      `  phone ${name}: ${r.frames} frames, median ${r.medianMs.toFixed(1)} ms, p95 ${r.p95Ms.toFixed(1)} ms, ` +
        `${(100 * r.over16).toFixed(1)} % over 16.7 ms, ${(100 * r.over33).toFixed(1)} % over 33 ms, ` +
        `max ${r.maxMs.toFixed(1)} ms; world ${r.worldPixels.toLocaleString("en-US")} px/frame ` +
        `(least ${r.worldPixelsMin.toLocaleString("en-US")}), canvas ${r.canvasPixels.toLocaleString("en-US")} px\n`,
    );
    out.push(r);
  }
  return out;
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const args = process.argv.slice(2);
  const opt = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 ? args[i + 1] : fallback;
  };
  const cli = opt("--cli", null);
  if (!cli) {
    process.stderr.write(
      "usage: node bench/web/phone.mjs --cli FILE [--levels A,B] [--throttle X] [--trace DIR] [--profile DIR] [--out FILE] [--root DIR]\n",
    );
    process.exit(2);
  }
  const levels = opt("--levels", PHONE_LEVELS.join(",")).split(",");
  const throttle = Number(opt("--throttle", "4"));
  const traceDir = opt("--trace", null);
  const profileDir = opt("--profile", null);
  for (const dir of [traceDir, profileDir]) if (dir) mkdirSync(dir, { recursive: true });
  const browser = await launchBrowser();
  const root = opt("--root", null);
  const server = await startServer(root ? { root: resolve(root) } : {});
  try {
    const figures = await phoneFigures(browser, server.url, catalogue(resolve(cli)), {
      levels,
      throttle,
      traceDir,
      profileDir,
    });
    const outFile = opt("--out", null);
    if (outFile) writeFileSync(outFile, JSON.stringify(figures, null, 2) + "\n");
    else console.log(JSON.stringify(figures, null, 2));
  } finally {
    await server.stop();
    await browser.close();
  }
}
