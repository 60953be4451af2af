// The web build's figures, measured by bench/web/run (which builds what this
// needs and passes the paths): node bench/web/bench.mjs OPTIONS
//
//   --bench-physics FILE  the native benchmark program (bench_physics)
//   --frame-native FILE   the native whole-frame program (bench_web_frame)
//   --cli FILE            sandblobs-cli (the level catalogue in game order)
//   --page DIR            the step benchmark page (under build/)
//   --out FILE            where the figures go (JSON)
//   --level NAME          the level (default: the heaviest by BM_WorldStep)
//   --rounds R            interleaved rounds of the step and frame figures
//   --loads L             page loads for the first frame
//
// In order:
//   1. sizes: what a first visit fetches of build/web (the service worker's
//      files and the worker; not the home screen's icons), raw, gzip -9 and
//      Brotli 11 (web/sizes.mjs), with the whole folder's beside them;
//   2. the level: the catalogue level whose native BM_WorldStep median is
//      the largest (a short pass over all of them, 3 repetitions);
//   3. the step, in R rounds after one uncounted round (the browser's
//      optimising compile of the hot code), native and web side by side in
//      each: one run
//      of the native BM_WorldStep/<level> (Google Benchmark picks its
//      iterations N), then the web build does the same in the benchmark page:
//      a fresh world of the level, settled as natively, and N steps timed
//      with performance.now; the figures are the medians over the rounds of
//      the time per step;
//   4. the whole frame, in R rounds: the native headless game and the web
//      game (phone page of 360 x 640 at 2x, fixed clock) each play the level
//      after the start screen's play, 120 frames of warm-up, then 300 frames
//      whose Engine::Frame times are kept; the figure is the median of all
//      kept frames of a side;
//   5. the first frame: L loads of the game page in fresh browser contexts
//      (nothing cached), each the page's own count from the start of the
//      navigation to the first drawn frame; the figure is the median;
//   6. the phone: every Descent level and the rigid-box level traced along
//      their solutions on a 390 x 844 page at 3x with the CPU slowed down
//      4x (bench/web/phone.mjs): the main thread's frame times (95th
//      percentile, share over 33 ms) and the world's pixels per frame;
//   7. the first visit on a phone: 4x CPU, 1.6 Mbps and 150 ms, gzip, the
//      service worker allowed (bench/web/firstvisit.mjs): the first frame
//      and the bytes sent against the page's own.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";

import { buildDir, launchBrowser, phone, startServer, waitForStart } from "../../tests/web/lib/harness.mjs";
import { firstVisitSizes, measureSizes } from "../../web/sizes.mjs";
import { BYTES_RATIO_TARGET, FIRST_FRAME_TARGET_MS, firstVisitFigures } from "./firstvisit.mjs";
import { FRAME_BUDGET_MS, PHONE_LEVELS, catalogue, phoneFigures } from "./phone.mjs";

const WARMUP_FRAMES = 120;
const TIMED_FRAMES = 300;
const SIZE_BUDGET = 400 * 1000;
const BROTLI_SIZE_BUDGET = 320 * 1000;
const FIRST_FRAME_BUDGET_MS = 1000;
const STEP_RATIO_BUDGET = 1.3;

function fail(message) {
  process.stderr.write(`bench/web: ${message}\n`);
  process.exit(1);
}

function parseArgs(argv) {
  const o = { rounds: 5, loads: 5, level: null, phoneLevels: PHONE_LEVELS };
  for (let i = 0; i < argv.length; ++i) {
    const key = argv[i];
    const value = argv[++i];
    if (value === undefined) fail(`${key} needs a value`);
    switch (key) {
      case "--bench-physics":
        o.benchPhysics = resolve(value);
        break;
      case "--frame-native":
        o.frameNative = resolve(value);
        break;
      case "--cli":
        o.cli = resolve(value);
        break;
      case "--page":
        o.page = resolve(value);
        break;
      case "--out":
        o.out = resolve(value);
        break;
      case "--level":
        o.level = value;
        break;
      case "--phone-levels":
        o.phoneLevels = value === "none" ? [] : value.split(",");
        break;
      case "--rounds":
      case "--loads":
        if (!/^[1-9]\d*$/.test(value)) fail(`${key} needs a whole number of 1 or more`);
        o[key.slice(2)] = Number(value);
        break;
      default:
        fail(`unknown option '${key}'`);
    }
  }
  for (const k of ["benchPhysics", "frameNative", "cli", "page", "out"]) if (!o[k]) fail(`--${k} is missing`);
  return o;
}

