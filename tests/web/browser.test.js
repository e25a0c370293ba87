'use strict';
// The web build in headless Chromium on a phone-sized touch screen: the start screen, the
// sound starting on the first touch and the mute button, the privacy page, "Salir", two taps
// on "Jugar", the thumbstick and the fire button held by two fingers at once, the soldier's log
// line every frame, a hidden page, a lost WebGL context and an upright phone, whose landscape
// hint keeps touches from the game.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');

const { PHONE } = require('./chromium');
const { decodePng, pictureStats } = require('./png');
const { ROOT, OUT, sleep, readState, waitForState, firstFrame, openPhonePage } = require('./phone_page');

const SOLDIER_LINE = /^maquina1(True|False)maquina2(True|False)$/;
const PRIVACY_URL = JSON.parse(fs.readFileSync(path.join(ROOT, 'assets', 'settings', 'game.json'), 'utf8')).privacy_url;

const centre = (rect) => ({ x: rect.x + rect.width / 2, y: rect.y + rect.height / 2 });

function guiButton(state, caption) {
  const b = state.buttons.find((x) => x.caption === caption);
  assert.ok(b, `no "${caption}" button on screen; buttons: ${state.buttons.map((x) => x.caption).join(', ')}`);
  return centre(b.rect);
}

function control(state, name) {
  const c = state.controls.find((x) => x.name === name);
  assert.ok(c, `no control "${name}"; controls: ${state.controls.map((x) => x.name).join(', ')}`);
  return c;
}

// Touches through the DevTools protocol: each event lists every finger still down.
async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
}
async function tap(cdp, point, id) {
  await touch(cdp, 'touchStart', [{ x: point.x, y: point.y, id }]);
  await touch(cdp, 'touchEnd', []);
}

async function screenshotStats(page, name) {
  const png = await page.screenshot({ path: path.join(OUT, name) });
  return pictureStats(decodePng(png));
}

// The page believes it is hidden or shown again, as when the player switches apps.
async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

