// Runs inside the game's module before main (linked with --pre-js).
//
// The save folder (page.js names it: /saves) lives in memory (the game's file system) and is kept
// in IndexedDB, one record per file or folder under its path ({timestamp, mode, contents}, in a
// database named by the folder,
// store FILE_DATA: emscripten's IDBFS layout, so a save IDBFS wrote loads). It is read before main,
// so the first frame sees the saved progress, and written back after every commit that changed
// something (the engine calls Module.switchbackSyncSaves) and whenever the page is hidden or
// closed.
//
// Only the tab that owns the save (save_owner.js) and has read it ever writes it: a tab waiting
// behind another, or one that could not read the save, would write an empty or stale copy over
// it. A scenario, a replay or the autopilot plays on a fresh save in memory and never touches
// the stored one, in any number of tabs.
//
// Where the browser keeps nothing (no IndexedDB, site data blocked) or has no room left, the
// player is told once, in words over the game, and plays on from memory; a write that failed for
// want of room is tried again every few seconds, so saving resumes by itself once there is room.
// (IDBFS itself is not used: its error handlers are arrow functions that pass `this.error`, not
// the request's, so a failed write is reported as done, and a transaction the quota aborts never
// calls back at all, which held every later write, Exit and an update's restart for good.)
//
// Sections: the notice · the stored save (IndexedDB) · reading it before main · writing it back.
Module.preRun = Module.preRun || [];
(function () {
  // The save folder is the one the page names with --save-dir (none for a scenario, a replay or
  // the autoplay, which never touch the save); its database is named by it, as IDBFS named it.
  var args = Module.arguments || [];
  var saveDirAt = args.indexOf('--save-dir');
  var ROOT = saveDirAt >= 0 ? args[saveDirAt + 1] : null;
  var DB_NAME = ROOT;
  var DB_VERSION = 21;
  var STORE = 'FILE_DATA';
  var kRetryMs = 5000;    // a failed write is tried again this long after
  var kWriteMs = 10000;   // a write that has not ended by then counts as failed
  var kOpenMs = 5000;     // an IndexedDB that does not open in this long counts as missing
  var kWaitMs = 900;      // Exit and an update's restart wait at most this long for a write
  var kNoticeMs = 15000;  // how long a notice stays up unless OK is pressed
  var playsTheSave = ROOT !== null;

  // --- The notice ---------------------------------------------------------------------------------

  // One line over the top of the game with an OK button; the game plays on under it.
  var told = {};
  function tell(kind, key) {
    if (told[kind]) return;
    told[kind] = true;
    var text = Module.switchbackSay ? Module.switchbackSay(key) : key;
    console.log('saves: ' + text);
    var box = document.getElementById('saves-notice');
    if (!box) return;
    box.querySelector('span').textContent = text;
    box.dataset.kind = kind;
    box.classList.remove('hidden');
    // It covers the top of the screen: it goes by itself after a while, as OK makes it go.
    clearTimeout(box.switchbackTimer);
    box.switchbackTimer = setTimeout(function () { box.classList.add('hidden'); }, kNoticeMs);
  }
  function untell(kind) {
    told[kind] = false;
    var box = document.getElementById('saves-notice');
    if (box && box.dataset.kind === kind) box.classList.add('hidden');
  }
  // The notices' words, keys of the page's texts (page.js says them in the page's language).
  var kNoStore = 'page_no_saves';
  var kNoRoom = 'page_no_room';
  var kNotWritten = 'page_not_saved';

  // --- The stored save (IndexedDB) ----------------------------------------------------------------

  var db = null;
  var loaded = false;  // the stored save is in /saves: from then on this tab may write it
  var stored = {};     // path -> 'timestamp size' of each record as IndexedDB holds it

  // Calls back(error, db) once, whether the browser answers, refuses, throws or never answers.
  function openDb(back) {
    var done = false;
    var once = function (error, result) {
      if (done) return;
      done = true;
      clearTimeout(timer);
      back(error, result);
    };
    var timer = setTimeout(function () { once(new Error('IndexedDB did not open')); }, kOpenMs);
    var factory = null;
    try {
      factory = window.indexedDB;
    } catch (e) {}
    if (!factory) return once(new Error('this browser has no IndexedDB'));
    var request;
    try {
      request = factory.open(DB_NAME, DB_VERSION);
    } catch (e) {
      return once(e);
    }
    request.onupgradeneeded = function () {
      var upgrade = request.transaction;
      var files = request.result.objectStoreNames.contains(STORE)
                      ? upgrade.objectStore(STORE) : request.result.createObjectStore(STORE);
      if (!files.indexNames.contains('timestamp')) {
        files.createIndex('timestamp', 'timestamp', { unique: false });
      }
    };
    request.onsuccess = function () {
      var opened = request.result;
      opened.onversionchange = function () { opened.close(); };
      once(null, opened);
    };
    request.onerror = function (e) {
      e.preventDefault();
      once(request.error || new Error('IndexedDB refused'));
    };
  }

  function mark(record) {
    var size = record.contents ? record.contents.length : -1;
    return new Date(record.timestamp).getTime() + ' ' + size;
  }

  // --- Reading it before main ---------------------------------------------------------------------

  // Puts every stored record into /saves; calls done() in every case (a save that cannot be read
  // leaves this tab playing from memory, never writing).
  function load(done) {
    openDb(function (error, opened) {
      if (error) {
        console.log('saves: could not open the saved game: ' + (error.message || error));
        tell('store', kNoStore);
        return done();
      }
      db = opened;
      var records = [];
      var reading;
      try {
        reading = db.transaction([STORE], 'readonly');
        reading.objectStore(STORE).openCursor().onsuccess = function (e) {
          var cursor = e.target.result;
          if (!cursor) return;
          records.push([cursor.key, cursor.value]);
          cursor.continue();
        };
      } catch (e) {
        console.log('saves: could not read the saved game: ' + e.message);
        tell('store', kNoStore);
        return done();
      }
      reading.oncomplete = function () {
        try {
          place(records);
          loaded = true;
        } catch (e) {
          console.log('saves: could not place the saved game in memory: ' + e.message);
          tell('store', kNoStore);
        }
        done();
      };
      reading.onabort = function () {
        console.log('saves: could not read the saved game: ' + (reading.error && reading.error.message));
        tell('store', kNoStore);
        done();
      };
    });
  }

  // Folders before the files in them (paths in order).
  function place(records) {
    records.sort(function (a, b) { return a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0; });
    records.forEach(function (r) {
      var path = r[0], record = r[1];
      if (typeof path !== 'string' || path.indexOf(ROOT + '/') !== 0) return;
      if (FS.isDir(record.mode)) FS.mkdirTree(path);
      else if (FS.isFile(record.mode)) FS.writeFile(path, record.contents);
      else return;
      var when = new Date(record.timestamp).getTime();
      FS.utime(path, when, when);
      stored[path] = mark(record);
    });
  }

  Module.preRun.push(function () {
    if (!playsTheSave) return;
    FS.mkdir(ROOT);
    addRunDependency('saves');
    var start = function () { load(function () { removeRunDependency('saves'); }); };
    if (Module.switchbackOwnSave) return Module.switchbackOwnSave(start);
    Module.switchbackSaving = true;
    start();
  });

  // --- Writing it back ----------------------------------------------------------------------------

  // Every file and folder under /saves, as records keyed by path.
  function localRecords() {
    var found = {};
    var walk = function (dir) {
      FS.readdir(dir).forEach(function (name) {
        if (name === '.' || name === '..') return;
        var path = dir + '/' + name;
        var stat = FS.stat(path);
        var record = { timestamp: stat.mtime, mode: stat.mode };
        if (FS.isDir(stat.mode)) walk(path);
        else if (FS.isFile(stat.mode)) record.contents = FS.readFile(path);
        else return;
        found[path] = record;
      });
    };
    walk(ROOT);
    return found;
  }

  // Writes what changed since the last write in one transaction; back(error) once it has ended,
  // or failed, or taken too long.
  function writeChanges(back) {
    var local = localRecords();
    var changed = Object.keys(local).filter(function (p) { return stored[p] !== mark(local[p]); });
    var gone = Object.keys(stored).filter(function (p) { return !local[p]; });
    if (!changed.length && !gone.length) return back(null);
    var ended = false;
    var end = function (error) {
      if (ended) return;
      ended = true;
      clearTimeout(timer);
      if (!error) {
        changed.forEach(function (p) { stored[p] = mark(local[p]); });
        gone.forEach(function (p) { delete stored[p]; });
      }
      back(error);
    };
    var timer = setTimeout(function () { end(new Error('the write did not end')); }, kWriteMs);
    var writing;
    try {
      writing = db.transaction([STORE], 'readwrite');
      var files = writing.objectStore(STORE);
      changed.forEach(function (p) { files.put(local[p], p); });
      gone.forEach(function (p) { files.delete(p); });
    } catch (e) {
      try { if (writing) writing.abort(); } catch (ignored) {}
      return end(e);
    }
    writing.oncomplete = function () { end(null); };
    writing.onabort = function () { end(writing.error || new Error('the write was cut off')); };
  }

  var running = false;  // a write is on its way
  var again = false;    // something changed while it wrote: one more after it
  var retry = null;     // the timer of the next try after a failed write
  var waiting = [];     // callbacks for when everything is written
  function run() {
    running = true;
    writeChanges(function (error) {
      running = false;
      if (error) {
        // Said once until a write gets through again; the tries go on quietly.
        if (!told.room) {
          console.log('saves: could not write the saved game: ' + (error.name || '') + ' ' +
                      (error.message || error));
        }
        tell('room', error.name === 'QuotaExceededError' ? kNoRoom : kNotWritten);
        if (!retry) {
          retry = setTimeout(function () {
            retry = null;
            Module.switchbackSyncSaves();
          }, kRetryMs);
        }
        again = false;
      } else {
        untell('room');
        if (again) {
          again = false;
          run();
          return;
        }
      }
      var done = waiting;
      waiting = [];
      done.forEach(function (f) { f(); });
    });
  }
  // One write at a time; a request during one makes one more, so the newest commit always lands.
  // Nothing unless this tab owns the save and has read it.
  Module.switchbackSyncSaves = function () {
    if (!playsTheSave || !loaded || !db || Module.switchbackSaving !== true) return;
    if (running) again = true;
    else run();
  };
  // Calls `f` once every write asked for so far has ended, or after kWaitMs at the latest.
  Module.switchbackSavesWritten = function (f) {
    if (!running) return f();
    var called = false;
    var once = function () {
      if (called) return;
      called = true;
      f();
    };
    waiting.push(once);
    setTimeout(once, kWaitMs);
  };
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') Module.switchbackSyncSaves();
  });
  window.addEventListener('pagehide', function () { Module.switchbackSyncSaves(); });
})();
