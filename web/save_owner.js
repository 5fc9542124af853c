// Runs inside the game's module before main (linked with --pre-js, before pre.js).
//
// One tab owns the save. Every tab keeps its own copy of the save folder in memory and writes it
// whole to IndexedDB, so two tabs playing at once would each overwrite the other's progress. The
// first tab takes the browser's lock on the save (Web Locks: the browser drops it when the tab
// goes) and plays; a later tab says the game is open in another tab and offers to play there.
// Taking over asks the owner, on a BroadcastChannel, to give the save up: it stops its frames,
// writes what it has, stops saving, says so and lets the lock go; only then does the new tab read
// the save and start. (Stopping the frames ends the old tab's game, as Exit would; its page then
// offers to play there again, which reloads it as the owner.) Where the browser has no Web Locks (an insecure address, an old browser)
// the tabs ask each other on the channel instead, which two tabs opened in the same instant can
// both miss.
(function () {
  var NAME = 'switchback-save';
  var TAKE_OVER_FLAG = 'switchback-take-over';
  var channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(NAME) : null;
  var locks = navigator.locks && navigator.locks.request ? navigator.locks : null;
  var owner = false;
  var giveUp = null;  // resolves the held lock's promise

  // One notice over the page, with one button; replaced by the next.
  function notice(text, button, onPress) {
    var old = document.getElementById('save-owner');
    if (old) old.remove();
    var box = document.createElement('div');
    box.id = 'save-owner';
    box.setAttribute('role', 'alertdialog');
    box.style.cssText = 'position:fixed;inset:0;z-index:1000;display:flex;flex-direction:column;' +
      'align-items:center;justify-content:center;gap:24px;padding:24px;background:rgba(10,16,24,.92);' +
      'color:#fff;font:20px/1.4 sans-serif;text-align:center';
    var line = document.createElement('p');
    line.textContent = text;
    line.style.margin = '0';
    line.style.maxWidth = '32em';
    var press = document.createElement('button');
    press.type = 'button';
    press.textContent = button;
    press.style.cssText = 'min-width:48px;min-height:48px;padding:12px 32px;font:inherit;' +
      'border:0;border-radius:8px;background:#f0b429;color:#111;cursor:pointer';
    press.addEventListener('click', function () { box.remove(); onPress(); });
    box.appendChild(line);
    box.appendChild(press);
    (document.body || document.documentElement).appendChild(box);
  }

  function playHere() {
    // Back in the save's owner after a reload, which reads the save as the other tab left it.
    try { sessionStorage.setItem(TAKE_OVER_FLAG, '1'); } catch (e) {}
    location.reload();
  }

  // This tab stops saving: no more frames, what it has written out (unless the save was taken
  // from it, when that would write over the new owner's), the lock handed on.
  function stopSaving(flush, then) {
    if (!owner) return;
    if (Module.pauseMainLoop) Module.pauseMainLoop();
    var sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.suspend) sdl.audioContext.suspend().catch(function () {});
    var done = function () {
      owner = false;
      Module.switchbackSaving = false;
      console.log('saves: the game is now played in another tab; this tab no longer saves');
      notice('Switchback is now played in another tab. This tab no longer saves your progress.',
             'Play here', playHere);
      if (then) then();
    };
    if (flush && Module.switchbackSyncSaves && Module.switchbackSavesWritten) {
      Module.switchbackSyncSaves();
      Module.switchbackSavesWritten(done);
    } else {
      done();
    }
  }

  function owned(start) {
    owner = true;
    Module.switchbackSaving = true;
    start();
  }

  if (channel) {
    channel.onmessage = function (e) {
      var m = e.data || {};
      if (m.type === 'take-over' && owner) {
        stopSaving(true, function () {
          if (giveUp) giveUp();
          channel.postMessage({ type: 'given-up' });
        });
      }
      if (m.type === 'who-owns' && owner) channel.postMessage({ type: 'owned' });
    };
  }

  // Holds the lock until this tab gives the save up.
  function hold() {
    return new Promise(function (resolve) { giveUp = resolve; });
  }
  // A lock held by this tab taken by force (see takeOver): it must not write over the new owner.
  function lost() {
    stopSaving(false, null);
  }

  function takeOver(start) {
    var begun = false;
    var timer = null;
    var begin = function () {
      if (begun) return false;
      begun = true;
      clearTimeout(timer);
      owned(start);
      return true;
    };
    if (channel) channel.postMessage({ type: 'take-over' });
    if (locks) {
      locks.request(NAME, function () { return begin() ? hold() : null; }).catch(lost);
      // An owner that does not answer (a frozen tab) loses the lock after a while.
      timer = setTimeout(function () {
        locks.request(NAME, { steal: true }, function () { return begin() ? hold() : null; })
          .catch(lost);
      }, 5000);
      return;
    }
    if (!channel) return begin();
    channel.addEventListener('message', function (e) {
      if (e.data && e.data.type === 'given-up') begin();
    });
    timer = setTimeout(begin, 5000);
  }

  function offer(start) {
    console.log('saves: the game is open in another tab, which keeps the progress');
    notice('Switchback is open in another tab, which keeps your progress. Play here instead? ' +
           'The other tab then stops saving.', 'Play here', function () { takeOver(start); });
  }

  // Calls `start` once this tab owns the save (at once when it is free).
  Module.switchbackOwnSave = function (start) {
    var flagged = false;
    try {
      flagged = sessionStorage.getItem(TAKE_OVER_FLAG) === '1';
      sessionStorage.removeItem(TAKE_OVER_FLAG);
    } catch (e) {}
    if (flagged) return takeOver(start);
    if (locks) {
      locks.request(NAME, { ifAvailable: true }, function (lock) {
        if (!lock) {
          offer(start);
          return null;
        }
        owned(start);
        return hold();
      }).catch(lost);
      return;
    }
    if (!channel) return owned(start);
    // No locks: an owner answers at once; no answer in a moment means none.
    var answered = false;
    var listen = function (e) { if (e.data && e.data.type === 'owned') answered = true; };
    channel.addEventListener('message', listen);
    channel.postMessage({ type: 'who-owns' });
    setTimeout(function () {
      channel.removeEventListener('message', listen);
      if (answered) offer(start);
      else owned(start);
    }, 300);
  };
})();
