'use strict';
// What every browser test of the game starts with: the built site served from the loopback
// address, headless Chromium as a phone, the page with its DevTools session, the page's
// console lines and script errors kept, and the game's state read and waited for.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');

const { launchPhone } = require('./chromium');
const { startStaticServer } = require('./static_server');

const ROOT = path.resolve(__dirname, '..', '..');
const SITE = process.env.TRINCHERA_SITE || path.join(ROOT, 'build', 'web', 'site');
const OUT = process.env.TRINCHERA_WEB_OUT || path.join(ROOT, 'build', 'web', 'test-output');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function readState(page, objectName) {
  return page.evaluate((name) => window.trinchera.state(name), objectName || '');
}

// Polls the game's state until `accept(state)` holds; fails naming `what` and the last state.
async function waitForState(page, what, accept, { objectName = '', timeout = 20000 } = {}) {
  const until = Date.now() + timeout;
  let last = null;
  for (;;) {
    last = await readState(page, objectName);
    if (accept(last)) return last;
    if (Date.now() > until) {
      const brief = { scene: last.scene, frame: last.frame, paused: last.paused, stopped: last.stopped,
                      buttons: last.buttons.map((b) => b.caption), object: last.object, pause: last.pause };
      throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(brief)}`);
    }
    await sleep(50);
  }
}

// The first frame drawn and the game's test hooks in place.
const firstFrame = (page, timeout = 60000) =>
  page.waitForFunction(() => window.trincheraFirstFrameMs !== undefined && window.trinchera, null, { timeout });

// Starts the server and the phone for the test `t` (both closed after it). `initScript` runs
// in the page before its own scripts. Returns the page, its DevTools session, what it logged
// and `step(name, fn)`: a sub-test that is skipped, not failed again, after an earlier one failed.
async function openPhonePage(t, { initScript } = {}) {
  assert.ok(fs.existsSync(path.join(SITE, 'index.html')), `no site in ${SITE}: build it with bash scripts/web.sh build`);
  fs.mkdirSync(OUT, { recursive: true });
  const server = await startStaticServer(SITE);
  const browser = await launchPhone();
  t.after(async () => {
    await browser.close();
    await server.close();
  });
  const { context } = browser;
  if (initScript) await context.addInitScript(initScript);
  const page = context.pages()[0] || (await context.newPage());
  const consoleLines = [];
  const pageErrors = [];
  page.on('console', (m) => consoleLines.push(m.text()));
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  const cdp = await context.newCDPSession(page);

  let failed = null;
  const step = (name, fn) =>
    t.test(name, { skip: failed ? `an earlier step failed: ${failed}` : false }, async () => {
      try {
        await fn();
      } catch (e) {
        failed = name;
        throw e;
      }
    });
  return { server, context, page, cdp, consoleLines, pageErrors, step };
}

module.exports = { ROOT, SITE, OUT, sleep, readState, waitForState, firstFrame, openPhonePage };
