// Runs every browser test (*.test.mjs in this folder) with Node's test
// runner: node run.mjs [extra node --test options]. Needs the web build
// (scripts/web-build) and Chromium (scripts/deps web).
//
// The files run side by side, one `node --test` each, as many at once as
// there are cores (at least two: much of a browser test is waiting on the
// page, so two share even two cores well, where Node's own runner would run
// one file at a time there). Each file's TAP output is printed whole when
// it ends, then a line a file with its time; the exit status is 1 if any
// file failed.
import { spawn } from "node:child_process";
import { readdirSync } from "node:fs";
import { availableParallelism } from "node:os";
import { dirname } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const files = readdirSync(here)
  .filter((f) => f.endsWith(".test.mjs"))
  .sort();
const jobs = Math.max(2, availableParallelism());

function runFile(file) {
  return new Promise((done) => {
    const start = Date.now();
    const child = spawn(process.execPath, ["--test", "--test-reporter=tap", ...process.argv.slice(2), file], {
      cwd: here,
      stdio: ["ignore", "pipe", "pipe"],
    });
    const output = [];
    child.stdout.on("data", (d) => output.push(d));
    child.stderr.on("data", (d) => output.push(d));
    child.on("close", (code, signal) => {
      process.stdout.write(`# ${file}\n${Buffer.concat(output)}`);
      done({ file, ok: code === 0, status: signal ?? code, seconds: (Date.now() - start) / 1000 });
    });
  });
}

const pending = [...files];
const results = [];
async function worker() {
  while (pending.length > 0) results.push(await runFile(pending.shift()));
}
await Promise.all(Array.from({ length: Math.min(jobs, files.length) }, worker));

console.log(`# browser tests: ${files.length} files, ${jobs} at once`);
for (const r of results.sort((a, b) => a.file.localeCompare(b.file))) {
  console.log(`#   ${r.ok ? "ok    " : "FAILED"} ${r.file} (${r.seconds.toFixed(1)} s${r.ok ? "" : `, exit ${r.status}`})`);
}
process.exit(results.every((r) => r.ok) && results.length === files.length ? 0 : 1);
