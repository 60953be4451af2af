// The transferred size of a web build: every file of the folder, raw and
// compressed with gzip at level 9 (what a server that compresses sends),
// and the totals. scripts/web-build prints the table after each build;
// bench/web/run reports the totals.
//
// Usage: node web/sizes.mjs [DIR]   (default build/web)
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";

/// [{file, raw, gzip}] for every file under dir (sorted by path) and the
/// totals {raw, gzip}.
export function measureSizes(dir) {
  const files = [];
  const walk = (d) => {
    for (const name of readdirSync(d).sort()) {
      const path = join(d, name);
      if (statSync(path).isDirectory()) walk(path);
      else files.push(path);
    }
  };
  walk(dir);
  const rows = files.map((path) => {
    const bytes = readFileSync(path);
    return { file: relative(dir, path), raw: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length };
  });
  const total = rows.reduce((t, r) => ({ raw: t.raw + r.raw, gzip: t.gzip + r.gzip }), { raw: 0, gzip: 0 });
  return { rows, total };
}

/// The table as text: file, raw bytes, gzip bytes, one line each, then the total.
export function formatSizes({ rows, total }) {
  const width = Math.max(5, ...rows.map((r) => r.file.length));
  const line = (name, raw, gzip) =>
    `  ${name.padEnd(width)}  ${raw.toLocaleString("en-US").padStart(11)}  ${gzip.toLocaleString("en-US").padStart(11)}`;
  return [
    `  ${"file".padEnd(width)}  ${"raw bytes".padStart(11)}  ${"gzip -9".padStart(11)}`,
    ...rows.map((r) => line(r.file, r.raw, r.gzip)),
    line("total", total.raw, total.gzip),
  ].join("\n");
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const dir = resolve(process.argv[2] || "build/web");
  try {
    if (!statSync(dir).isDirectory()) throw new Error("not a folder");
  } catch (e) {
    process.stderr.write(`sizes: ${dir}: ${e.code === "ENOENT" ? "no such folder" : e.message}\n`);
    process.exit(1);
  }
  process.stdout.write(formatSizes(measureSizes(dir)) + "\n");
}
