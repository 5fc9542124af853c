// Settings last in the browser: the sound switched off in the settings panel is still off after
// a reload and after the browser is closed and started again on the same profile, and the music
// switched off right before the tab is closed is still off in the next tab. The panel itself
// says so: each row shows the switch for the stored state, pictured before and after the tap.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { browserSession, GamePage } from './lib/browser.mjs';
import { uiBox, uiPoint } from './lib/layout.mjs';
import { changedShare } from './lib/png.mjs';

const PANEL = 'prefabs/settings_panel.json';
const SOUND_ROW = uiBox(PANEL, 'Window/SoundRow');
const MUSIC_ROW = uiBox(PANEL, 'Window/MusicRow');
const WINDOW = uiBox(PANEL, 'Window');

const seen = {};  // pictures of the rows in each state, from the first page load
const session = browserSession();

// The main menu up, then its settings panel open; returns the settled picture of the panel.
async function openSettings(game, name) {
  await game.waitForFirstFrame();
  await game.frames(30);
  const menu = await game.screenshot(`${name}_menu`);
  await game.fingers.tap(uiPoint('scenes/MainMenu.json', 'Settings'));
  return settled(game, name, (p) => changedShare(menu, p, WINDOW) > 0.3);
}

// The first picture for which `ready` holds and that the next picture matches.
async function settled(game, name, ready) {
  let last = null;
  return game.waitForScreen(name, (p) => {
    const ok = last && ready(p) && changedShare(last, p, WINDOW) < 0.01;
    last = p;
    return ok;
  }, 30000);
}

// How a row looks now against its two pictures: 'off', 'on' or a description of neither.
function rowState(picture, row) {
  const off = changedShare(seen[`${row.name}_off`], picture, row.box);
  const on = changedShare(seen[`${row.name}_on`], picture, row.box);
  if (off < 0.01 && on > 0.05) return 'off';
  if (on < 0.01 && off > 0.05) return 'on';
  return `neither (${off} of the row differs from off, ${on} from on)`;
}

const sound = { name: 'sound', box: SOUND_ROW, button: 'Window/SoundRow/SoundOn' };
const music = { name: 'music', box: MUSIC_ROW, button: 'Window/MusicRow/MusicOn' };

// Taps a row's "on" switch (turning it off) and waits for the row to change.
async function switchOff(game, row, name, onPicture) {
  await game.fingers.tap(uiPoint(PANEL, row.button));
  return settled(game, name, (p) => changedShare(onPicture, p, row.box) > 0.05);
}

test('the sound switched off in the panel', async () => {
  const game = await GamePage.open(session.browser, `${session.server.url}index.html`);
  const panel = await openSettings(game, 'settings_1_fresh');
  seen.sound_on = panel;
  seen.music_on = panel;
  seen.sound_off = await switchOff(game, sound, 'settings_2_sound_off', panel);
  // The music row's "off" look, for the last test, switched back on before the page goes.
  seen.music_off = await switchOff(game, music, 'settings_2_music_off', seen.sound_off);
  await game.fingers.tap(uiPoint(PANEL, 'Window/MusicRow/MusicOff'));
  await settled(game, 'settings_2_music_on_again', (p) => changedShare(seen.music_off, p, MUSIC_ROW) > 0.05);
  // The sound's switch left the music row alone.
  assert.ok(changedShare(panel, seen.sound_off, MUSIC_ROW) < 0.01);
  assert.deepEqual(game.errors, []);
  await game.close();
});

test('is still off after a reload', async () => {
  const game = await GamePage.open(session.browser, `${session.server.url}index.html`);
  const panel = await openSettings(game, 'settings_3_reloaded');
  assert.equal(rowState(panel, sound), 'off');
  assert.equal(rowState(panel, music), 'on');
  await game.close();
});

test('and after the browser is closed and started again on the same profile', async () => {
  await session.restart();
  const game = await GamePage.open(session.browser, `${session.server.url}index.html`);
  const panel = await openSettings(game, 'settings_4_restarted');
  assert.equal(rowState(panel, sound), 'off');
  await game.close();
});

test('the music switched off right before the tab closes is off in the next tab', async () => {
  const game = await GamePage.open(session.browser, `${session.server.url}index.html`);
  await openSettings(game, 'settings_5_before_close');
  await game.fingers.tap(uiPoint(PANEL, music.button));
  // A few frames: the tap is handled and its frame's commit made; then the tab closes at once,
  // with only what the page does on the commit and on pagehide to carry it to IndexedDB.
  await game.frames(5);
  await game.page.close();
  const next = await GamePage.open(session.browser, `${session.server.url}index.html`);
  const again = await openSettings(next, 'settings_6_next_tab');
  assert.equal(rowState(again, music), 'off');
  assert.equal(rowState(again, sound), 'off');
  await next.close();
});
