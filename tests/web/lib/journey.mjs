// The way a player's thumb goes from the main menu into a level, shared by the touch test and
// the browser figures: PLAY, the forest mode, its first level, the first train. On a fresh
// install a forest level goes straight to driving (the city's first level opens on a cut-scene).
import { uiBox, uiPoint } from './layout.mjs';
import { changedShare, countColours } from './png.mjs';

const CENTRE = { x: 240, y: 120, w: 800, h: 480 };

// Waits until the picture inside `box` has changed from `before`'s by at least `share`, and the
// screen has settled (two pictures in a row alike): the next screen is up.
export async function waitForNextScreen(game, name, before, box, share = 0.3) {
  let last = null;
  return game.waitForScreen(name, (p) => {
    const settled = last && changedShare(last, p, box) < 0.02;
    last = p;
    return settled && changedShare(before, p, box) >= share;
  }, 30000);
}

// Taps from the main menu to forest level 1 with the first train; returns the first settled
// picture of the level. Every screen on the way is saved as PREFIX<step>_<screen>.png.
export async function tapToForestLevelOne(game, prefix) {
  const menu = await game.waitForScreen(`${prefix}1_main_menu`, (p) => countColours(p) >= 200, 30000);
  await game.fingers.tap(uiPoint('scenes/MainMenu.json', 'Play'));
  const modes = await waitForNextScreen(game, `${prefix}2_mode_selection`, menu, CENTRE);
  await game.fingers.tap(uiPoint('scenes/Selection.json', 'ModeSelectionPanel/ForestCard'));
  const levels = await waitForNextScreen(game, `${prefix}3_forest_levels`, modes,
                                         uiBox('scenes/Selection.json', 'ForestLevelGrid/Level2'));
  await game.fingers.tap(uiPoint('scenes/Selection.json', 'ForestLevelGrid/Level1'));
  const trains = await waitForNextScreen(game, `${prefix}4_train_selection`, levels, CENTRE);
  await game.fingers.tap(uiPoint('scenes/TrainSelection.json', 'Next'));
  return waitForNextScreen(game, `${prefix}5_driving`, trains, CENTRE);
}

// Finger `id` on the speed slider's foot, slid to its top, left there.
export async function throttleOpen(game, id) {
  const slider = uiBox('scenes/GamePlay.json', 'DrivingCanvas/SpeedSlider');
  const bottom = { x: slider.x + slider.w / 2, y: slider.y + slider.h - 8 };
  await game.fingers.press(id, bottom);
  await game.fingers.slide(id, { x: bottom.x, y: slider.y + 8 }, 12, 40);
}
