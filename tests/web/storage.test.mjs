// The page where the browser keeps little or nothing: over the storage quota the player is told
// once that progress is not kept, the game plays on, Exit still ends it, and saving resumes by
// itself when there is room again; with no IndexedDB, or IndexedDB refused, the player is told so
// in words and plays from memory.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { browserSession, GamePage } from './lib/browser.mjs';
import { uiPoint } from './lib/layout.mjs';
import { storedAudio, tapSetting } from './lib/saves.mjs';

const session = browserSession();

// The text of one of the page's notices (index.html's #notices), '' while it is not shown.
const shownNotice = (game, id) => game.page.evaluate((i) => {
  const box = document.getElementById(i);
  return box && !box.classList.contains('hidden') ? box.textContent : '';
}, id);
const waitForNotice = (game, id, shown = true) => game.page.waitForFunction((i, want) => {
  const box = document.getElementById(i);
  return !!box && box.classList.contains('hidden') !== want;
}, { timeout: 30000, polling: 100 }, id, shown);

// A page of `context` with a 20 KB quota, the music switched off in the settings once the game
// has found that it cannot keep it; quota(bytes) sets another quota (null: the browser's own).
async function overQuota(context) {
  const origin = new URL(session.server.url).origin;
  let game = null;
  const quota = (bytes) => game.cdp.send('Storage.overrideQuotaForOrigin',
                                         bytes ? { origin, quotaSize: bytes } : { origin });
  game = await GamePage.open(context, `${session.server.url}index.html`, {
    before: async (g) => { game = g; await quota(20 * 1024); },
  });
  await game.waitForFirstFrame();
  await game.frames(30);
  await tapSetting(game, 'Window/MusicRow/MusicOn');
  await waitForNotice(game, 'saves-notice');
  return { game, quota };
}

test('over the storage quota: told once, played on, saved again once there is room', async () => {
  const context = await session.browser.createBrowserContext();
  try {
    const { game, quota } = await overQuota(context);
    assert.match(await shownNotice(game, 'saves-notice'), /No storage room left: your progress is not kept/);
    await game.screenshot('storage_no_room');
    await game.fingers.tap(uiPoint('prefabs/settings_panel.json', 'Window/SoundRow/SoundOn'));  // sound off
    await game.frames(10);
    assert.equal(game.lines.filter((l) => /No storage room left/.test(l)).length, 1, 'told more than once');
    assert.deepEqual(await storedAudio(game), { Sound: 1, Music: 1 }, 'the game did not play on');
    // The worker could not keep the game's files either.
    await game.waitForLine(/the game could not be kept for offline play/, 60000);
    assert.match(await game.page.evaluate(() => document.querySelector('#offline-notice span').textContent),
                 /could not be kept for offline play/);
    // Room again: a later try writes both changes, with no new change to prompt it.
    await quota(null);
    let stored = null;
    for (let i = 0; i < 40; i++) {
      stored = await storedAudio(game, true);
      if (stored.Sound === 1) break;
      await sleep(500);
    }
    assert.deepEqual(stored, { Sound: 1, Music: 1 }, 'not written once there was room');
    assert.equal(await shownNotice(game, 'saves-notice'), '');
    await game.close();
  } finally {
    await context.close();
  }
});

test('over the storage quota, Exit and Yes end the game', async () => {
  const context = await session.browser.createBrowserContext();
  try {
    const { game } = await overQuota(context);
    await game.fingers.tap(uiPoint('prefabs/settings_panel.json', 'Back'));
    await game.gameSeconds(0.5);
    await game.fingers.tap(uiPoint('scenes/MainMenu.json', 'MenuCanvas/Exit'));
    await game.gameSeconds(0.5);
    await game.fingers.tap(uiPoint('scenes/MainMenu.json', 'ExitPrompt/Window/Yes'));
    assert.equal(await game.waitForExit(10000), 0);
    await game.close();
  } finally {
    await context.close();
  }
});

// Each stands for a browser that keeps no site data for the page.
const NO_STORE = [
  ['no IndexedDB', () => { Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true }); }],
  ['IndexedDB.open throws', () => {
    IDBFactory.prototype.open = () => { throw new DOMException('access denied', 'SecurityError'); };
  }],
  ['IndexedDB.open fails', () => {
    IDBFactory.prototype.open = function () {
      const request = { error: new DOMException('site data is blocked', 'UnknownError') };
      setTimeout(() => request.onerror && request.onerror({ preventDefault() {}, target: request }), 10);
      return request;
    };
  }],
];

test('with no IndexedDB, or IndexedDB refused, the player is told and plays from memory', async () => {
  for (const [name, take] of NO_STORE) {
    const context = await session.browser.createBrowserContext();
    try {
      const game = await GamePage.open(context, `${session.server.url}index.html`,
                                       { before: (g) => g.page.evaluateOnNewDocument(take) });
      await game.waitForFirstFrame();
      await waitForNotice(game, 'saves-notice');
      assert.match(await shownNotice(game, 'saves-notice'), /keeps no saves for this site/, name);
      await game.screenshot(`storage_${name.replace(/\W+/g, '_')}`);
      await tapSetting(game, 'Window/MusicRow/MusicOn');
      await sleep(300);
      assert.deepEqual(await storedAudio(game), { Sound: 0, Music: 1 }, `${name}: the game did not play on`);
      assert.equal(await game.page.evaluate(() => window.switchbackExitStatus), undefined, `${name}: the game ended`);
      await game.close();
    } finally {
      await context.close();
    }
  }
});
