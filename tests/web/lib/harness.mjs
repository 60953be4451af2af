// What every browser test needs: the build served by scripts/web-serve on a
// free port of 127.0.0.1, Debian's Chromium driven by playwright-core with
// WebGL2 through SwiftShader, and waiting on the page's game interface
// (window.sandblobs).
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

import { chromium } from "playwright-core";

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..", "..");
export const buildDir = join(repoRoot, "build", "web");

/// The Chromium to drive: $SANDBLOBS_CHROMIUM, else `chromium` on PATH, else
/// /usr/bin/chromium.
export function chromiumPath() {
  if (process.env.SANDBLOBS_CHROMIUM) return process.env.SANDBLOBS_CHROMIUM;
  try {
    const found = execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
    if (found) return found;
  } catch {
    // not on PATH
  }
  return "/usr/bin/chromium";
}

const CHROMIUM_ARGS = [
  "--use-angle=swiftshader",
  "--enable-unsafe-swiftshader",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

// Chromium's sandbox cannot run as root; playwright then passes --no-sandbox.
const sandbox = typeof process.getuid === "function" ? process.getuid() !== 0 : true;

function requireBuild() {
  if (!existsSync(join(buildDir, "index.html")) || !existsSync(join(buildDir, "sandblobs.wasm"))) {
    throw new Error(`no web build in ${buildDir}: run scripts/web-build first`);
  }
}

/// Starts scripts/web-serve on a free port (or `port`) for build/web (or
/// `root`, another folder under build/); resolves to {url, port, stop()}
/// once it listens. With `log`, `requests` holds one entry a request the
/// server answered: {status, method, url, bytes, encoding} (bytes and
/// encoding for a file sent).
export async function startServer({ port = 0, root = null, log = false } = {}) {
  if (root === null) requireBuild();
  const args = [join(repoRoot, "scripts", "web-serve"), "--port", String(port)];
  if (root !== null) args.push("--root", root);
  if (log) args.push("--verbose");
  const requests = [];
  const child = spawn(process.execPath, args, {
    stdio: ["ignore", "pipe", "pipe"],
  });
  let stderr = "";
  child.stderr.on("data", (d) => (stderr += d));
  const url = await new Promise((resolveUrl, reject) => {
    let out = "";
    const timer = setTimeout(() => reject(new Error(`web-serve did not start: ${stderr}`)), 10000);
    child.stdout.on("data", (d) => {
      out += d;
      const m = /serving \S+ at (http:\/\/127\.0\.0\.1:\d+\/)/.exec(out);
      if (m) {
        clearTimeout(timer);
        resolveUrl(m[1]);
      }
    });
    child.on("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`web-serve exited (${code}): ${stderr}`));
    });
  });
  let pending = "";
  child.stdout.on("data", (d) => {
    pending += d;
    const lines = pending.split("\n");
    pending = lines.pop();
    for (const line of lines) {
      const m = /^(\d{3}) (\S+) (\S+)(?: (\d+) (\S+))?$/.exec(line);
      if (m) requests.push({ status: Number(m[1]), method: m[2], url: m[3], bytes: Number(m[4] ?? 0), encoding: m[5] ?? null });
    }
  });
  child.stdout.resume();
  return {
    url,
    requests,
    port: Number(new URL(url).port),
    stop: () =>
      new Promise((done) => {
        if (child.exitCode !== null) return done();
        child.once("exit", () => done());
        child.kill("SIGTERM");
      }),
  };
}

/// A fresh browser (its own temporary profile).
export async function launchBrowser() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    chromiumSandbox: sandbox,
    args: CHROMIUM_ARGS,
  });
}

/// A browser with a profile kept in `userDataDir` (to test a restart).
export async function launchPersistent(userDataDir, contextOptions = {}) {
  return chromium.launchPersistentContext(userDataDir, {
    executablePath: chromiumPath(),
    headless: true,
    chromiumSandbox: sandbox,
    args: CHROMIUM_ARGS,
    ...contextOptions,
  });
}

