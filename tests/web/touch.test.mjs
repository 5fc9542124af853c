// The game played by touch alone from a fresh install: PLAY, the forest mode, its first level
// and the first train (a fresh install's forest level goes straight to driving), then the level
// driven with two fingers at once, as on a phone: one slides the speed up and stays on the
// slider while the other holds RIGHT through the level's first junction, which must be taken to
// the right. Taken, the train drives on past it; without RIGHT held it stops there, which the
// second case shows, so the check tells the two apart.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { GamePage, launchBrowser, newProfile, removeProfile, startServer } from './lib/browser.mjs';
import { tapToForestLevelOne, throttleOpen } from './lib/journey.mjs';
import { uiPoint } from './lib/layout.mjs';
import { changedShare } from './lib/png.mjs';

// Chromium's note that a touchstart came uncancellable: it does so with the first touch on a
// scene the game has just loaded (the page's touch handlers are on the canvas, not passive, and
// the canvas has touch-action: none, so nothing scrolls or zooms either way). Not the game's error.
const UNCANCELLABLE_TOUCH = /Ignored attempt to cancel a touchstart event with cancelable=false/;

let server;
const profiles = [];
before(async () => {
  server = await startServer();
});
after(async () => {
  await server?.close();
  for (const p of profiles) removeProfile(p);
});

// Drives the level's first stretch: finger 1 slides the speed to the top and stays; finger 2
// holds RIGHT when `holdRight`. Returns how much of the 3D view changed over two seconds of
// frames once the train has had time to pass the junction (a moving train's view changes
// throughout; a stopped one's camera cuts to a still view of the accident). Counted in frames,
// not wall time, so a busy machine's slower frames do not shorten the drive.
async function driveThroughTheJunction(game, prefix, holdRight) {
  const from = game.lines.length;
  await throttleOpen(game, 1);
  if (holdRight) await game.fingers.press(2, uiPoint('scenes/GamePlay.json', 'DrivingCanvas/RightButton'));
  // The train reaches the junction's trigger (the game logs the collision) at speed.
  await game.waitForLine(/^Collide$/, 90000, from);
  await game.frames(180);
  const view = { x: 300, y: 150, w: 680, h: 300 };  // between the HUD's controls
  const a = await game.screenshot(`${prefix}6_after_junction_a`);
  await game.frames(120);
  const b = await game.screenshot(`${prefix}7_after_junction_b`);
  if (holdRight) await game.fingers.lift(2);
  await game.fingers.lift(1);
  return changedShare(a, b, view);
}

// The two drives run side by side, each in a browser of its own.
describe('driving by touch', { concurrency: 2 }, () => {
  for (const { holdRight, prefix } of [{ holdRight: true, prefix: 'touch_right_' },
                                        { holdRight: false, prefix: 'touch_none_' }]) {
    test(`a level driven by touch, RIGHT ${holdRight ? 'held' : 'not held'} through the junction`, async (t) => {
      const profile = newProfile();
      profiles.push(profile);
      const browser = await launchBrowser(profile);
      try {
        const game = await GamePage.open(browser, `${server.url}index.html`);
        await tapToForestLevelOne(game, prefix);
        const changed = await driveThroughTheJunction(game, prefix, holdRight);
        t.diagnostic(`${changed.toFixed(3)} of the view changed over 120 frames after the junction`);
        if (holdRight) assert.ok(changed > 0.1, `the train stood after the junction (${changed} of the view changed)`);
        else assert.ok(changed < 0.03, `the train drove on without RIGHT (${changed} of the view changed)`);
        assert.deepEqual(game.errors.filter((e) => !UNCANCELLABLE_TOUCH.test(e)), []);
      } finally {
        await browser.close();
      }
    });
  }
});
