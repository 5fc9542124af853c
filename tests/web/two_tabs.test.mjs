// Two tabs of the page on one save. The first owns it; the second says so and does not start
// until the player chooses to play there; then the first stops saving and says so, and the
// second plays on with the save as the first left it. What each tab wrote while it owned the save
// is in it afterwards: the tab that gave the save up writes nothing more, not even when it is
// hidden or closed (each tab keeps a whole copy of the save folder, so it would write back its
// old copy over the new owner's progress). A tab that does not own the save (one waiting behind
// the notice, a replay, a scenario) never writes it, hidden or closed.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { browserSession, GamePage, serveWithScenarios } from './lib/browser.mjs';
import { storedAudio, tapSetting } from './lib/saves.mjs';

const session = browserSession(serveWithScenarios);

async function noticeText(game) {
  return game.page.evaluate(() => document.getElementById('save-owner')?.textContent ?? '');
}

test('one tab owns the save; the second takes over and the first stops saving', async () => {
  const url = `${session.server.url}index.html`;
  const first = await GamePage.open(session.browser, url);
  await first.waitForFirstFrame();
  await first.frames(30);
  await tapSetting(first, 'Window/MusicRow/MusicOn');  // music off
  assert.deepEqual(await storedAudio(first), { Sound: 0, Music: 1 });

  const second = await GamePage.open(session.browser, url);
  await second.waitForLine(/the game is open in another tab/, 30000);
  assert.match(await noticeText(second), /open in another tab/);
  assert.equal(await second.page.evaluate(() => window.sbProbe.firstFrameMs), null,
               'the second tab must not start while the first owns the save');
  assert.equal(await noticeText(first), '', 'the first tab plays on');

  await second.page.click('#save-owner button');
  await first.waitForLine(/this tab no longer saves/, 30000);
  assert.match(await noticeText(first), /played in another tab/);
  await second.waitForFirstFrame();
  await second.frames(30);
  assert.deepEqual(await storedAudio(second), { Sound: 0, Music: 1 },
                   'the second tab reads the save as the first left it');
  await tapSetting(second, 'Window/SoundRow/SoundOn');  // sound off

  // The first tab, hidden and then closed, writes nothing over the second's save.
  await first.page.evaluate(() => {
    Module.switchbackSyncSaves();
    document.dispatchEvent(new Event('visibilitychange'));
    window.dispatchEvent(new Event('pagehide'));
  });
  await first.page.close();
  await second.page.close();

  const fresh = await GamePage.open(session.browser, url);
  await fresh.waitForFirstFrame();
  assert.equal(await noticeText(fresh), '', 'with both tabs closed the save is free');
  assert.deepEqual(await storedAudio(fresh), { Sound: 1, Music: 1 },
                   'both tabs\' changes are in the save');
  assert.deepEqual([...first.errors, ...second.errors, ...fresh.errors], []);
  await fresh.close();
});

test('the tab that gave the save up can take it back', async () => {
  const url = `${session.server.url}index.html`;
  const first = await GamePage.open(session.browser, url);
  await first.waitForFirstFrame();
  const second = await GamePage.open(session.browser, url);
  await second.waitForLine(/the game is open in another tab/, 30000);
  await second.page.click('#save-owner button');
  await second.waitForFirstFrame();
  await first.waitForLine(/this tab no longer saves/, 30000);

  // "Play here" in the first tab reloads it as the owner; the second stops saving.
  // (Pressed from a timer: the reload it makes would cut a direct click's round trip short.)
  await Promise.all([first.page.waitForNavigation({ waitUntil: 'load' }),
                     first.page.evaluate(() => {
                       setTimeout(() => document.querySelector('#save-owner button').click(), 50);
                     })]);
  await second.waitForLine(/this tab no longer saves/, 30000);
  await first.page.bringToFront();  // a tab behind another draws no frames
  await first.page.waitForFunction(() => window.sbProbe.firstFrameMs, { timeout: 30000, polling: 50 });
  assert.equal(await noticeText(first), '');
  await first.close();
  await second.close();
});

// Hidden (brought behind the owner, its hide and close handlers run) and then closed.
async function hideAndClose(game, owner) {
  await game.page.evaluate(() => {
    Module.switchbackSyncSaves();
    window.dispatchEvent(new Event('pagehide'));
  });
  await owner.page.bringToFront();
  await sleep(300);  // a tab behind another draws no frames: its hide has run by then
  await game.page.evaluate(() => new Promise((resolve) => Module.switchbackSavesWritten(resolve)));
  await game.page.close();
}

// Each opened while the owner plays, so that a copy it took of the save would be older than the
// owner's next change.
const NOT_OWNERS = [
  ['a tab waiting behind the notice', 'index.html', (g) => g.waitForLine(/the game is open in another tab/, 30000)],
  ['a replay tab', 'index.html?replay=replays/autopilot-city-1.sbj&headless', (g) => g.waitForExit(120000)],
  ['a scenario tab', 'index.html?scenario=scenarios/menus_main_menu.scn', (g) => g.waitForExit(120000)],
];

test('a tab that does not own the save writes nothing over it, hidden or closed', async () => {
  for (const [name, path, started] of NOT_OWNERS) {
    const context = await session.browser.createBrowserContext();
    try {
      const url = `${session.server.url}index.html`;
      const owner = await GamePage.open(context, url);
      await owner.waitForFirstFrame();
      await owner.frames(30);
      const other = await GamePage.open(context, `${session.server.url}${path}`);
      await started(other);
      await owner.page.bringToFront();
      await tapSetting(owner, 'Window/MusicRow/MusicOn');  // music off, after the other tab opened
      assert.deepEqual(await storedAudio(owner), { Sound: 0, Music: 1 }, name);
      await hideAndClose(other, owner);
      assert.deepEqual(await storedAudio(owner, true), { Sound: 0, Music: 1 }, `${name} wrote over the save`);
      await owner.page.close();
      const fresh = await GamePage.open(context, url);
      await fresh.waitForFirstFrame();
      assert.deepEqual(await storedAudio(fresh), { Sound: 0, Music: 1 }, `${name} wrote over the save`);
      await fresh.close();
    } finally {
      await context.close();
    }
  }
});
