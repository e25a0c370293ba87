'use strict';
// What the page did before its first frame, read from the marks the page and the game leave on
// the performance timeline ("trinchera:NAME"): each mark's time after navigation start, and
// the steps between them in the order they happen.
const STEPS = [
  ['shell', 'the page\'s script runs'],
  ['context:early', 'the page makes the WebGL context'],
  ['trinchera.js:in', 'trinchera.js in'],
  ['trinchera.data:in', 'trinchera.data in'],
  ['trinchera.wasm:in', 'trinchera.wasm in'],
  ['wasm:compiled', 'wasm compiled'],
  ['files', 'every file in'],
  ['instantiate', 'trinchera.js run: it asks for the wasm'],
  ['instantiated', 'wasm instantiated'],
  ['runtime', 'runtime ready (data file unpacked)'],
  ['main', 'main() (the component types)'],
  ['context', 'the game\'s WebGL context and screen'],
  ['renderer:font', 'font atlas'],
  ['renderer:shaders', 'shaders (asked for)'],
  ['renderer:meshes', 'meshes and buffers'],
  ['renderer:atlas', 'atlas texture'],
  ['engine', 'engine'],
  ['scene', 'start scene'],
  ['frame:begin', 'first animation frame'],
  ['frame:logic', 'first logic frame'],
  ['frame:drawn', 'first frame drawn (its GL calls made)'],
  ['frame:shown', 'first frame shown (the next animation frame begins)'],
];

// Resolves with {marks: {name: ms}, steps: [{name, what, at, took}]}: `at` after navigation
// start, `took` since the previous mark present (steps that overlap, such as the downloads and
// the compile, are told in the order they ended).
async function readStartup(page) {
  const marks = await page.evaluate(() => {
    const out = {};
    for (const m of performance.getEntriesByType('mark'))
      if (m.name.startsWith('trinchera:') && !(m.name.slice(10) in out)) out[m.name.slice(10)] = m.startTime;
    return out;
  });
  const present = STEPS.filter(([name]) => marks[name] !== undefined)
    .map(([name, what]) => ({ name, what, at: marks[name] }))
    .sort((a, b) => a.at - b.at);
  let previous = 0;
  const steps = present.map((s) => {
    const step = { ...s, took: s.at - previous };
    previous = s.at;
    return step;
  });
  return { marks, steps };
}

// On one line: "font atlas 123 (+45); shaders ...".
function formatSteps(steps) {
  return steps.map((s) => `${s.what} ${Math.round(s.at)} (+${Math.round(s.took)})`).join('; ');
}

module.exports = { STEPS, readStartup, formatSteps };