function median(values) {
  if (values.length === 0) return NaN;
  const s = [...values].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
}

function run(file, args) {
  const r = spawnSync(file, args, { encoding: "utf8", maxBuffer: 64 << 20 });
  if (r.status !== 0) fail(`${file} ${args.join(" ")} failed (${r.status}): ${r.stderr || r.error}`);
  return r.stdout;
}

// Runs the native BM_WorldStep benchmarks matching `filter`; gives
// [{name, us, iterations}] of every repetition.
function nativeSteps(o, filter, extra = []) {
  const dir = mkdtempSync(join(tmpdir(), "sandblobs-bench-"));
  try {
    const out = join(dir, "out.json");
    run(o.benchPhysics, [
      `--benchmark_filter=${filter}`,
      `--benchmark_out=${out}`,
      "--benchmark_out_format=json",
      ...extra,
    ]);
    const scale = { ns: 1e-3, us: 1, ms: 1e3, s: 1e6 };
    // Google Benchmark writes NaN and inf (counters of aggregates), which
    // JSON lacks.
    const text = readFileSync(out, "utf8").replace(/:\s*-?(nan|inf)\b/gi, ": null");
    return JSON.parse(text)
      .benchmarks.filter((b) => b.run_type === "iteration" && !b.error_occurred)
      .map((b) => ({ name: b.run_name, us: b.real_time * scale[b.time_unit], iterations: b.iterations }));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

function heaviestLevel(o) {
  const byLevel = new Map();
  for (const r of nativeSteps(o, "^BM_WorldStep/", ["--benchmark_min_time=0.2", "--benchmark_repetitions=3"])) {
    const name = r.name.replace(/^BM_WorldStep\//, "");
    if (!byLevel.has(name)) byLevel.set(name, []);
    byLevel.get(name).push(r.us);
  }
  if (byLevel.size === 0) fail("the native benchmark has no BM_WorldStep levels");
  return [...byLevel].map(([name, us]) => ({ name, us: median(us) })).sort((a, b) => b.us - a.us)[0].name;
}

async function stepFigures(o, browser, level) {
  const server = await startServer({ root: o.page });
  const context = await browser.newContext();
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  try {
    await page.goto(server.url + "index.html");
    await page.waitForFunction(() => window.bench && window.Module && window.Module.calledRun, null, {
      timeout: 120000,
    });
    await page.evaluate(() => window.bench.ready);
    const levels = await page.evaluate(() => window.bench.levels());
    if (!levels.includes(level)) fail(`the web benchmark has no level ${level} (it has ${levels.join(", ")})`);
    // A round that is not counted: the browser compiles the hot code again,
    // optimised, once it has run for a while (its first tier is a quick
    // compile), and the native program meets the level's files in the cache.
    const warm = nativeSteps(o, `^BM_WorldStep/${level}$`)[0];
    if (!warm) fail(`the native BM_WorldStep/${level} did not run`);
    await page.evaluate(([name, steps]) => window.bench.run(name, steps), [level, warm.iterations]);
    const native = [];
    const web = [];
    for (let r = 1; r <= o.rounds; ++r) {
      const n = nativeSteps(o, `^BM_WorldStep/${level}$`)[0];
      if (!n) fail(`the native BM_WorldStep/${level} did not run`);
      const w = await page.evaluate(([name, steps]) => window.bench.run(name, steps), [level, n.iterations]);
      native.push(n.us);
      web.push(w.usPerStep);
      process.stderr.write(
        `  step round ${r}/${o.rounds}: native ${n.us.toFixed(1)} us, web ${w.usPerStep.toFixed(1)} us ` +
          `(${n.iterations} steps, ${w.contacts.toFixed(1)} contacts/step on the web)\n`,
      );
    }
    if (errors.length) fail(`the benchmark page reported: ${errors.join("; ")}`);
    return { native, web };
  } finally {
    await context.close();
    await server.stop();
  }
}

async function webFrames(browser, url, levelNumber, level) {
  const context = await browser.newContext(phone(2));
  const page = await context.newPage();
  try {
    await page.goto(`${url}?level=${levelNumber}&clock=fixed`);
    await waitForStart(page, 120000);
    if (!(await page.evaluate(() => window.sandblobs.press("play")))) fail("the web game has no play control");
    const frameAfter = async (n) => {
      const start = await page.evaluate(() => window.sandblobs.info().frame);
      await page.waitForFunction((f) => window.sandblobs.info().frame >= f, start + n, { timeout: 300000, polling: 100 });
    };
    await frameAfter(WARMUP_FRAMES);
    await page.evaluate(() => window.sandblobs.frameTimes());
    await frameAfter(TIMED_FRAMES);
    const times = await page.evaluate(() => window.sandblobs.frameTimes());
    const state = await page.evaluate(() => window.sandblobs.state());
    if (state.levelName !== level || state.screen !== "ingame") {
      fail(`the web game played ${state.levelName} on screen ${state.screen}, not ${level} in game`);
    }
    return { times, state };
  } finally {
    await context.close();
  }
}

async function frameFigures(o, browser, url, levelNumber, level) {
  const native = [];
  const web = [];
  for (let r = 1; r <= o.rounds; ++r) {
    const out = JSON.parse(
      run(o.frameNative, ["--level", String(levelNumber), "--warmup", String(WARMUP_FRAMES), "--frames", String(TIMED_FRAMES)]),
    );
    if (out.levelName !== level || out.screen !== "ingame") {
      fail(`the native game played ${out.levelName} on screen ${out.screen}, not ${level} in game`);
    }
    native.push(...out.frameMs);
    const w = await webFrames(browser, url, levelNumber, level);
    web.push(...w.times);
    process.stderr.write(
      `  frame round ${r}/${o.rounds}: native median ${median(out.frameMs).toFixed(2)} ms, ` +
        `web median ${median(w.times).toFixed(2)} ms (${w.times.length} frames each)\n`,
    );
  }
  return { native, web };
}

async function firstFrames(o, browser, url) {
  const times = [];
  for (let i = 1; i <= o.loads; ++i) {
    const context = await browser.newContext(phone(2));
    const page = await context.newPage();
    try {
      await page.goto(url);
      await waitForStart(page, 60000);
      const ms = await page.evaluate(() => window.sandblobs.firstFrameMs);
      times.push(ms);
      process.stderr.write(`  load ${i}/${o.loads}: first frame at ${ms.toFixed(0)} ms\n`);
    } finally {
      await context.close();
    }
  }
  return times;
}

const o = parseArgs(process.argv.slice(2));
const folderSizes = measureSizes(buildDir);
// A build without a worker's list (an older one) counts every file.
const sizes = firstVisitSizes(buildDir, folderSizes) ?? folderSizes;
const numbers = catalogue(o.cli);
process.stderr.write("bench/web: choosing the level (native BM_WorldStep of every level)\n");
const level = o.level ?? heaviestLevel(o);
if (!numbers.has(level)) fail(`'${level}' is not a catalogue level`);

const browser = await launchBrowser();
const server = await startServer();
let figures;
try {
  process.stderr.write(`bench/web: the step of ${level}\n`);
  const step = await stepFigures(o, browser, level);
  process.stderr.write(`bench/web: whole frames of ${level} (level ${numbers.get(level)})\n`);
  const frame = await frameFigures(o, browser, server.url, numbers.get(level), level);
  process.stderr.write("bench/web: first frame\n");
  const first = await firstFrames(o, browser, server.url);
  process.stderr.write("bench/web: the phone (4x CPU, 390 x 844 at 3x)\n");
  const phone = await phoneFigures(browser, server.url, numbers, { levels: o.phoneLevels });
  process.stderr.write("bench/web: the first visit on a phone (4x CPU, 1.6 Mbps, 150 ms)\n");
  const firstVisit = await firstVisitFigures(browser, { loads: 3 });
  const webStepUs = median(step.web);
  const nativeStepUs = median(step.native);
  figures = {
    level,
    webStepUs,
    nativeStepUs,
    stepRatio: webStepUs / nativeStepUs,
    gzipBytes: sizes.total.gzip,
    brotliBytes: sizes.total.br,
    rawBytes: sizes.total.raw,
    folderBrotliBytes: folderSizes.total.br,
    firstFrameMs: median(first),
    webFrameCpuMs: median(frame.web),
    nativeFrameCpuMs: median(frame.native),
    phone,
    firstVisit,
  };
} finally {
  await server.stop();
  await browser.close();
}

mkdirSync(dirname(o.out), { recursive: true });
writeFileSync(o.out, JSON.stringify(figures, null, 2) + "\n");

const rows = [
  ["transferred, brotli", `${figures.brotliBytes.toLocaleString("en-US")} B`, `<= ${BROTLI_SIZE_BUDGET.toLocaleString("en-US")} B`, figures.brotliBytes <= BROTLI_SIZE_BUDGET],
  ["transferred, gzip -9", `${figures.gzipBytes.toLocaleString("en-US")} B`, `<= ${SIZE_BUDGET.toLocaleString("en-US")} B`, figures.gzipBytes <= SIZE_BUDGET],
  ["transferred, raw", `${figures.rawBytes.toLocaleString("en-US")} B`, "", null],
  ["first frame (median)", `${figures.firstFrameMs.toFixed(0)} ms`, `<= ${FIRST_FRAME_BUDGET_MS} ms`, figures.firstFrameMs <= FIRST_FRAME_BUDGET_MS],
  [`step ${level}, web`, `${figures.webStepUs.toFixed(1)} us`, "", null],
  [`step ${level}, native`, `${figures.nativeStepUs.toFixed(1)} us`, "", null],
  ["step web / native", figures.stepRatio.toFixed(3), `<= ${STEP_RATIO_BUDGET}`, figures.stepRatio <= STEP_RATIO_BUDGET],
  ["frame CPU, web (median)", `${figures.webFrameCpuMs.toFixed(2)} ms`, "", null],
  ["frame CPU, native (median)", `${figures.nativeFrameCpuMs.toFixed(2)} ms`, "", null],
];
for (const p of figures.phone) {
  rows.push([`phone ${p.level}: frame p95`, `${p.p95Ms.toFixed(1)} ms`, `<= ${FRAME_BUDGET_MS.toFixed(1)} ms`, p.p95Ms <= FRAME_BUDGET_MS]);
  rows.push([`phone ${p.level}: frames over 33 ms`, `${(100 * p.over33).toFixed(2)} %`, "<= 1 %", p.over33 <= 0.01]);
  rows.push([`phone ${p.level}: median, max`, `${p.medianMs.toFixed(1)}, ${p.maxMs.toFixed(0)} ms`, "", null]);
  rows.push([`phone ${p.level}: world pixels / frame`, `${p.worldPixels.toLocaleString("en-US")}`, "", null]);
}
const fv = figures.firstVisit;
rows.push(["phone first visit: first frame", `${fv.firstFrameMs.toFixed(0)} ms`, `<= ${FIRST_FRAME_TARGET_MS} ms`, fv.firstFrameMs <= FIRST_FRAME_TARGET_MS]);
rows.push(["phone first visit: bytes / page's own", `${fv.bytesRatio.toFixed(3)}`, `<= ${BYTES_RATIO_TARGET}`, fv.bytesRatio <= BYTES_RATIO_TARGET]);
rows.push(["phone first visit: bytes, page's own", `${fv.bytes.toLocaleString("en-US")}, ${fv.pageBytes.toLocaleString("en-US")} B`, "", null]);
const w = [0, 1, 2].map((i) => Math.max(...rows.map((r) => r[i].length)));
console.log(`Web build figures (${o.rounds} interleaved rounds, ${o.loads} loads; medians), written to ${o.out}`);
for (const [name, value, target, ok] of rows) {
  console.log(`  ${name.padEnd(w[0])}  ${value.padStart(w[1])}  ${target.padEnd(w[2])}  ${ok === null ? "" : ok ? "ok" : "MISSED"}`);
}
