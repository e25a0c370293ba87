'use strict';
// Starts the machine's own Chromium (Debian's package) through playwright-core, headless,
// in a fresh profile, emulating a phone held in landscape.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

// $CHROMIUM_PATH, else the first chromium on $PATH.
function findChromium() {
  const fromEnv = process.env.CHROMIUM_PATH;
  if (fromEnv) {
    if (!fs.existsSync(fromEnv)) throw new Error(`CHROMIUM_PATH names ${fromEnv}, which does not exist`);
    return fromEnv;
  }
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir || '.', name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch (e) {
        // not here
      }
    }
  }
  throw new Error('no chromium on PATH: install Debian\'s chromium (bash scripts/setup.sh) or set CHROMIUM_PATH');
}

const CHROMIUM_ARGS = [
  '--headless',
  // WebGL through the software rasteriser on a machine without a GPU.
  '--enable-unsafe-swiftshader',
  '--disable-gpu',
  // The browser reaches only the test's own server on the loopback address.
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// A phone in landscape: 844 x 390 CSS pixels at 3 device pixels each, touch, mobile layout.
const PHONE = {
  viewport: { width: 844, height: 390 },
  deviceScaleFactor: 3,
  isMobile: true,
  hasTouch: true,
  locale: 'es-ES',
};

// Resolves with {context, close()}; the profile folder is removed on close.
async function launchPhone() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'trinchera-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(),
    headless: true,
    args: CHROMIUM_ARGS,
    ...PHONE,
  });
  return {
    context,
    close: async () => {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

module.exports = { findChromium, launchPhone, CHROMIUM_ARGS, PHONE };
