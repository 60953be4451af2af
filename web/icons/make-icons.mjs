// Draws the game's icons (a blue and a pink blob on sand, a channel dug
// between them) as PNG files: node make-icons.mjs OUT_DIR
// Writes icon-180.png, icon-192.png, icon-512.png (rounded, for the page and
// the installed app) and icon-maskable-512.png (full bleed, the picture inside
// the central safe circle). No dependencies beyond Node itself.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { deflateSync } from "node:zlib";

const SKY = [134, 199, 237];
const SAND = [231, 194, 125];
const SAND_DEEP = [204, 160, 92];
const CHANNEL = [120, 84, 52];
const BLUE = [61, 139, 255];
const PINK = [255, 111, 177];
const WHITE = [255, 255, 255];
const INK = [28, 35, 51];

function capsule(px, py, ax, ay, bx, by) {
  const dx = bx - ax;
  const dy = by - ay;
  const t = Math.max(0, Math.min(1, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)));
  return Math.hypot(px - ax - t * dx, py - ay - t * dy);
}

// Colour of the picture at (x, y) in [0, 1]^2, y down.
function picture(x, y) {
  let c = SKY;
  const surface = 0.6 + 0.025 * Math.sin(x * 9.0);
  if (y > surface) c = y > 0.86 ? SAND_DEEP : SAND;
  const channel = Math.min(capsule(x, y, 0.3, 0.6, 0.5, 0.78), capsule(x, y, 0.5, 0.78, 0.7, 0.6));
  if (y > surface - 0.02 && channel < 0.06) c = CHANNEL;
  for (const [bx, by, colour] of [
    [0.3, 0.5, BLUE],
    [0.7, 0.5, PINK],
  ]) {
    const r = Math.hypot((x - bx) / 1.08, (y - by) / 0.95);
    if (r < 0.14) c = colour;
    for (const ex of [-0.045, 0.045]) {
      const e = Math.hypot(x - bx - ex, y - by + 0.03);
      if (e < 0.032) c = WHITE;
      if (e < 0.016) c = INK;
    }
  }
  return c;
}

// RGBA pixels of one icon; `inset` shrinks the picture toward the centre
// (maskable icons), `radius` rounds the corners (transparent outside).
function render(size, { inset = 0, radius = 0 } = {}) {
  const px = Buffer.alloc(size * size * 4);
  const n = 3;  // n x n samples per pixel
  for (let j = 0; j < size; ++j) {
    for (let i = 0; i < size; ++i) {
      let r = 0, g = 0, b = 0, a = 0;
      for (let sj = 0; sj < n; ++sj) {
        for (let si = 0; si < n; ++si) {
          const u = (i + (si + 0.5) / n) / size;
          const v = (j + (sj + 0.5) / n) / size;
          if (radius > 0) {
            const qx = Math.max(Math.abs(u - 0.5) - (0.5 - radius), 0);
            const qy = Math.max(Math.abs(v - 0.5) - (0.5 - radius), 0);
            if (Math.hypot(qx, qy) > radius) continue;
          }
          const c = picture(0.5 + (u - 0.5) / (1 - 2 * inset), 0.5 + (v - 0.5) / (1 - 2 * inset));
          r += c[0];
          g += c[1];
          b += c[2];
          a += 1;
        }
      }
      const o = (j * size + i) * 4;
      if (a > 0) {
        px[o] = Math.round(r / a);
        px[o + 1] = Math.round(g / a);
        px[o + 2] = Math.round(b / a);
      }
      px[o + 3] = Math.round((255 * a) / (n * n));
    }
  }
  return px;
}

const CRC_TABLE = Array.from({ length: 256 }, (_, k) => {
  let c = k;
  for (let i = 0; i < 8; ++i) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(buf) {
  let c = 0xffffffff;
  for (const byte of buf) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "ascii");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

function png(size, rgba) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8;  // bits per channel
  ihdr[9] = 6;  // RGBA
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let j = 0; j < size; ++j) rgba.copy(rows, j * (size * 4 + 1) + 1, j * size * 4, (j + 1) * size * 4);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", ihdr),
    chunk("IDAT", deflateSync(rows, { level: 9 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

const out = process.argv[2];
if (!out) {
  console.error("usage: node make-icons.mjs OUT_DIR");
  process.exit(2);
}
mkdirSync(out, { recursive: true });
for (const size of [180, 192, 512]) {
  writeFileSync(join(out, `icon-${size}.png`), png(size, render(size, { radius: 0.18 })));
}
writeFileSync(join(out, "icon-maskable-512.png"), png(512, render(512, { inset: 0.1 })));
