'use strict';
// The page around the game: hands emscripten the canvas and the console, shows loading and
// error text, asks for full screen (and landscape) on the first tap, keeps the browser from
// zooming or opening menus, and gives tests a way to read the game's state.
(function () {
  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');

  function show(text, isError) {
    status.textContent = text;
    status.classList.toggle('error', Boolean(isError));
    status.hidden = false;
  }

  window.Module = {
    canvas: canvas,
    // The game log goes to the console, a line per call.
    print: (line) => console.log(line),
    printErr: (line) => console.error(line),
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m && Number(m[2]) > 0) show('Cargando… ' + Math.floor((100 * Number(m[1])) / Number(m[2])) + ' %');
    },
    onRuntimeInitialized: () => {
      window.trincheraRuntimeMs = performance.now();
      const read = Module.cwrap('trinchera_state', 'string', ['string']);
      // The game's state as JSON: frames, scene, buttons and controls in CSS pixels, and where
      // the named object stands.
      window.trinchera = { state: (objectName) => JSON.parse(read(objectName || '')) };
    },
    onFirstFrame: () => {
      window.trincheraFirstFrameMs = performance.now();
      status.hidden = true;
      console.log('trinchera: first frame ' + Math.round(window.trincheraFirstFrameMs) +
                  ' ms after the page began loading');
    },
    onGameError: (text) => show('Trinchera no puede seguir: ' + text, true),
    onAbort: (what) => show('Trinchera no puede seguir: ' + what, true),
  };

  if (typeof WebAssembly !== 'object') show('Este navegador no puede ejecutar Trinchera (sin WebAssembly).', true);

  // Full screen on the first tap, where the browser allows it; then landscape, where the
  // browser can lock it (full screen first, as most require).
  let asked = false;
  function goFullscreen() {
    if (asked) return;
    asked = true;
    const root = document.documentElement;
    const request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!request || document.fullscreenElement) return;
    try {
      const done = request.call(root, { navigationUI: 'hide' });
      if (done && typeof done.then === 'function') done.then(lockLandscape, () => {});
    } catch (e) {
      // Not allowed here (an iframe, an old browser): the game plays in the page.
    }
  }
  function lockLandscape() {
    if (screen.orientation && typeof screen.orientation.lock === 'function')
      screen.orientation.lock('landscape').catch(() => {});
  }
  canvas.addEventListener('touchend', goFullscreen, { passive: true });
  document.getElementById('rotate').addEventListener('touchend', goFullscreen, { passive: true });

  // No long-press menu, no pinch zoom (Safari's gesture events), no double-tap zoom.
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  document.addEventListener('gesturestart', (e) => e.preventDefault());
  document.addEventListener('dblclick', (e) => e.preventDefault());
})();
