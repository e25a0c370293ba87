'use strict';
// The page as a phone's player expects it, in headless Chromium: it loads on a slow line
// showing its bytes, installs (manifest, icons, favicon, service worker), plays again with
// the network gone, answers to the keyboard in the menus, pauses a level when the window
// loses the focus, and asks for full screen on the first tap.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');

const { SITE, OUT, sleep, readState, waitForState, firstFrame, openPhonePage } = require('./phone_page');

// The page's own record of what it showed and asked for, from before its first script runs.
function watchPage() {
  window.trincheraStatusTexts = [];
  window.trincheraFullscreenRequests = 0;
  const request = Element.prototype.requestFullscreen;
  Element.prototype.requestFullscreen = function (...args) {
    window.trincheraFullscreenRequests += 1;
    return request ? request.apply(this, args) : Promise.reject(new Error('no full screen here'));
  };
  document.addEventListener('DOMContentLoaded', () => {
    const text = document.getElementById('status-text');
    new MutationObserver(() => window.trincheraStatusTexts.push(text.textContent)).observe(text, { childList: true, characterData: true, subtree: true });
  });
}

test('the page installs, plays offline and answers to the keyboard', { timeout: 300000 }, async (t) => {
  const { server, context, page, cdp, pageErrors, step } = await openPhonePage(t, { initScript: watchPage });

  await step('on a slow line the page shows its bytes coming in, with a turning spinner', async () => {
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 40, downloadThroughput: 1.5e6, uploadThroughput: 1e5 });
    await page.goto(`${server.url}/index.html`);
    assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('#status .spinner')).animationName), 'spin');
    await firstFrame(page);
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    const seen = await page.evaluate(() => ({ texts: window.trincheraStatusTexts, bytes: window.trincheraLoadedBytes }));
    const sizes = ['trinchera.wasm', 'trinchera.data', 'trinchera.js'].reduce((n, f) => n + fs.statSync(path.join(SITE, f)).size, 0);
    assert.equal(seen.bytes, sizes, 'the three files, counted byte for byte');
    const progress = seen.texts.filter((x) => /^Cargando… \d+,\d de \d+,\d MB \(\d+ %\)$/.test(x));
    assert.ok(progress.length >= 3, `the progress moved on: ${JSON.stringify(seen.texts.slice(0, 8))}`);
    assert.ok(progress.at(-1).endsWith('(100 %)'), progress.at(-1));
    const timing = await page.evaluate(() => ({ files: window.trincheraFilesInMs, frame: window.trincheraFirstFrameMs }));
    t.diagnostic(`first frame ${Math.round(timing.frame - timing.files)} ms after the last byte`);
  });

  await step('the manifest, its icons and the favicon are there for installing', async () => {
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const r = await fetch(link.href);
      return { type: r.headers.get('Content-Type'), body: await r.json() };
    });
    assert.match(manifest.type, /manifest\+json/);
    assert.equal(manifest.body.name, 'Trinchera');
    assert.equal(manifest.body.display, 'fullscreen');
    assert.equal(manifest.body.orientation, 'landscape');
    assert.match(manifest.body.theme_color, /^#[0-9a-f]{6}$/);
    for (const size of ['192x192', '512x512']) {
      const icon = manifest.body.icons.find((i) => i.sizes === size);
      assert.ok(icon, `an icon of ${size}`);
      // A PNG's header says its size: the icon is what it claims to be.
      const header = await page.evaluate(async (src) => Array.from(new Uint8Array(await (await fetch(src)).arrayBuffer()).slice(16, 24)), icon.src);
      const width = (header[0] << 24) | (header[1] << 16) | (header[2] << 8) | header[3];
      assert.equal(`${width}x${width}`, size);
    }
    const favicons = await page.evaluate(() => Promise.all(
      Array.from(document.querySelectorAll('link[rel="icon"]')).map(async (l) => (await fetch(l.href)).status)));
    assert.ok(favicons.length >= 1);
    assert.deepEqual(favicons, favicons.map(() => 200));
  });

  await step('the service worker keeps every file of the site in a cache named by the build', async () => {
    const cached = await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      const names = await caches.keys();
      const keys = names.length === 1 ? (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname) : [];
      return { names, keys, controlled: Boolean(navigator.serviceWorker.controller) };
    });
    assert.equal(cached.names.length, 1, JSON.stringify(cached.names));
    assert.match(cached.names[0], /^trinchera-[0-9a-f]{16}$/);
    for (const f of ['index.html', 'trinchera.js', 'trinchera.wasm', 'trinchera.data', 'icon-192.png'])
      assert.ok(cached.keys.includes('/' + f), `${f} is cached: ${cached.keys.join(' ')}`);
  });

  await step('with the network gone the page reloads and plays, by the keyboard alone', async () => {
    await context.setOffline(true);
    await page.reload();
    await firstFrame(page);
    assert.equal((await readState(page)).scene, 0);
    // Tab shows the focus on the first button; Enter presses it, as a tap would.
    await page.keyboard.press('Tab');
    const focused = await waitForState(page, 'the focus on the first button', (x) => x.pause.focus !== '');
    assert.equal(focused.pause.focus, focused.buttons[0].caption);
    await page.keyboard.press('Enter');
    await waitForState(page, 'the level menu', (x) => x.scene === 1 && x.buttons.length > 0);
    // The arrows walk the buttons in the order they are drawn, round and round, to "Jugar".
    const seen = [];
    for (let i = 0; i < 12 && !seen.includes('Jugar'); ++i) {
      await page.keyboard.press(i % 2 ? 'ArrowDown' : 'ArrowRight');
      const s = await waitForState(page, 'the focus to move', (x) => x.pause.focus !== '' && x.pause.focus !== seen.at(-1));
      seen.push(s.pause.focus);
    }
    assert.ok(seen.includes('Jugar'), `the focus went ${seen.join(' → ')}`);
    await page.keyboard.press('Enter');
    await waitForState(page, 'a level', (x) => x.scene >= 2 && x.controls.length > 0);
    await context.setOffline(false);
  });

  await step('the window losing the focus brings up the pause overlay, and Escape resumes', async () => {
    const playing = await waitForState(page, 'the level running', (x) => x.pause.button !== undefined && x.scene_frames > 30);
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    const paused = await waitForState(page, 'the pause overlay', (x) => x.pause.paused);
    assert.deepEqual(paused.pause.overlay.map((b) => b.caption), ['Continuar', 'Menú', 'Controles']);
    assert.ok(paused.pause.pauses > playing.pause.pauses);
    await sleep(500);
    const still = await readState(page);
    assert.equal(still.frame, paused.frame, 'no logic frame runs while paused');
    await page.screenshot({ path: path.join(OUT, 'paused.png') });
    await page.keyboard.press('Escape');
    await waitForState(page, 'frames again', (x) => !x.pause.paused && x.frame > still.frame + 5);
  });

  await step('the first tap asks for full screen', async () => {
    await page.reload();
    await firstFrame(page);
    assert.equal(await page.evaluate(() => window.trincheraFullscreenRequests), 0);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: 400, y: 50, id: 1 }] });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await page.waitForFunction(() => window.trincheraFullscreenRequests === 1, null, { timeout: 5000 });
  });

  const tapAt = async (rect, id) => {
    const p = { x: rect.x + rect.width / 2, y: rect.y + rect.height / 2, id };
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [p] });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  };

  await step('the left-handed layout chosen in "Controles" is remembered after a reload', async () => {
    const start = await waitForState(page, 'the start screen', (x) => x.scene === 0 && x.pause.settings_button);
    assert.equal(start.pause.layout.left_handed, false);
    await tapAt(start.pause.settings_button, 2);
    const open = await waitForState(page, 'the settings screen', (x) => x.pause.settings);
    await tapAt(open.pause.settings_buttons.find((b) => b.caption === 'Zurdo: no').rect, 3);
    const mirrored = await waitForState(page, 'the left hand', (x) => x.pause.layout.left_handed);
    await page.screenshot({ path: path.join(OUT, 'settings.png') });
    await tapAt(mirrored.pause.settings_buttons.find((b) => b.caption === 'Listo').rect, 4);
    await waitForState(page, 'the start screen again', (x) => !x.pause.settings);
    await page.reload();
    await firstFrame(page);
    assert.equal((await readState(page)).pause.layout.left_handed, true);
  });

  await step('keys pressed on the settings screen never reach the game underneath', async () => {
    const start = await waitForState(page, 'the start screen', (x) => x.scene === 0 && x.pause.settings_button);
    await tapAt(start.pause.settings_button, 5);
    const open = await waitForState(page, 'the settings screen', (x) => x.pause.settings);
    // Held down through the screen's closing: a digit of the level menu and the fire key.
    await page.keyboard.down('3');
    await page.keyboard.down('j');
    await tapAt(open.pause.settings_buttons.find((b) => b.caption === 'Listo').rect, 6);
    const closed = await waitForState(page, 'the start screen playing again', (x) => !x.pause.settings && x.frame > open.frame + 10);
    assert.deepEqual(closed.keys_held, [], 'the game holds no key pressed on the settings screen');
    await page.keyboard.up('3');
    await page.keyboard.up('j');
    // With the screen closed the same key does reach the game.
    await page.keyboard.down('3');
    await waitForState(page, 'the digit held', (x) => x.keys_held.includes('3'.charCodeAt(0)));
    await page.keyboard.up('3');
  });

  await step('the page raised no script error', async () => {
    assert.deepEqual(pageErrors, []);
  });
});
