// Runs inside the game's module before main (linked with --pre-js).
//
// The save directory /saves is a file system kept in IndexedDB: loaded before main (so the first
// frame sees the saved progress), written back after every commit that changed something (the
// engine calls Module.switchbackSyncSaves) and whenever the page is hidden or closed.
//
// Only the game played on the saved progress needs the save to itself (save_owner.js: one tab
// owns it); a scenario or the autopilot plays on a fresh save in memory, in any number of tabs.
Module.preRun = Module.preRun || [];
(function () {
  var playsTheSave = (Module.arguments || []).indexOf('/saves') >= 0;
  Module.preRun.push(function () {
    FS.mkdir('/saves');
    FS.mount(IDBFS, {}, '/saves');
    addRunDependency('saves');
    var load = function () {
      FS.syncfs(true, function (err) {
        if (err) console.log('saves: could not read the saved game from IndexedDB: ' + err);
        removeRunDependency('saves');
      });
    };
    if (playsTheSave && Module.switchbackOwnSave) Module.switchbackOwnSave(load);
    else load();
  });
})();

(function () {
  var running = false;  // a sync is writing
  var again = false;    // something changed while it wrote: one more after it
  var waiting = [];     // callbacks for when everything is written
  function run() {
    running = true;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) console.log('saves: could not write the saved game to IndexedDB: ' + err);
      if (again) {
        again = false;
        run();
        return;
      }
      var done = waiting;
      waiting = [];
      done.forEach(function (f) { f(); });
    });
  }
  // One sync at a time; a request during one makes one more, so the newest commit always lands.
  // Nothing once another tab owns the save (save_owner.js).
  Module.switchbackSyncSaves = function () {
    if (Module.switchbackSaving === false) return;
    if (running) again = true;
    else run();
  };
  // Calls `f` once every sync asked for so far has written.
  Module.switchbackSavesWritten = function (f) {
    if (!running) f();
    else waiting.push(f);
  };
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') Module.switchbackSyncSaves();
  });
  window.addEventListener('pagehide', function () { Module.switchbackSyncSaves(); });
})();
