'use strict';
// Finishes the built site: draws the PNG icons (the shapes of icon.svg) and writes the service
// worker with the list of the site's files and a digest of their contents as its version.
//   node web/make_site.js SITE_FOLDER SERVICE_WORKER_TEMPLATE
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

const [site, template] = process.argv.slice(2);
if (!site || !template) {
  console.error('usage: node web/make_site.js SITE_FOLDER SERVICE_WORKER_TEMPLATE');
  process.exit(2);
}

// --- icons ----------------------------------------------------------------------------------
const hex = (h) => [parseInt(h.slice(1, 3), 16), parseInt(h.slice(3, 5), 16), parseInt(h.slice(5, 7), 16)];
const GREEN = hex('#17301f'), EARTH = hex('#6b5433'), SAND = hex('#a08559'), CYAN = hex('#00e5ff');

// The colour at (x, y) in the 512-unit square, or null outside the rounded corners.
function colourAt(x, y) {
  const r = 96;
  const cx = Math.min(Math.max(x, r), 512 - r), cy = Math.min(Math.max(y, r), 512 - r);
  if ((x - cx) ** 2 + (y - cy) ** 2 > r * r) return null;
  let c = GREEN;
  if (y >= 340) c = EARTH;
  for (let k = 0; k < 4; ++k) if (((x - (64 + 128 * k)) / 70) ** 2 + ((y - 340) / 34) ** 2 <= 1) c = SAND;
  const d = Math.hypot(x - 256, y - 196);
  if (Math.abs(d - 110) <= 14) c = CYAN;
  const inRect = (l, t, w, h) => x >= l && x < l + w && y >= t && y < t + h;
  if (inRect(246, 56, 20, 100) || inRect(246, 236, 20, 100) || inRect(116, 186, 100, 20) || inRect(296, 186, 100, 20)) c = CYAN;
  return c;
}

function crc32(buf) {
  let c = ~0;
  for (const b of buf) {
    c ^= b;
    for (let k = 0; k < 8; ++k) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return ~c >>> 0;
}

function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'ascii');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

function iconPng(size) {
  const raw = Buffer.alloc(size * (size * 4 + 1));
  const samples = 4;  // per axis, for smooth edges
  for (let py = 0; py < size; ++py) {
    raw[py * (size * 4 + 1)] = 0;  // no filter
    for (let px = 0; px < size; ++px) {
      let r = 0, g = 0, b = 0, a = 0;
      for (let sy = 0; sy < samples; ++sy)
        for (let sx = 0; sx < samples; ++sx) {
          const c = colourAt(((px + (sx + 0.5) / samples) * 512) / size, ((py + (sy + 0.5) / samples) * 512) / size);
          if (!c) continue;
          r += c[0]; g += c[1]; b += c[2]; a += 1;
        }
      const at = py * (size * 4 + 1) + 1 + px * 4;
      if (a) {
        raw[at] = Math.round(r / a); raw[at + 1] = Math.round(g / a); raw[at + 2] = Math.round(b / a);
      }
      raw[at + 3] = Math.round((255 * a) / (samples * samples));
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;  // bits per channel
  header[9] = 6;  // RGBA
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
                        chunk('IDAT', zlib.deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

for (const size of [32, 180, 192, 512]) fs.writeFileSync(path.join(site, `icon-${size}.png`), iconPng(size));

// --- service worker -------------------------------------------------------------------------
// Every file of the site but the worker itself; the folder holds nothing else.
const files = fs.readdirSync(site).filter((f) => f !== 'sw.js' && fs.statSync(path.join(site, f)).isFile()).sort();
for (const needed of ['index.html', 'trinchera.js', 'trinchera.wasm', 'trinchera.data']) {
  if (!files.includes(needed)) {
    console.error(`make_site: ${needed} is missing from ${site}`);
    process.exit(1);
  }
}
const digest = crypto.createHash('sha256');
for (const f of files) digest.update(f + '\0').update(fs.readFileSync(path.join(site, f)));
const version = digest.digest('hex').slice(0, 16);
const worker = fs.readFileSync(template, 'utf8').replace('@VERSION@', version).replace('@FILES@', JSON.stringify(files));
fs.writeFileSync(path.join(site, 'sw.js'), worker);
console.log(`make_site: ${files.length} files, cache version ${version}`);
