// The page around the game: downloads the code and the data package with a loading bar that
// counts their real bytes, turns the address's query into the game's command line, and tells the
// player (and the browser tests) when the game has ended.
//
//   index.html               the game, saving in IndexedDB
//   index.html?scenario=URL  runs that scenario file (URL relative to the page) as --scenario does,
//                            its lines on the console
//   index.html?autoplay      the autopilot plays the whole campaign
//   index.html?replay=URL    plays that journal of a level run (URL relative to the page) back in
//                            the page, as --replay does; with &headless, as fast as it runs
// At the end the console gets "switchback exited with status N" and window.switchbackExitStatus
// is N.
'use strict';

(function () {
  // A 3x phone screen would cost nine times the pixels of a 1x one to fill; twice the CSS pixels
  // is sharp enough. SDL reads the ratio when it sizes the canvas.
  const kMaxPixelRatio = 2;
  const ratio = Object.getOwnPropertyDescriptor(window, 'devicePixelRatio') ||
                Object.getOwnPropertyDescriptor(Window.prototype, 'devicePixelRatio');
  if (ratio && ratio.get && ratio.configurable !== false) {
    Object.defineProperty(window, 'devicePixelRatio', {
      configurable: true,
      get() { return Math.min(kMaxPixelRatio, ratio.get.call(window)); },
    });
  }

  // SDL cancels every touch event it handles; the browser sends some that cannot be cancelled
  // (a touch that lands while a level loads) and reports each such attempt as a console error.
  // Cancelling those does nothing anyway, so it is not attempted.
  const cancel = Event.prototype.preventDefault;
  Event.prototype.preventDefault = function () {
    if (this.cancelable) cancel.call(this);
  };

  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const fill = document.getElementById('fill');
  const progress = document.getElementById('progress');
  const ended = document.getElementById('ended');
  const query = new URLSearchParams(location.search);

  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  document.getElementById('again').addEventListener('click', () => location.reload());

  // The first tap asks for the whole screen and, where the browser allows, landscape. (A finger's
  // pointerup counts as the player's gesture in browsers; its pointerdown does not.)
  function onFirstTouch(e) {
    if (e.pointerType !== 'touch') return;
    canvas.removeEventListener('pointerup', onFirstTouch);
    const root = document.documentElement;
    if (!document.fullscreenElement && root.requestFullscreen) {
      root.requestFullscreen({ navigationUI: 'hide' })
        .then(() => screen.orientation && screen.orientation.lock &&
                    screen.orientation.lock('landscape'))
        .catch(() => {});
    }
  }
  canvas.addEventListener('pointerup', onFirstTouch);

  // Sound starts at the player's first gesture (the browsers' autoplay rule). SDL listens for
  // touchstart, which browsers do not count as one: a finger's lift, a click or a key does.
  function startSound() {
    const sdl = window.Module && Module.SDL2;
    const context = sdl && sdl.audioContext;
    if (!context) return;
    if (context.state === 'suspended') context.resume().catch(() => {});
    if (context.state === 'running') {
      for (const kind of ['pointerup', 'keydown']) document.removeEventListener(kind, startSound, true);
    }
  }
  for (const kind of ['pointerup', 'keydown']) document.addEventListener(kind, startSound, true);

  let finished = false;
  function finish(status) {
    if (finished) return;
    finished = true;
    const tell = () => {
      console.log('switchback exited with status ' + status);
      window.switchbackExitStatus = status;
      loading.classList.add('hidden');
      ended.classList.remove('hidden');
    };
    // The last commit reaches IndexedDB before the page says it is over.
    if (window.Module && Module.switchbackSavesWritten) Module.switchbackSavesWritten(tell);
    else tell();
  }

  function fail(why) {
    progress.textContent = why;
    console.error('switchback: ' + why);
    finish(1);
  }

  // The body of `url`, counting its bytes into the bar as they come.
  async function download(url, counted) {
    const answer = await fetch(url);
    if (!answer.ok) throw new Error(url + ': HTTP ' + answer.status);
    const reader = answer.body.getReader();
    const parts = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      size += value.length;
      counted(value.length);
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const p of parts) {
      bytes.set(p, at);
      at += p.length;
    }
    return bytes.buffer;
  }

  // The file the query names (`what`: scenario or replay), fetched, with its path relative to the
  // page, which it keeps in the game's file system so that its lines read as on the desktop; and
  // the step that puts it there before the game starts.
  async function fileOfQuery(what) {
    const url = new URL(query.get(what), location.href);
    const answer = await fetch(url);
    if (!answer.ok) throw new Error(what + ' ' + url.href + ': HTTP ' + answer.status);
    const contents = what === 'scenario' ? await answer.text()
                                         : new Uint8Array(await answer.arrayBuffer());
    const base = new URL('.', location.href).pathname;
    const path = decodeURIComponent(
      url.pathname.startsWith(base) ? url.pathname.slice(base.length) : url.pathname.slice(1));
    const place = () => {
      const dir = path.includes('/') ? path.slice(0, path.lastIndexOf('/')) : '';
      if (dir) FS.mkdirTree('/' + dir);
      FS.writeFile('/' + path, contents);
    };
    return { path, place };
  }

  // What the query asks for, as the game's command line, and the files it needs first.
  async function commandLine() {
    const remoteConfig = new URL('remote.json', location.href).href;
    if (query.has('scenario')) {
      const { path, place } = await fileOfQuery('scenario');
      return { args: ['--scenario', path, '--remote-config', remoteConfig], before: [place] };
    }
    if (query.has('replay')) {
      const { path, place } = await fileOfQuery('replay');
      const args = ['--replay', path, '--remote-config', remoteConfig];
      if (query.has('headless')) args.push('--headless');
      return { args, before: [place] };
    }
    if (query.has('autoplay')) return { args: ['--autoplay', '--remote-config', remoteConfig], before: [] };
    return { args: ['--save-dir', '/saves', '--remote-config', remoteConfig], before: [] };
  }

  async function start() {
    const info = await (await fetch('files.json', { cache: 'no-cache' })).json();
    const total = info.sizes['switchback.wasm'] + info.sizes['switchback.data'];
    let received = 0;
    const counted = (n) => {
      received += n;
      const share = Math.min(1, received / total);
      fill.style.width = (share * 100).toFixed(1) + '%';
      progress.textContent = 'Loading… ' + Math.floor(share * 100) + '%';
    };
    const run = await commandLine();
    const [wasm, data] = await Promise.all(
      [download('switchback.wasm', counted), download('switchback.data', counted)]);
    progress.textContent = 'Starting…';

    window.Module = {
      arguments: run.args,
      canvas,
      preRun: run.before,
      // Engine log lines and the scenario runner's lines go to the console as they are.
      print: (line) => console.log(line),
      printErr: (line) => console.log(line),
      getPreloadedPackage: () => data,
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(wasm, imports).then((r) => receive(r.instance), (e) => fail(String(e)));
        return {};
      },
      onRuntimeInitialized() {
        loading.classList.add('hidden');
        canvas.focus();
      },
      onExit: finish,
      onAbort(what) {
        console.error('switchback stopped: ' + what);
        finish(134);
      },
    };
    const script = document.createElement('script');
    script.src = 'switchback.js';
    script.onerror = () => fail('switchback.js could not be loaded');
    document.body.appendChild(script);
  }

  // After the first visit the files come from the service worker's cache, so the game starts
  // offline. A new build's worker takes over at once; the page then reloads onto the new files.
  if ('serviceWorker' in navigator && location.protocol.startsWith('http')) {
    const hadWorker = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (hadWorker && !finished) location.reload();
    });
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }

  start().catch((e) => fail(e.message || String(e)));
})();