test('Trinchera plays on a phone in headless Chromium', { timeout: 300000 }, async (t) => {
  const { server, context, page, cdp, consoleLines, pageErrors, step } = await openPhonePage(t);
  const metrics = {};

  await step('the page loads and draws its first frame at the phone\'s pixel density', async () => {
    await page.goto(`${server.url}/index.html`);
    await firstFrame(page, 30000);
    metrics.first_frame_ms = await page.evaluate(() => window.trincheraFirstFrameMs);
    metrics.load_event_ms = await page.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd);
    metrics.runtime_ready_ms = await page.evaluate(() => window.trincheraRuntimeMs);
    const s = await readState(page);
    assert.equal(s.scene, 0);
    assert.equal(s.stopped, false);
    // 3 device pixels per CSS pixel, capped at 2 for the framebuffer.
    assert.equal(s.screen.pixel_ratio, 2);
    assert.equal(s.screen.width, PHONE.viewport.width * 2);
    assert.equal(s.screen.height, PHONE.viewport.height * 2);
    const canvas = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return { width: c.width, height: c.height, touchAction: getComputedStyle(c).touchAction };
    });
    assert.deepEqual(canvas, { width: s.screen.width, height: s.screen.height, touchAction: 'none' });
    for (const caption of ['Jugar', 'Privacy Policy', 'Salir']) guiButton(s, caption);
    assert.ok(consoleLines.some((l) => l.startsWith('trinchera: first frame')), 'the page says when the first frame was drawn');
  });

  await step('the sound starts with the first touch, and the mute button is remembered by the page', async () => {
    const audioState = () => page.evaluate(() => (typeof AL === 'object' && AL.currentCtx ? AL.currentCtx.audioCtx.state : 'none'));
    // The sound is made just after the first picture.
    const s = await waitForState(page, 'the page\'s sound', (x) => x.sound.device);
    assert.notEqual(await audioState(), 'none');
    // A touch on an empty part of the start screen: the browser lets the page's audio start.
    await tap(cdp, { x: PHONE.viewport.width * 0.6, y: PHONE.viewport.height * 0.9 }, 30);
    await tap(cdp, centre(s.sound.button), 31);
    await waitForState(page, 'the game muted', (x) => x.sound.muted);
    assert.equal(JSON.parse(await page.evaluate(() => localStorage.getItem('trinchera.prefs')))['audio.muted'], true);
    await tap(cdp, centre(s.sound.button), 32);
    await waitForState(page, 'the sound back on', (x) => !x.sound.muted);
    assert.equal((await readState(page)).scene, 0, 'the mute button is no menu button');
  });

  await step('"Privacy Policy" opens the privacy page in a new tab without a handle back', async () => {
    // The browser reaches no network: the test answers for the privacy page's host.
    await context.route(`${new URL(PRIVACY_URL).origin}/**`, (route) =>
      route.fulfill({ status: 200, contentType: 'text/html', body: '<title>privacy</title><p>privacy</p>' }));
    const s = await readState(page);
    const opened = context.waitForEvent('page', { timeout: 10000 });
    await tap(cdp, guiButton(s, 'Privacy Policy'), 1);
    const tab = await opened;
    await tab.waitForLoadState();
    assert.equal(tab.url(), PRIVACY_URL);
    assert.equal(await tab.evaluate(() => window.opener), null);
    await tab.close();
    await page.bringToFront();
    assert.equal((await readState(page)).scene, 0);
  });

  await step('"Salir" starts the game afresh at the start screen instead of quitting', async () => {
    const before = await readState(page);
    assert.equal(before.games, 1);
    await tap(cdp, guiButton(before, 'Salir'), 2);
    const after = await waitForState(page, 'a new game', (s) => s.games === 2);
    assert.equal(after.scene, 0);
    assert.equal(after.stopped, false);
    assert.ok(consoleLines.some((l) => l === 'trinchera: the game asked to quit; starting again at the start screen'));
  });

  await step('two taps on "Jugar" open level 1', async () => {
    const start = await waitForState(page, 'the start menu', (s) => s.scene === 0 && s.buttons.some((b) => b.caption === 'Jugar'));
    await tap(cdp, guiButton(start, 'Jugar'), 3);
    const levels = await waitForState(page, 'the level menu', (s) => s.scene === 1 && s.buttons.some((b) => b.caption === 'Jugar'));
    await tap(cdp, guiButton(levels, 'Jugar'), 4);
    await waitForState(page, 'level 1 with its soldier', (s) => s.scene === 2 && s.object !== null, { objectName: 'Soldado' });
  });

  await step('the thumbstick and the fire button, held at once, move the soldier and fire', async () => {
    const s = await waitForState(page, 'the level\'s controls', (x) => x.controls.some((c) => c.name === 'ButtonB' && !c.hidden),
                                 { objectName: 'Soldado' });
    const x0 = s.object.position[0];
    const stick = control(s, 'LeftThumbStick');
    const fire = control(s, 'ButtonB');
    const c = centre(stick.rect);
    const f = centre(fire.rect);
    const right = { x: c.x + 0.9 * (stick.rect.width / 2), y: c.y };
    await touch(cdp, 'touchStart', [{ id: 10, ...c }]);
    await touch(cdp, 'touchStart', [{ id: 10, ...c }, { id: 11, ...f }]);
    await touch(cdp, 'touchMove', [{ id: 10, ...right }, { id: 11, ...f }]);
    const held = await waitForState(page, 'the stick pushed right and the fire button held together', (x) => {
      const st = x.controls.find((k) => k.name === 'LeftThumbStick');
      const fb = x.controls.find((k) => k.name === 'ButtonB');
      return st.touched && st.magnitude > 0.5 && st.direction[0] > 0.9 && fb.touched;
    });
    assert.ok(held.scene === 2);
    await waitForState(page, 'a shot of the soldier\'s', (x) => x.count > 0, { objectName: 'LightningBall(Clone)' });
    // Only a few steps: level 1's first pit lies a dozen units ahead, and later steps need him alive.
    const moved = await waitForState(page, 'the soldier walking right', (x) => x.object.position[0] > x0 + 2,
                                     { objectName: 'Soldado' });
    const stats = await screenshotStats(page, 'level1-playing.png');
    await touch(cdp, 'touchEnd', []);
    assert.ok(moved.object.position[0] > x0 + 2, `the soldier went from x ${x0} to ${moved.object.position[0]}`);
    assert.ok(stats.colours >= 16 && stats.topShare < 0.9, `the picture is blank: ${JSON.stringify(stats)}`);
    await waitForState(page, 'the controls at rest again', (x) =>
      x.controls.every((k) => !k.touched) && control(x, 'LeftThumbStick').magnitude === 0);
  });

  await step('a hidden page pauses, the soldier logged every frame, and held controls are let go', async () => {
    const s = await readState(page);
    const stick = control(s, 'LeftThumbStick');
    await touch(cdp, 'touchStart', [{ id: 20, x: centre(stick.rect).x + stick.rect.width * 0.4, y: centre(stick.rect).y }]);
    await waitForState(page, 'the stick held', (x) => control(x, 'LeftThumbStick').touched);
    await setHidden(page, true);
    const paused = await waitForState(page, 'the pause', (x) => x.paused);
    await sleep(600);
    const still = await readState(page);
    assert.equal(still.frame, paused.frame, 'no logic frame runs while the page is hidden');
    assert.equal(await page.evaluate(() => AL.currentCtx.audioCtx.state), 'suspended', 'no sound while hidden');
    assert.ok(consoleLines.includes('trinchera: paused while the page is hidden'));
    // Every frame of the level so far wrote one line, and the console has each of them.
    const soldierLines = consoleLines.filter((l) => SOLDIER_LINE.test(l)).length;
    assert.equal(soldierLines, still.scene_frames, 'one soldier line a frame');
    assert.ok(soldierLines > 60);

    await setHidden(page, false);
    // Back on the page the level waits under its pause overlay until "Continuar".
    const overlay = await waitForState(page, 'the pause overlay', (x) => !x.paused && x.pause.paused);
    await sleep(300);
    assert.equal((await readState(page)).frame, still.frame, 'nothing resumes before "Continuar"');
    // The thumb lifts while paused (the game never hears of it), then a tap on "Continuar".
    await touch(cdp, 'touchEnd', []);
    await tap(cdp, centre(overlay.pause.overlay.find((b) => b.caption === 'Continuar').rect), 21);
    const resumed = await waitForState(page, 'frames again', (x) => !x.paused && x.frame > still.frame + 5);
    await page.waitForFunction(() => AL.currentCtx.audioCtx.state === 'running', null, { timeout: 10000 });
    // The stick is at rest: hiding let go of it.
    const st = control(resumed, 'LeftThumbStick');
    assert.equal(st.touched, false);
    assert.equal(st.magnitude, 0);
  });

  await step('the picture comes back after the WebGL context is lost', async () => {
    await page.evaluate(() => {
      window.trincheraLoseContext = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
      window.trincheraLoseContext.loseContext();
    });
    const lost = await waitForState(page, 'the lost context', (x) => x.context_lost);
    await page.evaluate(() => window.trincheraLoseContext.restoreContext());
    await waitForState(page, 'drawing again', (x) => !x.context_lost && x.rendered > lost.rendered + 10);
    assert.ok(consoleLines.some((l) => l.includes('the WebGL context is back')));
    const stats = await screenshotStats(page, 'level1-after-context-loss.png');
    assert.ok(stats.colours >= 16 && stats.topShare < 0.9, `the picture is blank: ${JSON.stringify(stats)}`);
    assert.equal((await readState(page)).stopped, false);
  });

  await step('an upright phone shows the landscape hint; the screen follows the window', async () => {
    const hint = () => page.evaluate(() => getComputedStyle(document.getElementById('rotate')).display);
    assert.equal(await hint(), 'none');
    // The soldier stood in level 1 through the steps above; on a slow machine the enemies may
    // win meanwhile (back to the menus): then the level is started again through the menus'
    // "Jugar", and the phone turned once more, for the fingers below.
    let upright = null;
    for (let attempt = 0; attempt < 3; ++attempt) {
      for (let now = await readState(page); now.scene !== 2; now = await readState(page)) {
        const menu = await waitForState(page, 'a menu with "Jugar"', (x) => x.scene === 2 || x.buttons.some((b) => b.caption === 'Jugar'));
        if (menu.scene === 2) break;
        await tap(cdp, guiButton(menu, 'Jugar'), 40 + attempt);
        await waitForState(page, 'the next scene', (x) => x.scene !== menu.scene);
      }
      await waitForState(page, 'level 1\'s controls', (x) => x.controls.some((c) => c.name === 'ButtonB'));
      await page.setViewportSize({ width: PHONE.viewport.height, height: PHONE.viewport.width });
      await waitForState(page, 'the upright screen', (x) => x.screen.width === PHONE.viewport.height * 2);
      upright = await readState(page);
      if (upright.controls.some((c) => c.name === 'LeftThumbStick')) break;
      await page.setViewportSize(PHONE.viewport);
      await waitForState(page, 'the landscape screen', (x) => x.screen.width === PHONE.viewport.width * 2);
    }
    assert.equal(await hint(), 'flex');
    await page.screenshot({ path: path.join(OUT, 'upright.png') });
    // While the hint shows, fingers on the stick and the fire button reach nothing in the game.
    const fingers = [{ id: 30, ...centre(control(upright, 'LeftThumbStick').rect) },
                     { id: 31, ...centre(control(upright, 'ButtonB').rect) }];
    await touch(cdp, 'touchStart', fingers);
    await touch(cdp, 'touchMove', [{ ...fingers[0], x: fingers[0].x + 30 }, fingers[1]]);
    const pressed = await waitForState(page, 'frames with the fingers down', (x) => x.frame > upright.frame + 10);
    await touch(cdp, 'touchEnd', []);
    assert.deepEqual(pressed.controls.filter((k) => k.touched).map((k) => k.name), [],
                     'no control is touched through the hint');
    const scroll = await page.evaluate(() => ({
      overflow: getComputedStyle(document.body).overflow,
      scrolls: document.documentElement.scrollHeight > innerHeight || document.documentElement.scrollWidth > innerWidth,
    }));
    assert.deepEqual(scroll, { overflow: 'hidden', scrolls: false });
    await page.setViewportSize(PHONE.viewport);
    await waitForState(page, 'the landscape screen', (x) => x.screen.width === PHONE.viewport.width * 2);
    assert.equal(await hint(), 'none');
  });

  // Checked last: the level plays on meanwhile, and the steps above need the soldier alive.
  await step('the sound runs again since the page was shown', async () => {
    await page.waitForFunction(() => AL.currentCtx.audioCtx.state === 'running', null, { timeout: 10000 });
  });

  // Last of the playing steps: at full speed three seconds of standing still may end the level,
  // and no later step needs it.
  await step('one logic step per animation frame while the display runs at 60 Hz; jitter reported', async () => {
    // A small window, so that the software renderer of a loaded test machine keeps up with
    // the display: what is measured here is the stepping, not the drawing.
    const SMALL = { width: 320, height: 180 };
    await page.setViewportSize(SMALL);
    await waitForState(page, 'the small screen', (x) => x.screen.width === SMALL.width * 2);
    // The page's own animation frames, each called right after the game's in the same frame
    // (the game asked first): the frame's timestamp and the logic frames run so far.
    const before = await readState(page);
    const samples = await page.evaluate((ms) => new Promise((resolve) => {
      const out = [];
      let until = null;
      const tick = (now) => {
        out.push([now, window.trinchera.state('').frames]);
        until = until === null ? now + ms : until;
        if (now < until) requestAnimationFrame(tick);
        else resolve(out);
      };
      requestAnimationFrame(tick);
    }), 3000);
    const after = await readState(page);
    await page.setViewportSize(PHONE.viewport);
    await waitForState(page, 'the phone\'s screen again', (x) => x.screen.width === PHONE.viewport.width * 2);
    const FRAME_MS = 1000 / 60;
    const frames = samples.slice(1).map(([now, logic], i) => ({ ms: now - samples[i][0], steps: logic - samples[i][1] }));
    // Frames the display showed at 60 Hz (within 5%: the game snaps intervals within 8%).
    const at60 = frames.filter((f) => Math.abs(f.ms / FRAME_MS - 1) <= 0.05);
    const wrong = at60.filter((f) => f.steps !== 1);
    const sorted = frames.map((f) => f.ms).sort((a, b) => a - b);
    const mean = sorted.reduce((a, b) => a + b, 0) / sorted.length;
    const sd = Math.sqrt(sorted.reduce((a, b) => a + (b - mean) ** 2, 0) / sorted.length);
    const steps = frames.reduce((a, f) => a + f.steps, 0);
    const wall = samples[samples.length - 1][0] - samples[0][0];
    const byStepsBefore = before.frames_by_steps;
    metrics.pacing = {
      animation_frames: frames.length,
      interval_ms_median: sorted[Math.floor(sorted.length / 2)],
      interval_ms_stddev: sd,
      interval_ms_max: sorted[sorted.length - 1],
      frames_at_60hz: at60.length,
      frames_at_60hz_not_one_step: wrong.length,
      logic_steps: steps,
      logic_minus_wall_ms: steps * FRAME_MS - wall,
      frames_by_steps: after.frames_by_steps.map((n, i) => n - byStepsBefore[i]),
    };
    t.diagnostic(`pacing: ${JSON.stringify(metrics.pacing)}`);
    assert.ok(frames.length > 0, 'no animation frame ran in three seconds');
    assert.equal(wrong.length, 0, `of ${at60.length} frames at 60 Hz, ${wrong.length} ran other than one logic step: ` +
                 JSON.stringify(wrong.slice(0, 8)));
  });

  await step('the page raised no script error', async () => {
    assert.deepEqual(pageErrors, []);
    assert.equal((await readState(page)).stopped, false);
  });

  fs.writeFileSync(path.join(OUT, 'browser-metrics.json'), JSON.stringify(metrics, null, 2) + '\n');
  // Reported, not asserted: on a loaded machine the same page takes longer.
  t.diagnostic(`first frame ${Math.round(metrics.first_frame_ms)} ms after navigation start (goal 500 ms; ` +
               `WebAssembly ready at ${Math.round(metrics.runtime_ready_ms)} ms, load event ${Math.round(metrics.load_event_ms)} ms)`);
});
