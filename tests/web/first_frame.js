'use strict';
// Where the time before the first frame goes: loads a site RUNS times (5 by default) in a fresh
// headless Chromium with the browser tests' phone emulation, from a loopback server, and prints
// the median time of each start-up mark after navigation start and the median step between
// marks. Given several sites (two builds to compare), it takes them in turn, run by run, so a
// machine's changing load falls on each alike.
//   node tests/web/first_frame.js [RUNS [SITE...]]
// The site is $TRINCHERA_SITE, else build/web/site (bash scripts/web.sh build).
const fs = require('node:fs');
const path = require('node:path');

const { launchPhone } = require('./chromium');
const { startStaticServer } = require('./static_server');
const { STEPS, readStartup } = require('./startup');

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  if (s.length === 0) return NaN;
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

async function loadOnce(url) {
  const browser = await launchPhone();
  try {
    const page = browser.context.pages()[0] || (await browser.context.newPage());
    await page.goto(url);
    await page.waitForFunction(() => window.trincheraFirstFrameMs !== undefined, null, { timeout: 60000 });
    return await readStartup(page);
  } finally {
    await browser.close();
  }
}

async function main() {
  const runs = Number(process.argv[2] || 5);
  if (!Number.isInteger(runs) || runs < 1) throw new Error(`the number of runs must be a whole number above 0, not ${process.argv[2]}`);
  const sites = process.argv.length > 3 ? process.argv.slice(3)
    : [process.env.TRINCHERA_SITE || path.join(__dirname, '..', '..', 'build', 'web', 'site')];
  for (const site of sites)
    if (!fs.existsSync(path.join(site, 'index.html'))) throw new Error(`no site in ${site}: build it with bash scripts/web.sh build`);
  const servers = await Promise.all(sites.map((s) => startStaticServer(s)));
  const results = sites.map(() => []);
  try {
    for (let i = 0; i < runs; ++i) {
      for (let k = 0; k < sites.length; ++k) {
        const r = await loadOnce(`${servers[k].url}/index.html`);
        results[k].push(r);
        console.log(`run ${i + 1}, ${sites[k]}: first frame ${Math.round(r.marks['frame:drawn'])} ms`);
      }
    }
  } finally {
    await Promise.all(servers.map((s) => s.close()));
  }
  console.log(`\nmedians of ${runs} runs: the mark's time after navigation start (ms), and in brackets ` +
              'the step since the mark before it in the same run');
  sites.forEach((s, k) => console.log(`  [${k + 1}] ${s}`));
  for (const [name, what] of STEPS) {
    const cells = results.map((rs) => {
      const at = rs.map((r) => r.marks[name]).filter((x) => x !== undefined);
      if (at.length === 0) return null;
      const took = rs.map((r) => r.steps.find((s) => s.name === name)).filter(Boolean).map((s) => s.took);
      return `${String(Math.round(median(at))).padStart(6)} (${('+' + Math.round(median(took))).padStart(5)})`;
    });
    if (cells.every((c) => c === null)) continue;
    console.log(`${cells.map((c) => (c || '').padEnd(15)).join(' ')}  ${what}`);
  }
}

main().catch((e) => {
  console.error(`first_frame: ${e && e.message ? e.message : e}`);
  process.exit(1);
});