export function tempDir(prefix) {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

/// A phone held upright: 360 x 640 CSS pixels, touch, and `scale` device
/// pixels per CSS pixel.
export function phone(scale = 2) {
  return { viewport: { width: 360, height: 640 }, deviceScaleFactor: scale, hasTouch: true, isMobile: true };
}

/// A desktop browser window in landscape, mouse only.
export function desktop(width = 1280, height = 720) {
  return { viewport: { width, height }, deviceScaleFactor: 1, hasTouch: false, isMobile: false };
}

/// Collects the page's console errors and uncaught exceptions.
export function watchErrors(page) {
  const errors = [];
  page.on("console", (m) => {
    if (m.type() === "error") errors.push(m.text());
  });
  page.on("pageerror", (e) => errors.push(String(e)));
  return errors;
}

/// Opens the game and waits until its first frame is drawn (or it reports an
/// error). `query` is added to the address (e.g. "clock=fixed").
/// With `paused=1` in the query it waits only until the game is built.
export async function openGame(page, url, { query = "", timeout = 60000 } = {}) {
  await page.goto(url + (query ? `?${query}` : ""));
  await waitForStart(page, timeout, /(^|&)paused=1(&|$)/.test(query) ? "hosted" : "started");
}

export async function waitForStart(page, timeout = 60000, flag = "started") {
  await page.waitForFunction(
    (f) => window.sandblobs && (window.sandblobs[f] || window.sandblobs.error),
    flag,
    { timeout },
  );
  const error = await page.evaluate(() => window.sandblobs.error);
  if (error) throw new Error(`the game reported: ${error}`);
}

export const state = (page) => page.evaluate(() => window.sandblobs.state());
export const info = (page) => page.evaluate(() => window.sandblobs.info());

/// Waits until the engine has run `n` more frames.
export async function frames(page, n = 1, timeout = 60000) {
  const start = (await info(page)).frame;
  await page.waitForFunction((target) => window.sandblobs.info().frame >= target, start + n, { timeout });
}

/// Waits until `predicate(state)` holds; the predicate runs in the page.
export async function waitForState(page, predicate, { timeout = 60000, what = "the state" } = {}) {
  try {
    await page.waitForFunction(
      (src) => {
        const s = window.sandblobs.state();
        return new Function("s", `return (${src})(s);`)(s);
      },
      predicate.toString(),
      { timeout, polling: 50 },
    );
  } catch (e) {
    const last = await state(page).catch(() => null);
    throw new Error(`timed out waiting for ${what}; last state: ${JSON.stringify(last)}`, { cause: e });
  }
  return state(page);
}

/// The fields the state object lacks, of those a test needs.
export function missingFields(s, fields) {
  return fields.filter((f) => s == null || !(f in s));
}

/// Several fingers on the touch screen, through the DevTools protocol (the
/// browser then fires real touch events at the page). Points are CSS pixels
/// in the page. Each event names the points that change.
export class Fingers {
  static async on(page) {
    const cdp = await page.context().newCDPSession(page);
    return new Fingers(cdp);
  }
  constructor(cdp) {
    this.cdp = cdp;
    this.at = new Map();  // fingers down: id -> [x, y]
  }
  point(id, x, y) {
    return { id, x, y, radiusX: 1, radiusY: 1, force: 1 };
  }
  async down(id, x, y) {
    this.at.set(id, [x, y]);
    await this.cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [this.point(id, x, y)] });
  }
  async move(id, x, y) {
    this.at.set(id, [x, y]);
    await this.cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [this.point(id, x, y)] });
  }
  /// Lifts a finger where it last was.
  async up(id) {
    const [x, y] = this.at.get(id) || [0, 0];
    this.at.delete(id);
    await this.cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [this.point(id, x, y)] });
  }
  /// A tap: down and up with the page's frames held between them, so that
  /// both land in one frame however slowly the machine answers (between two
  /// separate sends a loaded machine can run frames for half a second, and
  /// a finger held that long on the editor's level selects instead).
  async tap(page, id, x, y) {
    await page.evaluate(() => window.sandblobs.pause());
    try {
      await this.down(id, x, y);
      await this.up(id);
    } finally {
      await page.evaluate(() => window.sandblobs.resume());
    }
  }
  async cancel() {
    this.at.clear();
    await this.cdp.send("Input.dispatchTouchEvent", { type: "touchCancel", touchPoints: [] });
  }
}

/// The polyline `points` ([x, y] pairs) cut into steps of at most `step`.
export function densify(points, step) {
  const out = [points[0]];
  for (let i = 1; i < points.length; ++i) {
    const [ax, ay] = points[i - 1];
    const [bx, by] = points[i];
    const n = Math.max(1, Math.ceil(Math.hypot(bx - ax, by - ay) / step));
    for (let k = 1; k <= n; ++k) out.push([ax + ((bx - ax) * k) / n, ay + ((by - ay) * k) / n]);
  }
  return out;
}

/// The canvas's box in CSS pixels and its backing size.
export function canvasBox(page) {
  return page.evaluate(() => {
    const c = document.getElementById("canvas");
    const r = c.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height, pixelWidth: c.width, pixelHeight: c.height };
  });
}

// Waits until `predicate(state)` holds, for at most `seconds` of game time.
export async function waitGame(page, predicate, seconds, what) {
  const start = (await state(page)).time;
  for (;;) {
    const s = await state(page);
    if (predicate(s)) return s;
    if (s.time - start > seconds) {
      assert.fail(`${what}: not within ${seconds} game seconds; state: ${JSON.stringify(s)}`);
    }
    await frames(page, 2);
  }
}

export const toClient = (page, [x, y]) => page.evaluate(([a, b]) => window.sandblobs.worldToClient(a, b), [x, y]);

// Drags finger `id` along world points, one move per frame, and lifts it.
export async function drag(page, fingers, id, points, step = 0.12) {
  const path = densify(points, step);
  const first = await toClient(page, path[0]);
  await fingers.down(id, first[0], first[1]);
  await frames(page, 1);
  for (const p of path.slice(1)) {
    const c = await toClient(page, p);
    await fingers.move(id, c[0], c[1]);
    await frames(page, 1);
  }
  await frames(page, 1);
  await fingers.up(id);
  await frames(page, 1);
}

