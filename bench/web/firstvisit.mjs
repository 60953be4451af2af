// The first visit as a phone makes it: the page's CPU slowed down 4x, one
// shared link of 1.6 Mbps with a 150 ms round trip, compressed serving with
// validators (tests/web/lib/phone-server.mjs), the service worker allowed.
//
//   node bench/web/firstvisit.mjs [--loads L] [--root DIR] [--out FILE]
//
// Each load is a fresh browser context (nothing cached), the build served
// with its Brotli copies (Chromium accepts br from 127.0.0.1). With the worker
// allowed: the first frame (the page's firstFrameMs) and every byte the
// server sent until the worker is installed and controls the page; with the
// worker blocked: the page's own bytes. The figures are medians over the
// loads; bench/web/run calls firstVisitFigures().
import { writeFileSync } from "node:fs";
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";

import { buildDir, launchBrowser, waitForStart } from "../../tests/web/lib/harness.mjs";
import { PHONE_LINK, startPhoneServer } from "../../tests/web/lib/phone-server.mjs";
import { PHONE_PROFILE } from "./phone.mjs";

export const FIRST_FRAME_TARGET_MS = 3000;
export const BYTES_RATIO_TARGET = 1.1;
const THROTTLE = 4;

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
}

async function waitForWorker(page, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const ready = await page.evaluate(async () => {
      const reg = await navigator.serviceWorker.getRegistration();
      return !!(reg && reg.active && reg.active.state === "activated" && !reg.installing && !reg.waiting);
    });
    if (ready) return;
    if (Date.now() > deadline) throw new Error("the service worker did not install");
    await new Promise((done) => setTimeout(done, 100));
  }
}

async function oneVisit(browser, root, worker) {
  const server = await startPhoneServer(root, { link: PHONE_LINK });
  const context = await browser.newContext({ ...PHONE_PROFILE, serviceWorkers: worker ? "allow" : "block" });
  try {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: THROTTLE });
    await page.goto(server.url, { waitUntil: "commit" });
    await waitForStart(page, 180000);
    const firstFrameMs = await page.evaluate(() => window.sandblobs.firstFrameMs);
    if (worker) await waitForWorker(page, 180000);
    // Let anything still under way finish.
    await new Promise((done) => setTimeout(done, 1000));
    return { firstFrameMs, bytes: server.bytes(), requests: server.log.length };
  } finally {
    await context.close();
    await server.stop();
  }
}

export async function firstVisitFigures(browser, { loads = 3, root = buildDir } = {}) {
  const withWorker = [];
  const pageOnly = [];
  for (let i = 1; i <= loads; ++i) {
    const w = await oneVisit(browser, root, true);
    const p = await oneVisit(browser, root, false);
    withWorker.push(w);
    pageOnly.push(p);
    process.stderr.write(
      `  first visit ${i}/${loads}: first frame ${w.firstFrameMs.toFixed(0)} ms with the worker, ` +
        `${p.firstFrameMs.toFixed(0)} ms without; ${w.bytes.toLocaleString("en-US")} B with the worker, ` +
        `${p.bytes.toLocaleString("en-US")} B the page's own\n`,
    );
  }
  const bytes = median(withWorker.map((v) => v.bytes));
  const pageBytes = median(pageOnly.map((v) => v.bytes));
  return {
    firstFrameMs: median(withWorker.map((v) => v.firstFrameMs)),
    firstFrameNoWorkerMs: median(pageOnly.map((v) => v.firstFrameMs)),
    bytes,
    pageBytes,
    bytesRatio: bytes / pageBytes,
  };
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const args = process.argv.slice(2);
  const opt = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 ? args[i + 1] : fallback;
  };
  const browser = await launchBrowser();
  try {
    const f = await firstVisitFigures(browser, { loads: Number(opt("--loads", "3")), root: resolve(opt("--root", buildDir)) });
    const out = opt("--out", null);
    if (out) writeFileSync(out, JSON.stringify(f, null, 2) + "\n");
    console.log(JSON.stringify(f, null, 2));
  } finally {
    await browser.close();
  }
}
