// The game on the phone screens it must suit: the smallest landscape phone (640x360 CSS px) and
// a common one (915x412), both at 2 device pixels per CSS px. A player's way through every
// screen, by touch and by the keyboard's Esc, with a picture of each (build/tests/web/
// phone_WxH_*.png, looked at by hand; the desktop's smoke test measures the same screens' texts).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { browserSession, GamePage } from './lib/browser.mjs';
import { waitForNextScreen } from './lib/journey.mjs';
import { uiBox, uiPoint } from './lib/layout.mjs';
import { countColours } from './lib/png.mjs';

const session = browserSession();

// The least a finger's target is, in CSS px (the page's; about 9 mm on a phone).
const FINGER_TARGET = 48;
const PHONES = [{ width: 640, height: 360 }, { width: 915, height: 412 }];

for (const viewport of PHONES) {
  const prefix = `phone_${viewport.width}x${viewport.height}_`;
  test(`every screen at ${viewport.width}x${viewport.height} CSS px, ratio 2`, async () => {
    const game = await GamePage.open(session.browser, `${session.server.url}index.html`,
                                     { viewport, ratio: 2 });
    const at = (file, path) => uiPoint(file, path, viewport);
    const shots = [];
    const shot = async (name) => {
      const picture = await game.screenshot(prefix + name);
      assert.equal(picture.width, viewport.width * 2, `${name}: drawn at the device's pixels`);
      shots.push([name, countColours(picture)]);
      return picture;
    };
    // A tap, then the screen change's 3 s (and a little) in the game's own time.
    const tapAndWait = async (point, seconds = 3.4) => {
      await game.fingers.tap(point);
      await game.gameSeconds(seconds);
    };
    await game.waitForFirstFrame();
    await game.frames(30);
    const menu = await shot('01_main_menu');
    // KEYS is drawn smaller than a finger (28 CSS px tall at 640x360): a finger just inside the
    // 48 CSS px target it gets, under the button and not on it, opens the controls all the same.
    const keys = uiBox('scenes/MainMenu.json', 'MenuCanvas/Keys', viewport);
    const under = (FINGER_TARGET - keys.h) / 2 - 1;
    assert.ok(under >= 4, `KEYS is ${keys.h} CSS px tall: no room under it to tap`);
    await game.fingers.tap({ x: keys.x + keys.w / 2, y: keys.y + keys.h + under });
    await waitForNextScreen(game, `${prefix}02_keys_opening`, menu,
                            uiBox('scenes/MainMenu.json', 'KeysPanel/Window', viewport), 0.2);
    await shot('02_keys');
    await game.page.keyboard.press('Escape');
    await game.gameSeconds(0.3);
    await tapAndWait(at('scenes/MainMenu.json', 'Play'));
    await shot('03_mode_selection');
    await tapAndWait(at('scenes/Selection.json', 'ModeSelectionPanel/CityCard'), 0.5);
    await shot('04_city_levels');
    await game.fingers.tap(at('scenes/Selection.json', 'CityLevelGrid/Level2'));
    await game.gameSeconds(0.3);
    await shot('05_locked_level');
    await tapAndWait(at('scenes/Selection.json', 'CityLevelGrid/Level1'));
    await shot('06_train_selection');
    await game.fingers.tap(at('scenes/TrainSelection.json', 'Right'));
    await game.gameSeconds(0.2);
    await game.fingers.tap(at('scenes/TrainSelection.json', 'Buy'));
    await game.gameSeconds(0.3);
    await shot('07_buy_short');
    await game.page.keyboard.press('Escape');
    await game.gameSeconds(0.2);
    await game.fingers.tap(at('scenes/TrainSelection.json', 'Left'));
    await game.gameSeconds(0.2);
    await tapAndWait(at('scenes/TrainSelection.json', 'Next'), 1.0);
    await shot('08_loading');
    await game.gameSeconds(4.0);
    await shot('09_cut_scene');
    // A first cut-scene cannot be skipped: it runs its 25 s, then the level loads 3 s later.
    await game.gameSeconds(27.0);
    await shot('10_driving');
    await game.page.keyboard.press('Escape');  // pauses
    await game.gameSeconds(0.3);
    await shot('11_paused');
    await game.page.keyboard.press('Escape');  // resumes
    await game.gameSeconds(0.3);
    await shot('12_resumed');
    // The dialogs, the loading overlay and the pause panel are mostly one colour by design.
    for (const [name, colours] of shots)
      if (!['02_keys', '07_buy_short', '08_loading', '11_paused'].includes(name))
        assert.ok(colours >= 200, `${prefix}${name}.png shows ${colours} colours`);
    assert.deepEqual(game.errors, []);
    await game.close();
  });
}
