// The way a player's thumb goes from the main menu into a level, shared by the touch test and
// the browser figures: PLAY, the forest mode, its first level, the first train. On a fresh
// install a forest level goes straight to driving (the city's first level opens on a cut-scene).
import { uiBox, uiPoint } from './layout.mjs';
import { changedShare } from './png.mjs';

const CENTRE = { x: 240, y: 120, w: 800, h: 480 };
// The loading overlay's backdrop between its "Loading..." line and its tip: nothing but the
// backdrop's dark colour (the prefab's, over 4 % of the screen behind it) when the overlay is up.
const LOADING_TEXT = uiBox('prefabs/loading_overlay.json', 'Loading');
const TIP = uiBox('prefabs/loading_overlay.json', 'Tip');
const BACKDROP = [13, 18, 26];

// Whether the loading overlay is up: that row of the backdrop is its colour all along.
export function loadingShown(picture) {
  const y = Math.round((LOADING_TEXT.y + LOADING_TEXT.h + TIP.y) / 2);
  let matching = 0, total = 0;
  for (let x = Math.ceil(LOADING_TEXT.x); x < LOADING_TEXT.x + LOADING_TEXT.w; x++, total++) {
    const i = (y * picture.width + x) * picture.channels;
    const px = [picture.data[i], picture.data[i + 1], picture.data[i + 2]];
    if (BACKDROP.every((v, k) => px[k] >= v - 4 && px[k] <= v + 14)) matching++;
  }
  return matching >= total * 0.95;
}

// Waits until the next screen is up: no loading overlay, the picture inside `box` changed from
// `before`'s by at least `share`, and settled (two pictures in a row alike).
export async function waitForNextScreen(game, name, before, box, share = 0.3) {
  let last = null;
  return game.waitForScreen(name, (p) => {
    const settled = last && changedShare(last, p, box) < 0.02;
    last = p;
    return settled && !loadingShown(p) && changedShare(before, p, box) >= share;
  }, 30000);
}

// Taps from the main menu to forest level 1 with the first train; returns the first settled
// picture of the level. Every screen on the way is saved as PREFIX<step>_<screen>.png.
// `beforeNext()` runs on the train selection, before the tap that loads the level.
export async function tapToForestLevelOne(game, prefix, beforeNext = null) {
  await game.waitForFirstFrame();
  await game.frames(30);
  const menu = await game.screenshot(`${prefix}1_main_menu`);
  await game.fingers.tap(uiPoint('scenes/MainMenu.json', 'Play'));
  const modes = await waitForNextScreen(game, `${prefix}2_mode_selection`, menu, CENTRE);
  await game.fingers.tap(uiPoint('scenes/Selection.json', 'ModeSelectionPanel/ForestCard'));
  const levels = await waitForNextScreen(game, `${prefix}3_forest_levels`, modes,
                                         uiBox('scenes/Selection.json', 'ForestLevelGrid/Level2'));
  await game.fingers.tap(uiPoint('scenes/Selection.json', 'ForestLevelGrid/Level1'));
  const trains = await waitForNextScreen(game, `${prefix}4_train_selection`, levels, CENTRE);
  if (beforeNext) await beforeNext();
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

