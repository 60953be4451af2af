// The transferred size of a web build: every file of the folder, raw, with
// gzip and with Brotli (what a server sends: the precompressed copies beside
// each file, FILE.gz and FILE.br, which scripts/web-build writes; a file
// without copies, a PNG, goes as it is; in a folder without any copies, an
// older build, each file compressed here at gzip -9 and Brotli 11), and the
// totals.
// The .gz and .br copies themselves are not counted: a browser fetches one
// form of each file. scripts/web-build prints the table after each build;
// bench/web/run reports the totals.
//
// Usage: node web/sizes.mjs [DIR]   (default build/web)
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";

/// The precompressed copies of a file: FILE.br and FILE.gz.
export const COMPRESSED = [".br", ".gz"];

/// [{file, raw, gzip, br}] for every file under dir (sorted by path; a .br or
/// .gz copy of another file is left out) and the totals {raw, gzip, br}.
export function measureSizes(dir) {
  const files = [];
  const walk = (d) => {
    for (const name of readdirSync(d).sort()) {
      const path = join(d, name);
      if (statSync(path).isDirectory()) walk(path);
      else if (!COMPRESSED.some((ext) => name.endsWith(ext) && existsSync(path.slice(0, -ext.length)))) files.push(path);
    }
  };
  walk(dir);
  const precompressed = files.some((path) => COMPRESSED.some((ext) => existsSync(path + ext)));
  const copy = (path, ext, compress) => {
    if (existsSync(path + ext)) return statSync(path + ext).size;
    return precompressed ? Infinity : compress().length;
  };
  const rows = files.map((path) => {
    const bytes = readFileSync(path);
    const gzip = copy(path, ".gz", () => gzipSync(bytes, { level: 9 }));
    const br = copy(path, ".br", () =>
      brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }),
    );
    // A server sends the file itself when a copy is no smaller.
    return { file: relative(dir, path), raw: bytes.length, gzip: Math.min(gzip, bytes.length), br: Math.min(br, bytes.length) };
  });
  const total = rows.reduce((t, r) => ({ raw: t.raw + r.raw, gzip: t.gzip + r.gzip, br: t.br + r.br }), {
    raw: 0,
    gzip: 0,
    br: 0,
  });
  return { rows, total };
}

/// What a first visit fetches of the build in dir: the files its service
/// worker caches (the page's own, as sw.js lists them) and sw.js itself. The
/// other icons are a home screen's, fetched when the game is installed.
/// {files, total} from measureSizes' rows; null when dir has no sw.js list.
export function firstVisitSizes(dir, { rows }) {
  let list;
  try {
    list = /var ASSETS = (\[[^\]]*\]);/.exec(readFileSync(join(dir, "sw.js"), "utf8"));
  } catch {
    return null;
  }
  if (!list) return null;
  const fetched = new Set(["sw.js"]);
  for (const url of JSON.parse(list[1])) if (url !== "./") fetched.add(url.replace(/^\.\//, ""));
  const files = rows.filter((r) => fetched.has(r.file.split("\\").join("/")));
  const total = files.reduce((t, r) => ({ raw: t.raw + r.raw, gzip: t.gzip + r.gzip, br: t.br + r.br }), {
    raw: 0,
    gzip: 0,
    br: 0,
  });
  return { files: files.map((r) => r.file), total };
}

/// The table as text: file, raw bytes, gzip bytes, Brotli bytes, one line
/// each, then the total.
export function formatSizes({ rows, total }) {
  const width = Math.max(5, ...rows.map((r) => r.file.length));
  const n = (v) => v.toLocaleString("en-US").padStart(11);
  const line = (name, raw, gzip, br) => `  ${name.padEnd(width)}  ${n(raw)}  ${n(gzip)}  ${n(br)}`;
  return [
    `  ${"file".padEnd(width)}  ${"raw bytes".padStart(11)}  ${"gzip -9".padStart(11)}  ${"brotli -11".padStart(11)}`,
    ...rows.map((r) => line(r.file, r.raw, r.gzip, r.br)),
    line("total", total.raw, total.gzip, total.br),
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
