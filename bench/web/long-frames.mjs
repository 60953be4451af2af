// What runs in the long frames of a CPU profile of the game page
// (bench/web/phone.mjs --profile DIR; link the game with --profiling-funcs
// to see the C++ names):
//
//   node bench/web/long-frames.mjs FILE.cpuprofile [--over MS] [--top N]
//
// A frame is a run of samples whose stack holds the host's frame function
// (RunOneFrame), samples of the garbage collector inside the run counted
// with it. For the frames longer than --over (default 33 ms of sampled time)
// and for all frames it prints the time per frame of each function by its
// own time (self) and by what the frame spent under each function (total),
// so that a function that runs only in the long frames stands out.
import { readFileSync } from "node:fs";

const args = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const file = args.find((a, i) => !a.startsWith("--") && (i === 0 || !args[i - 1].startsWith("--")));
if (!file) {
  process.stderr.write("usage: node bench/web/long-frames.mjs FILE.cpuprofile [--over MS] [--top N]\n");
  process.exit(2);
}
const overMs = Number(opt("--over", "33"));
const top = Number(opt("--top", "25"));
const frameFunction = /RunOneFrame/;

const profile = JSON.parse(readFileSync(file, "utf8"));
const byId = new Map(profile.nodes.map((n) => [n.id, n]));
const parent = new Map();
for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
const nameOf = (n) => {
  const f = n.callFrame;
  const name = f.functionName || "(anonymous)";
  // Wasm functions come as "$name" or "name"; JS ones get their file.
  return f.url && !f.url.startsWith("wasm") ? `${name} (${f.url.split("/").pop()}:${f.lineNumber + 1})` : name;
};
// Each node's stack, root first, cached.
const stacks = new Map();
function stackOf(id) {
  let s = stacks.get(id);
  if (s) return s;
  s = [];
  for (let at = id; at !== undefined; at = parent.get(at)) s.push(nameOf(byId.get(at)));
  s.reverse();
  stacks.set(id, s);
  return s;
}

const frames = [];
let current = null;
for (let i = 0; i < profile.samples.length; ++i) {
  const dtMs = (profile.timeDeltas[i + 1] ?? 0) / 1000;  // the time until the next sample
  const stack = stackOf(profile.samples[i]);
  const inFrame = stack.some((f) => frameFunction.test(f));
  const gc = stack[stack.length - 1] === "(garbage collector)";
  if (inFrame || (gc && current)) {
    if (!current) current = { ms: 0, samples: [] };
    current.ms += dtMs;
    current.samples.push({ stack, dtMs });
  } else if (current) {
    frames.push(current);
    current = null;
  }
}
if (current) frames.push(current);

function tally(list) {
  const self = new Map();
  const total = new Map();
  for (const fr of list) {
    for (const { stack, dtMs } of fr.samples) {
      const leaf = stack[stack.length - 1];
      self.set(leaf, (self.get(leaf) || 0) + dtMs);
      for (const f of new Set(stack)) total.set(f, (total.get(f) || 0) + dtMs);
    }
  }
  const per = (m) =>
    [...m.entries()].map(([name, ms]) => [name, ms / Math.max(1, list.length)]).sort((a, b) => b[1] - a[1]);
  return { self: per(self), total: per(total) };
}

function print(title, list) {
  const ms = list.map((f) => f.ms).sort((a, b) => a - b);
  const median = ms.length ? ms[Math.floor(ms.length / 2)] : 0;
  console.log(`\n== ${title}: ${list.length} frames, median ${median.toFixed(1)} ms (sampled time)`);
  const { self, total } = tally(list);
  console.log("  self ms/frame   function");
  for (const [name, v] of self.slice(0, top)) console.log(`  ${v.toFixed(2).padStart(13)}   ${name}`);
  console.log("  total ms/frame  function (under RunOneFrame)");
  for (const [name, v] of total.filter(([n]) => !/^\(root\)$|Tick|RunOneFrame|^dynCall|callUserCallback|^_/.test(n)).slice(0, top)) {
    console.log(`  ${v.toFixed(2).padStart(13)}   ${name}`);
  }
}

const long = frames.filter((f) => f.ms > overMs);
console.log(`${file}: ${frames.length} frames, ${long.length} over ${overMs} ms`);
print(`frames over ${overMs} ms`, long);
print("frames up to 16.7 ms", frames.filter((f) => f.ms <= 1000 / 60));
