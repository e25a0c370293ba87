'use strict';
// The built site: small enough for a phone's connection, whole in one folder, no SDL.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const zlib = require('node:zlib');

const ROOT = path.resolve(__dirname, '..', '..');
const SITE = process.env.TRINCHERA_SITE || path.join(ROOT, 'build', 'web', 'site');
const BUDGET_BYTES = 1.5e6;

const read = (name) => fs.readFileSync(path.join(SITE, name));
const gzipped = (name) => zlib.gzipSync(read(name), { level: 9 }).length;

// Every file of the site, in every folder under it: the whole download of a first visit.
function siteFiles(folder = '') {
  return fs.readdirSync(path.join(SITE, folder), { withFileTypes: true }).flatMap((entry) => {
    const name = path.join(folder, entry.name);
    return entry.isDirectory() ? siteFiles(name) : [name];
  });
}

test('the whole site compresses to under 1.5 MB', (t) => {
  const sizes = siteFiles().map((name) => ({ name, bytes: gzipped(name) }));
  for (const name of ['trinchera.wasm', 'trinchera.data', 'trinchera.js', 'index.html'])
    assert.ok(sizes.some((s) => s.name === name), `${name} is not in the site`);
  const total = sizes.reduce((sum, s) => sum + s.bytes, 0);
  t.diagnostic(`gzip -9, ${sizes.length} files, ${total} B: ` + sizes.map((s) => `${s.name} ${s.bytes} B`).join(', '));
  assert.ok(total < BUDGET_BYTES, `the site's ${sizes.length} files compress to ${total} bytes`);
});

test('the site is one folder of relative links, with no SDL in it', () => {
  const html = read('index.html').toString();
  const links = [...html.matchAll(/(?:src|href)="([^"]+)"/g)].map((m) => m[1]);
  assert.deepEqual(links.sort(), ['icon-180.png', 'icon-32.png', 'icon.svg', 'manifest.webmanifest', 'shell.js', 'style.css']);
  // The page's script fetches the game itself, to count its bytes.
  assert.ok(read('shell.js').toString().includes("'trinchera.js'"), 'shell.js does not load trinchera.js');
  for (const link of links) assert.ok(fs.existsSync(path.join(SITE, link)), `${link} is missing from the site`);
  const js = read('trinchera.js').toString();
  for (const file of ['trinchera.wasm', 'trinchera.data']) {
    assert.ok(js.includes(`"${file}"`), `trinchera.js does not load ${file} by its relative name`);
    assert.ok(fs.existsSync(path.join(SITE, file)));
  }
  // emscripten's browser helpers (which its OpenAL needs) only test whether an SDL exists.
  assert.ok(!/var SDL\s*=|_SDL_[A-Z]/.test(js), 'the web build links no SDL');
});
