'use strict';
// The page around the game: fetches the game's three files at once, showing the bytes as
// they come in, and starts the game the moment the last one is in (the wasm compiles while it
// downloads); hands emscripten the canvas and the console, shows loading and error text, asks
// for full screen (and landscape) on the first tap, keeps the browser from zooming or opening
// menus, keeps the site for offline play (service worker), and gives tests a way to read the
// game's state.
(function () {
  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  const statusText = document.getElementById('status-text');

  function show(text, isError) {
    statusText.textContent = text;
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

  // --- loading ---------------------------------------------------------------------------
  const loads = new Map();  // file -> {loaded, total (0: unknown)}
  const megabytes = (n) => (n / 1048576).toLocaleString('es-ES', { minimumFractionDigits: 1, maximumFractionDigits: 1 });
  function showProgress() {
    let loaded = 0, total = 0, known = true;
    for (const l of loads.values()) {
      loaded += l.loaded;
      total += l.total;
      known = known && l.total > 0;
    }
    window.trincheraLoadedBytes = loaded;
    show(known && total > 0
      ? `Cargando… ${megabytes(loaded)} de ${megabytes(total)} MB (${Math.min(100, Math.floor((100 * loaded) / total))} %)`
      : `Cargando… ${megabytes(loaded)} MB`);
  }

  // The body of `response`, counted as it arrives. A compressed response's length is not the
  // length of what it gives, so its total stays unknown.
  function counted(name, response) {
    if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
    const length = Number(response.headers.get('Content-Length'));
    const entry = { loaded: 0, total: response.headers.get('Content-Encoding') ? 0 : length > 0 ? length : 0 };
    loads.set(name, entry);
    if (!response.body) return response.arrayBuffer().then((b) => { entry.loaded = b.byteLength; showProgress(); return b; });
    const reader = response.body.getReader();
    const chunks = [];
    const pump = () => reader.read().then(({ done, value }) => {
      if (done) {
        const out = new Uint8Array(entry.loaded);
        let at = 0;
        for (const c of chunks) { out.set(c, at); at += c.length; }
        return out.buffer;
      }
      chunks.push(value);
      entry.loaded += value.length;
      showProgress();
      return pump();
    });
    return pump();
  }

  function load() {
    const get = (name) => fetch(name).then((r) => {
      if (!r.ok) throw new Error(`${name}: HTTP ${r.status}`);
      return r;
    });
    // The wasm compiles as it streams in; a copy of the stream counts its bytes.
    const wasm = get('trinchera.wasm').then((r) => {
      const [forCompile, forCount] = r.body ? r.body.tee() : [null, null];
      const counting = counted('trinchera.wasm', forCount ? new Response(forCount, { headers: r.headers }) : r.clone());
      const compiled = forCompile && WebAssembly.compileStreaming
        ? WebAssembly.compileStreaming(new Response(forCompile, { headers: { 'Content-Type': 'application/wasm' } }))
        : counting.then((bytes) => WebAssembly.compile(bytes));
      return Promise.all([compiled, counting]).then(([module]) => module);
    });
    const data = get('trinchera.data').then((r) => counted('trinchera.data', r));
    const script = get('trinchera.js').then((r) => counted('trinchera.js', r));
    Promise.all([wasm, data, script]).then(([module, dataBytes, scriptBytes]) => {
      show('Iniciando…');
      window.trincheraFilesInMs = performance.now();
      Module.getPreloadedPackage = () => dataBytes;
      Module.instantiateWasm = (imports, done) => {
        WebAssembly.instantiate(module, imports).then((instance) => done(instance, module),
          (e) => show('Trinchera no puede seguir: ' + e, true));
        return {};
      };
      Module.locateFile = (file) => new URL(file, document.baseURI).href;
      const tag = document.createElement('script');
      tag.src = URL.createObjectURL(new Blob([scriptBytes], { type: 'text/javascript' }));
      document.body.appendChild(tag);
    }).catch((e) => show('No se pudo cargar Trinchera: ' + (e && e.message ? e.message : e), true));
  }

  if (typeof WebAssembly !== 'object') show('Este navegador no puede ejecutar Trinchera (sin WebAssembly).', true);
  else load();

  // The site's own files are kept for offline play; a page opened from a file has no worker.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').then(
      (r) => { window.trincheraServiceWorker = r; },
      (e) => console.error('trinchera: no offline copy: ' + e));
  }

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
