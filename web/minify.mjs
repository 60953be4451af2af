// Minifies the game's JavaScript for the page (scripts/web-build): Debian's
// terser (node-terser) with its compressor and local-name mangling; names at
// the top of the script, which the page shell and the content package share
// with the game (Module, the sb* helpers), are kept.
// Usage: node web/minify.mjs IN.js OUT.js
import { readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";

const [input, output] = process.argv.slice(2);
if (!input || !output) {
  console.error("usage: node web/minify.mjs IN.js OUT.js");
  process.exit(2);
}
let minify;
try {
  ({ minify } = createRequire(import.meta.url)("/usr/share/nodejs/terser/dist/bundle.min.cjs"));
} catch {
  console.error("minify: terser missing (scripts/deps web installs node-terser)");
  process.exit(1);
}
const result = await minify(readFileSync(input, "utf8"), { ecma: 2020, compress: true, mangle: true, toplevel: false });
writeFileSync(output, result.code);
