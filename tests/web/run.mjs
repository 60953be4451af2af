// Runs every browser test (*.test.mjs in this folder) with Node's test
// runner: node run.mjs [extra node --test options]. Needs the web build
// (scripts/web-build) and Chromium (scripts/deps web).
import { spawnSync } from "node:child_process";
import { readdirSync } from "node:fs";
import { dirname } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const files = readdirSync(here)
  .filter((f) => f.endsWith(".test.mjs"))
  .sort();
const result = spawnSync(process.execPath, ["--test", "--test-reporter=tap", ...process.argv.slice(2), ...files], {
  cwd: here,
  stdio: "inherit",
});
process.exit(result.status ?? 1);
