// The page around the game: downloads the code, the menus' files and then the levels' (the
// played one first) with a loading bar that counts their real bytes, turns the address's query
// into the game's command line, keeps the game offline and up to date through the service
// worker, pauses a level when the phone is turned upright, and tells the player (and the browser
// tests) when the game has ended or cannot run in this browser.
//
//   index.html               the game, saving in IndexedDB
//   index.html?scenario=URL  runs that scenario file (URL relative to the page) as --scenario does,
//                            its lines on the console
//   index.html?autoplay      the autopilot plays the whole campaign
//   index.html?graphics=low  draws at that quality tier (low, medium, high), as the settings pick
//   index.html?replay=URL    plays that journal of a level run (URL relative to the page) back in
//                            the page, as --replay does; with &headless, as fast as it runs
// A scenario's or a replay's file comes from this page's own site only, at most kQueryFileBytes,
// within kQueryFileMs; it is kept in a scratch folder (never the save folder), and none of these
// runs reads or writes the player's save. A run that cannot start says why on the page.
// At the end the console gets "switchback exited with status N" and window.switchbackExitStatus
// is N.
'use strict';

(function () {
  const build = window.switchbackBuild;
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
  const unsupported = document.getElementById('unsupported');
  const query = new URLSearchParams(location.search);
  // The largest scenario or journal file the page reads (the native journal reader's bound), and
  // how long it waits for one.
  const kQueryFileBytes = 8 * 1024 * 1024;
  // The player's save, in the game's file system (web/pre.js keeps it in IndexedDB).
  const kSaveFolder = '/saves';
  const kQueryFileMs = 20000;
  const kScratch = '/tmp/query';

  // A touch the browser could not let SDL cancel is followed by the mouse events it makes from
  // it: that second press would land on whatever the touch opened (the next screen's button
  // where the last one was). Mouse events that a touch made never reach SDL; a real mouse does.
  const kTouchEchoMs = 1000;
  let lastTouch = -Infinity;
  const noteTouch = () => { lastTouch = performance.now(); };
  window.addEventListener('touchstart', noteTouch, { capture: true, passive: true });
  window.addEventListener('touchend', noteTouch, { capture: true, passive: true });
  function dropTouchEcho(e) {
    const fromTouch = e.sourceCapabilities ? e.sourceCapabilities.firesTouchEvents
                                           : performance.now() - lastTouch < kTouchEchoMs;
    if (fromTouch) e.stopImmediatePropagation();
  }
  for (const type of ['mousedown', 'mouseup', 'mousemove'])
    window.addEventListener(type, dropTouchEcho, true);

  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  document.getElementById('again').addEventListener('click', () => location.reload());
  for (const button of document.querySelectorAll('.notice button')) {
    button.addEventListener('click', () => button.parentElement.classList.add('hidden'));
  }
  // A notice over the top of the game (index.html's #notices); the game plays on under it.
  // It goes after kNoticeMs by itself, as the saves' notices do (pre.js).
  const kNoticeMs = 15000;
  function notice(id, text) {
    const box = document.getElementById(id);
    if (box.querySelector('span').textContent === text) return;  // said once
    box.querySelector('span').textContent = text;
    box.classList.remove('hidden');
    setTimeout(() => box.classList.add('hidden'), kNoticeMs);
  }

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
  // touchstart, which browsers do not count as one: a finger's lift, a click or a key does. The
  // audio context is made here, in the gesture, and handed to SDL (Module.SDL2.audioContext, which
  // SDL plays into when it finds one): the game opens its sound once it is there, so that making
  // a context, a good part of a frame on a phone, stays out of the page's start.
  let soundContext = null;
  function startSound() {
    if (!soundContext) {
      const Context = window.AudioContext || window.webkitAudioContext;
      try {
        soundContext = Context ? new Context() : null;
      } catch (e) {
        soundContext = null;
      }
      if (!soundContext) return;
    }
    handSoundToGame();
    const sdl = window.Module && Module.SDL2;
    const context = (sdl && sdl.audioContext) || soundContext;
    if (context.state === 'suspended') context.resume().catch(() => {});
    if (context.state === 'running') {
      for (const kind of ['pointerup', 'keydown']) document.removeEventListener(kind, startSound, true);
    }
  }
  // Also when the game's Module is made after the gesture (a tap while the page loads).
  function handSoundToGame() {
    if (!soundContext || !window.Module) return;
    if (!Module.SDL2) Module.SDL2 = {};
    if (!Module.SDL2.audioContext) Module.SDL2.audioContext = soundContext;
  }
  for (const kind of ['pointerup', 'keydown']) document.addEventListener(kind, startSound, true);

  let finished = false;
  let why = '';         // what the page or the game last said went wrong, shown when it ends
  let lastError = '';   // the game's last line on its error stream (a replay's reason to stop)
  function finish(status) {
    if (finished) return;
    finished = true;
    // A game that ends before it drew anything, where the browser cannot make a WebGL 2 context
    // (its graphics are switched off or refused), could not run here at all.
    const drewNothing = !window.Module || !Module.switchbackDrew;
    if (status !== 0 && drewNothing && !webGl2Works()) {
      sayUnsupported();
      console.log('switchback exited with status ' + status);
      window.switchbackExitStatus = status;
      return;
    }
    const tell = () => {
      console.log('switchback exited with status ' + status);
      window.switchbackExitStatus = status;
      loading.classList.add('hidden');
      const reason = why || (status !== 0 && query.has('replay') ? lastError : '');
      const line = document.getElementById('ended-why');
      line.textContent = reason;
      line.classList.toggle('hidden', !reason);
      ended.classList.remove('hidden');
    };
    // The last commit reaches IndexedDB before the page says it is over.
    if (window.Module && Module.switchbackSavesWritten) Module.switchbackSavesWritten(tell);
    else tell();
  }

  function fail(text) {
    progress.textContent = text;
    if (!why) why = text;
    console.error('switchback: ' + text);
    finish(1);
  }

  // --- What this browser can run ----------------------------------------------------------------

  // The game draws with WebGL 2 and its code uses WebAssembly's own exceptions. Both are asked
  // without making a context (that costs a phone a tenth of a second at every start); a browser
  // that has the API but cannot make the context fails at the game's start (see finish).
  function browserCanRun() {
    // A module whose one function holds a try / catch_all block.
    const tryCatch = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1, 0,
                                     10, 8, 1, 6, 0, 6, 64, 25, 11, 11]);
    return typeof WebGL2RenderingContext === 'function' && typeof WebAssembly === 'object' &&
           WebAssembly.validate(tryCatch);
  }

  function webGl2Works() {
    try {
      return !!document.createElement('canvas').getContext('webgl2');
    } catch (e) {
      return false;
    }
  }

  function sayUnsupported() {
    loading.classList.add('hidden');
    ended.classList.add('hidden');
    unsupported.classList.remove('hidden');
    console.error('switchback: this browser cannot run the game (it needs WebGL 2 and WebAssembly exceptions)');
  }

  // --- Downloads --------------------------------------------------------------------------------

  // --- The page's words --------------------------------------------------------------------------

  // The page's texts in the browser's language (picked as the game picks it: the code, then the
  // language alone), until the game says which language it shows (Module.switchbackLanguage).
  const words = {
    code: 'en',
    pick(wanted) {
      const codes = build.texts.languages;
      const loose = (tag) => tag.toLowerCase().replace('_', '-');
      for (const w of wanted.map(loose)) {
        const exact = codes.find((c) => loose(c) === w);
        if (exact) return exact;
        const same = codes.find((c) => loose(c).split('-')[0] === w.split('-')[0]);
        if (same) return same;
      }
      return codes[0];
    },
    say(key, args = {}) {
      const table = build.texts.tables[this.code] || {};
      const text = table[key] ?? build.texts.tables[build.texts.languages[0]][key] ?? key;
      return text.replace(/\{(\w+)\}/g, (whole, name) => (name in args ? String(args[name]) : whole));
    },
    use(code) {
      if (!build.texts.tables[code]) return;
      this.code = code;
      document.documentElement.lang = code;
      for (const e of document.querySelectorAll('[data-text]')) e.textContent = this.say(e.dataset.text);
      if (bar.total) bar.count(0);
    },
  };

  // The loading bar: bytes received of the bytes it waits for.
  const bar = {
    received: 0,
    total: 0,
    count(n) {
      this.received += n;
      const share = this.total ? Math.min(1, this.received / this.total) : 0;
      fill.style.width = (share * 100).toFixed(1) + '%';
      progress.textContent = words.say('page_loading_share', { share: Math.floor(share * 100) });
    },
    restart(total) {
      this.received = 0;
      this.total = total;
      this.count(0);
    },
    show(received, total) {
      this.received = 0;
      this.total = total;
      this.count(received);
    },
  };
  const counted = (n) => bar.count(n);

  // `fresh`: past every cache, the worker's and the browser's (sw.js answers such a request from
  // the network and keeps what it checked).
  async function fetched(url, fresh = false) {
    const answer = await fetch(url, fresh ? { cache: 'reload' } : {});
    if (!answer.ok) throw new Error(url + ': HTTP ' + answer.status);
    return answer;
  }

  // Reads a body to its end, counting its bytes into `counted` as they come.
  async function countBody(body, counted) {
    const reader = body.getReader();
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

  // The code, compiled as it arrives; a copy of the stream counts it. The browser's own answer is
  // compiled (not a copy), so that the browser may keep the compiled code for the next start.
  async function compileOnce(url, counted, fresh) {
    const answer = await fetched(url, fresh);
    if (!WebAssembly.compileStreaming) return WebAssembly.compile(await countBody(answer.body, counted));
    countBody(answer.clone().body, counted).catch(() => {});
    return WebAssembly.compileStreaming(answer);
  }

  // Code that does not compile (a copy cut short in a cache, or by the network) is fetched once
  // more from the server itself.
  async function compile(url, counted) {
    let got = 0;
    const count = (n) => { got += n; counted(n); };
    try {
      return await compileOnce(url, count, false);
    } catch (e) {
      console.log('switchback: ' + url + ' did not compile (' + e.message + '); fetching it again');
      counted(-got);
      return compileOnce(url, counted, true);
    }
  }

  // A file of the build of `size` bytes; one that comes shorter or longer (cut in a cache, or on
  // its way) is fetched once more from the server itself, and said to be damaged if it is again.
  async function download(url, counted, size) {
    let got = 0;
    const bytes = await countBody((await fetched(url)).body, (n) => { got += n; counted(n); });
    if (bytes.byteLength === size) return bytes;
    console.log(`switchback: ${url} came with ${bytes.byteLength} of its ${size} bytes; fetching it again`);
    counted(-got);
    const again = await countBody((await fetched(url, true)).body, counted);
    if (again.byteLength === size) return again;
    throw new Error(`A file of the game (${url}) came damaged from the site, ${again.byteLength} of ` +
                    `its ${size} bytes. Try again later.`);
  }

  // Writes the files of a pack (cmake/web_page.mjs) into the game's file system.
  function unpack(buffer) {
    const length = new DataView(buffer).getUint32(0, true);
    const list = JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, 4, length)));
    let at = 4 + length;
    for (const [path, size] of list) {
      FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
      FS.writeFile(path, new Uint8Array(buffer, at, size));
      at += size;
    }
  }

  // The level packs (one file each): fetched in the background once the menu is up, four at a
  // time in the build's order (on a slow link a pack's round trip costs more than its bytes),
  // or at once when a run needs them from the start. A scene that waits for some of them has
  // those fetched at once, ahead of the rest, and no other starts until they are in. Each is
  // tried again while the network is away.
  const levels = {
    packs: build.levels.map((l) => ({ ...l, received: 0, arrived: false, started: false, bytes: null })),
    kAtOnce: 4,
    running: 0,
    placing: false,  // the game's file system takes files (from its preRun on)
    urgent: [],      // the packs a waiting scene needs
    onBytes: null,   // counts every pack's bytes too (the start-up bar of a run that needs them all)
    allIn: null,
    allInResolve: null,
    // The packs holding these assets (paths under the assets folder); files that no level pack
    // holds are in the menus' pack.
    holding(assets) {
      return this.packs.filter((p) => assets.includes(p.asset));
    },
    // Every pack, fetched in the background; resolves once all are in.
    all() {
      if (!this.allIn) {
        this.allIn = new Promise((resolve) => { this.allInResolve = resolve; });
        this.pump();
      }
      return this.allIn;
    },
    // These packs now, whatever else is on its way.
    hurry(packs) {
      this.urgent = packs;
      for (const p of packs) this.fetch(p);
    },
    pump() {
      if (!this.allIn || this.urgent.some((p) => !p.arrived)) return;
      for (const p of this.packs) {
        if (this.running >= this.kAtOnce) break;
        this.fetch(p);
      }
    },
    fetch(p) {
      if (p.started) return;
      p.started = true;
      this.running++;
      this.attempt(p).then((bytes) => {
        this.running--;
        p.bytes = bytes;
        p.arrived = true;
        this.place();
        if (this.allInResolve && this.packs.every((q) => q.arrived)) this.allInResolve();
        this.pump();
      });
    },
    async attempt(p) {
      for (let wait = 1000; ; wait = Math.min(wait * 2, 10000)) {
        if (this.onBytes) this.onBytes(-p.received);
        p.received = 0;
        showWait();
        try {
          return await download(p.file, (n) => {
            p.received += n;
            if (this.onBytes) this.onBytes(n);
            showWait();
          }, p.size);
        } catch (e) {
          console.log('switchback: ' + p.asset + ' could not be downloaded (' + e.message + '); trying again');
          if (waitingFor) progress.textContent = words.say('page_waiting_network');
          await new Promise((resolve) => setTimeout(resolve, wait));
        }
      }
    },
    // Writes the packs that have come into the game's file system, once it takes files.
    place() {
      if (!this.placing) return;
      for (const p of this.packs) {
        if (!p.bytes) continue;
        unpack(p.bytes);
        p.bytes = null;
      }
    },
    startPlacing() {
      this.placing = true;
      this.place();
    },
  };
  const allArrived = (packs) => packs.every((p) => p.arrived);

  // A language's own font (cmake/web_page.mjs keeps it out of the menus' pack): fetched when the
  // game first asks for its file, as that language is chosen, and written into the file system;
  // the game keeps the language it shows until the file is there.
  const fonts = {
    asked: new Set(),
    want(path) {
      const p = build.fonts.find((f) => f.path === path);
      if (!p || this.asked.has(path)) return;
      this.asked.add(path);
      levels.attempt(p).then((bytes) => unpack(bytes));
    },
  };

  // The file the query names (`what`: scenario or replay), read from this page's own site (a
  // refusal, in words, for any other), at most kQueryFileBytes and within kQueryFileMs; its path
  // relative to the page, under the scratch folder, so that the game's lines name it as on the
  // desktop; and the step that puts it there before the game starts.
  async function fileOfQuery(what) {
    const asked = query.get(what) || '';
    let url;
    try {
      url = new URL(asked, location.href);
    } catch (e) {
      throw new Error(`The ${what} address "${asked}" is not an address.`);
    }
    if (url.origin !== location.origin || !/^https?:$/.test(url.protocol)) {
      throw new Error(`The ${what} file must come from this site (${location.origin}); ` +
                      `"${asked}" is elsewhere, so it is not read.`);
    }
    const base = new URL('.', location.href).pathname;
    const relative = url.pathname.startsWith(base) ? url.pathname.slice(base.length) : url.pathname.slice(1);
    let parts;
    try {
      parts = relative.split('/').map(decodeURIComponent);
    } catch (e) {
      parts = [''];
    }
    if (parts.some((p) => !/^[\w.-]+$/.test(p) || p === '.' || p === '..')) {
      throw new Error(`The ${what} address "${asked}" does not name a file.`);
    }
    const contents = await readCapped(url, what);
    const path = kScratch + '/' + parts.join('/');
    const place = () => {
      FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
      FS.writeFile(path, what === 'scenario' ? new TextDecoder().decode(contents) : contents);
    };
    return { path, place };
  }

  // The bytes at `url`, refused in words when the server says no, sends more than
  // kQueryFileBytes or does not finish within kQueryFileMs.
  async function readCapped(url, what) {
    const shown = url.pathname.slice(new URL('.', location.href).pathname.length) || url.href;
    const stop = new AbortController();
    const timer = setTimeout(() => stop.abort(), kQueryFileMs);
    const tooLarge = () => new Error(`The ${what} file ${shown} is larger than ` +
                                     `${kQueryFileBytes / 1048576} MB, so it is not read.`);
    try {
      const answer = await fetch(url, { signal: stop.signal, credentials: 'same-origin' });
      if (new URL(answer.url || url.href).origin !== location.origin) {
        throw new Error(`The ${what} file ${shown} is sent on to another site, so it is not read.`);
      }
      if (answer.status === 404) throw new Error(`The ${what} file ${shown} is not on the server (HTTP 404).`);
      if (!answer.ok) throw new Error(`The server refused the ${what} file ${shown} (HTTP ${answer.status}).`);
      if (Number(answer.headers.get('Content-Length')) > kQueryFileBytes) throw tooLarge();
      const reader = answer.body.getReader();
      const parts = [];
      let size = 0;
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        size += value.length;
        if (size > kQueryFileBytes) {
          reader.cancel().catch(() => {});
          throw tooLarge();
        }
        parts.push(value);
      }
      const bytes = new Uint8Array(size);
      let at = 0;
      for (const p of parts) {
        bytes.set(p, at);
        at += p.length;
      }
      return bytes;
    } catch (e) {
      if (stop.signal.aborted) {
        throw new Error(`The ${what} file ${shown} did not come within ${kQueryFileMs / 1000} s.`);
      }
      if (e instanceof TypeError) throw new Error(`The ${what} file ${shown} could not be read (${e.message}).`);
      throw e;
    } finally {
      clearTimeout(timer);
    }
  }

  // What the query asks for, as the game's command line, and the files it needs first.
  async function commandLine() {
    const remoteConfig = new URL(build.remoteConfig, location.href).href;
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
    const args = ['--save-dir', kSaveFolder, '--remote-config', remoteConfig];
    // ?graphics=low|medium|high picks the quality tier as the settings' GRAPHICS row does.
    if (query.has('graphics')) args.push('--graphics', query.get('graphics'));
    return { args, before: [] };
  }

  // --- Scenes that wait for the levels -------------------------------------------------------------

  // The scene the game asks for and cannot load yet, and the packs it waits for; the page's
  // loading screen shows their download over the game meanwhile.
  let waitingFor = null;
  let waitingPacks = [];
  // The build index of the scene last let through (the game starts in index 0).
  let sceneIndex = 0;

  function showWait() {
    if (!waitingFor) return;
    let received = 0, total = 0;
    for (const p of waitingPacks) {
      received += p.arrived ? p.size : Math.min(p.received, p.size);
      total += p.size;
    }
    bar.show(received, total);
  }

  // Asked by the game (app_platform_browser.cpp) each frame while a scene load is waiting, with
  // the files the game says that load reads, one per line (none said: a scene that uses level
  // files waits for all of them): true lets it load.
  function sceneReady(name, index, needsText) {
    const needs = (needsText || '').split('\n').filter((f) => f.length > 0);
    const packs = needs.length ? levels.holding(needs)
                               : build.levelScenes.includes(name) ? levels.packs : [];
    if (!allArrived(packs)) {
      if (waitingFor !== name) {
        waitingFor = name;
        waitingPacks = packs;
        loading.classList.add('over');
        loading.classList.remove('hidden');
        levels.hurry(packs.filter((p) => !p.arrived));
        showWait();
      }
      return false;
    }
    if (waitingFor) {
      waitingFor = null;
      waitingPacks = [];
      loading.classList.add('hidden');
      loading.classList.remove('over');
    }
    sceneIndex = index;
    offerUpdate();
    return true;
  }

  // --- Portrait -------------------------------------------------------------------------------------

  // A phone turned upright shows the notice over the game (index.html's style); a level under it
  // pauses as its pause button does (the game's key for it), and stays paused when the phone
  // turns back.
  const upright = window.matchMedia('(orientation: portrait) and (pointer: coarse)');
  function onTurn() {
    if (upright.matches && window.Module && Module._switchback_pause_key) Module._switchback_pause_key();
  }
  if (upright.addEventListener) upright.addEventListener('change', onTurn);
  else upright.addListener(onTurn);

  // --- A new build ----------------------------------------------------------------------------------

  // A new build's worker waits (sw.js). The player is offered it on the main menu only, never in a
  // level; agreeing reloads the page onto it once the saves are written.
  let waitingWorker = null;
  let declined = false;
  const update = document.getElementById('update');
  function offerUpdate() {
    update.classList.toggle('hidden', !(waitingWorker && !declined && sceneIndex === 0 && !finished));
  }
  document.getElementById('update-later').addEventListener('click', () => {
    declined = true;
    offerUpdate();
  });
  document.getElementById('update-now').addEventListener('click', () => {
    update.classList.add('hidden');
    const takeOver = () => waitingWorker.postMessage('take over');
    if (window.Module && Module.switchbackSavesWritten) Module.switchbackSavesWritten(takeOver);
    else takeOver();
  });

  function watchForUpdates(registration) {
    const noticed = (worker) => {
      if (worker && navigator.serviceWorker.controller) {
        waitingWorker = worker;
        offerUpdate();
      }
    };
    noticed(registration.waiting);
    const watch = (worker) => {
      if (!worker) return;
      worker.addEventListener('statechange', () => {
        if (worker.state === 'installed') noticed(worker);
        if (worker.state === 'redundant' && !registration.active) offlineUnavailable();
      });
    };
    watch(registration.installing);
    registration.addEventListener('updatefound', () => watch(registration.installing));
    // The old worker goes only when the player agreed: then the page starts on the new files.
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (waitingWorker) location.reload();
    });
  }

  // After the first visit the files come from the service worker's cache, so the game starts
  // offline. It is registered once the page has everything, so that it copies the files the page
  // fetched instead of downloading them beside it.
  // The running worker is asked to keep again whatever of this build its cache lost (the
  // browser's storage cleared under it, say), so that offline play comes back online.
  function registerWorker() {
    if (!('serviceWorker' in navigator) || !location.protocol.startsWith('http')) return;
    navigator.serviceWorker.register('sw.js').then((registration) => {
      watchForUpdates(registration);
      if (registration.active) registration.active.postMessage('keep');
    }).catch((e) => {
      console.log('switchback: the service worker could not be registered: ' + e.message);
      offlineUnavailable();
    });
  }

  // A worker that could not keep this build's files (no room, or a file that came damaged): the
  // game plays on, and starts only online.
  function offlineUnavailable() {
    console.log('switchback: the game could not be kept for offline play');
    notice('offline-notice', words.say('page_no_offline'));
  }

  // --- Start ----------------------------------------------------------------------------------------

  async function start() {
    words.use(words.pick(navigator.languages && navigator.languages.length ? [...navigator.languages]
                                                                            : [navigator.language || '']));
    if (!browserCanRun()) {
      sayUnsupported();
      return;
    }
    const run = await commandLine();
    // A scenario, a replay or the autopilot runs from main to its end at once: it needs the
    // levels first.
    const levelsFirst = run.args[0] !== '--save-dir';
    const levelBytes = build.levels.reduce((sum, l) => sum + l.size, 0);
    bar.restart(build.sizes.wasm + build.sizes.menus + (levelsFirst ? levelBytes : 0));
    const code = compile(build.wasm, counted);
    const menus = download(build.menus, counted, build.sizes.menus);
    if (levelsFirst) {
      levels.onBytes = counted;
      levels.all();
    }
    const needed = (name, promise, then) => () => {
      addRunDependency(name);
      promise.then((bytes) => {
        then(bytes);
        removeRunDependency(name);
      }, (e) => fail(e.message || String(e)));
    };

    window.Module = {
      arguments: run.args,
      canvas,
      preRun: [
        ...run.before,
        needed('menus', menus, unpack),
        () => levels.startPlacing(),
        ...(levelsFirst ? [needed('levels', levels.all(), () => { levels.onBytes = null; })] : []),
      ],
      // Engine log lines and the scenario runner's lines go to the console as they are.
      print: (line) => console.log(line),
      printErr: (line) => {
        console.log(line);
        if (line.trim()) lastError = line;
      },
      instantiateWasm(imports, receive) {
        code.then((module) => WebAssembly.instantiate(module, imports))
          .then((instance) => receive(instance), (e) => fail(String(e)));
        return {};
      },
      // A replay in the window draws from its first frame on, with every file in: the loading
      // screen goes as it starts.
      onRuntimeInitialized() {
        canvas.focus();
        if (run.args[0] === '--replay' && !run.args.includes('--headless')) loading.classList.add('hidden');
      },
      switchbackSceneReady: sceneReady,
      switchbackWantFile: (path) => fonts.want(path),
      switchbackLanguage: (code) => words.use(code),
      // The saves' notices (pre.js) in the page's words.
      switchbackSay: (key) => words.say(key),
      // The game's buzz (a junction's hold, a mishap): navigator.vibrate where the browser has it.
      switchbackCanVibrate: () => typeof navigator.vibrate === 'function',
      switchbackVibrate(ms) {
        try {
          navigator.vibrate(ms);
        } catch (e) {
          // a browser that refuses (no gesture yet, a frame without permission) does not buzz
        }
      },
      // Once the menu's first frame is up (the game says so; a scene's first frames may not be
      // drawn): the loading screen goes, then the levels come, then the worker.
      switchbackFirstFrameShown() {
        Module.switchbackDrew = true;
        if (!loading.classList.contains('over')) loading.classList.add('hidden');
        setTimeout(() => levels.all().then(registerWorker), 0);
      },
      onExit: finish,
      onAbort(what) {
        console.error('switchback stopped: ' + what);
        finish(134);
      },
    };
    handSoundToGame();
    const script = document.createElement('script');
    script.src = build.code;
    script.onerror = () => fail(build.code + ' could not be loaded');
    document.body.appendChild(script);
  }

  start().catch((e) => fail(e.message || String(e)));
})();
