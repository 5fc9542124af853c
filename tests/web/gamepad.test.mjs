// A game controller in the page: a scripted Gamepad (the browser's Gamepad API, as a pad plugged
// in before the page opened) works the game as the keys do. Y marks the pad in use, so the
// controls panel opened by a tap shows the pad's help (build/tests/web/gamepad_keys.png); B closes
// it, and A works the main menu's main action, PLAY: the loading overlay comes up.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { browserSession, GamePage } from './lib/browser.mjs';
import { loadingShown } from './lib/journey.mjs';
import { uiPoint } from './lib/layout.mjs';

const session = browserSession();

// A standard-mapping pad whose buttons the test presses (window.switchbackPad.press(i, on)).
const PAD = () => {
  const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
  const pad = { id: 'Scripted pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
                axes: [0, 0, 0, 0], buttons, timestamp: 1 };
  navigator.getGamepads = () => [pad, null, null, null];
  window.switchbackPad = {
    press(i, on) {
      buttons[i] = { pressed: on, touched: on, value: on ? 1 : 0 };
      pad.timestamp += 1;
    },
  };
  window.addEventListener('load', () => {
    const e = new Event('gamepadconnected');
    e.gamepad = pad;
    window.dispatchEvent(e);
  });
};

test('a gamepad works the page', async () => {
  const game = await GamePage.open(session.browser, `${session.server.url}index.html`,
                                   { before: (g) => g.page.evaluateOnNewDocument(PAD) });
  await game.waitForFirstFrame();
  await game.frames(30);
  const press = async (button) => {
    await game.page.evaluate((b) => window.switchbackPad.press(b, true), button);
    await game.gameSeconds(0.2);
    await game.page.evaluate((b) => window.switchbackPad.press(b, false), button);
    await game.gameSeconds(0.2);
  };
  await press(3);  // Y: the horn's key, nothing on the menu
  await game.fingers.tap(uiPoint('scenes/MainMenu.json', 'MenuCanvas/Keys'));
  await game.gameSeconds(0.3);
  await game.screenshot('gamepad_keys');
  await press(1);  // B: closes the panel
  await press(0);  // A: PLAY
  await game.waitForScreen('gamepad_loading', loadingShown, 10000);
  assert.deepEqual(game.errors, []);
  await game.close();
});
