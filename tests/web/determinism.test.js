'use strict';
// The same headless game, built for WebAssembly and run under Node.js, and built natively:
// level 1 played by the autoplay from the start screen must give the same state hash in
// every frame. A difference names the first frame and what differs in it.
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');

const ROOT = path.resolve(__dirname, '..', '..');
const NATIVE = process.env.TRINCHERA_NATIVE || path.join(ROOT, 'build', 'web-native', 'trinchera');
const WASM_PROGRAM = process.env.TRINCHERA_NODE_PROGRAM || path.join(ROOT, 'build', 'web', 'trinchera.js');
const FRAMES = Number(process.env.TRINCHERA_HASH_FRAMES || 2400);
const LEVEL_SCENE = 2;

function run(command, args, trace) {
  execFileSync(command, [...args, '--headless', '--scene', '0', '--level', '1', '--autoplay',
                         '--frames', String(FRAMES), '--trace', trace],
               { cwd: ROOT, stdio: ['ignore', 'ignore', 'pipe'], maxBuffer: 1 << 26 });
  return fs.readFileSync(trace, 'utf8').trimEnd().split('\n').map((line) => JSON.parse(line));
}

// What differs between two trace lines, at most `limit` entries.
function differences(a, b, limit = 12) {
  const out = [];
  const walk = (x, y, where) => {
    if (out.length >= limit) return;
    if (typeof x !== typeof y || Array.isArray(x) !== Array.isArray(y) || (x === null) !== (y === null)) {
      out.push(`${where}: ${JSON.stringify(x)} / ${JSON.stringify(y)}`);
    } else if (x && typeof x === 'object') {
      for (const k of new Set([...Object.keys(x), ...Object.keys(y)])) {
        // Objects by name and id rather than by place in the list.
        const item = x[k];
        const label = Array.isArray(x) && item && item.name !== undefined ? `${item.name}#${item.id}` : k;
        walk(x[k], y[k], `${where}/${label}`);
      }
    } else if (x !== y) {
      out.push(`${where}: ${JSON.stringify(x)} / ${JSON.stringify(y)}`);
    }
  };
  walk(a, b, '');
  return out;
}

test(`level 1 under the autoplay: the same state hash natively and under Node.js for ${FRAMES} frames`,
     { timeout: 240000 }, () => {
  for (const file of [NATIVE, WASM_PROGRAM])
    assert.ok(fs.existsSync(file), `${file} is missing: build it with bash tests/web/run.sh`);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'trinchera-hash-'));
  try {
    const native = run(NATIVE, [], path.join(dir, 'native.jsonl'));
    const wasm = run(process.execPath, [WASM_PROGRAM], path.join(dir, 'wasm.jsonl'));
    assert.equal(native.length, FRAMES);
    assert.equal(wasm.length, FRAMES);
    // The run must get into the level and stay there a while, or it shows little.
    const levelFrames = native.filter((line) => line.scene === LEVEL_SCENE).length;
    assert.ok(levelFrames > FRAMES / 2, `only ${levelFrames} of ${FRAMES} frames were played in level 1`);
    for (let i = 0; i < FRAMES; ++i) {
      if (native[i].hash !== wasm[i].hash) {
        assert.fail(`the state hash differs first in frame ${native[i].frame} (scene ${native[i].scene}), ` +
                    `native / WebAssembly:\n  ${differences(native[i], wasm[i]).join('\n  ')}`);
      }
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
