// The game played by touch alone from a fresh install: PLAY, the forest mode, its first level
// and the first train (a fresh install's forest level goes straight to driving), then the level
// driven with two fingers at once, as on a phone: one slides the speed up and stays on the
// slider while the other holds RIGHT through the level's first junction, which must be taken to
// the right. Taken, the train drives on past it; without RIGHT held it stops there, which the
// second case shows, so the check tells the two apart. The phone buzzes as the hold begins, and
// longer at the wrong turn.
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
// holds RIGHT when `holdRight`. From the junction on, takes a picture of the 3D view every half
// second of game time and returns how much of it changed from each picture to the next. A
// moving train's view changes throughout; a stopped one's stands still but for its cuts (to the
// still view of the accident, then to the result). Counted in the game's own time, so a busy
// machine's slower frames neither shorten the drive nor let the result screen come early.
async function driveThroughTheJunction(game, prefix, holdRight) {
  const from = game.lines.length;
  await throttleOpen(game, 1);
  if (holdRight) await game.fingers.press(2, uiPoint('scenes/GamePlay.json', 'DrivingCanvas/RightButton'));
  // The train reaches the junction's trigger (the game logs the collision) at speed.
  await game.waitForLine(/^Collide$/, 90000, from);
  const view = { x: 300, y: 150, w: 680, h: 300 };  // between the HUD's controls
  const changes = [];
  let last = await game.screenshot(`${prefix}6_after_junction_0`);
  for (let i = 1; i <= 6; i++) {
    await game.gameSeconds(0.5);
    const next = await game.screenshot(`${prefix}6_after_junction_${i}`);
    changes.push(changedShare(last, next, view));
    last = next;
  }
  if (holdRight) await game.fingers.lift(2);
  await game.fingers.lift(1);
  return changes;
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
        // The phone's buzzes, as navigator.vibrate receives them.
        const spy = () => {
          window.switchbackBuzzes = [];
          navigator.vibrate = (ms) => { window.switchbackBuzzes.push(ms); return true; };
        };
        const game = await GamePage.open(browser, `${server.url}index.html`,
                                         { before: (g) => g.page.evaluateOnNewDocument(spy) });
        await tapToForestLevelOne(game, prefix);
        const changes = await driveThroughTheJunction(game, prefix, holdRight);
        // A short buzz as the junction's hold began (and ended); a long one at the wrong turn.
        const buzzes = await game.page.evaluate(() => window.switchbackBuzzes);
        t.diagnostic(`buzzes: ${buzzes.join(' ')} ms`);
        assert.ok(buzzes.length >= 1 && buzzes[0] < 100, `no short buzz at the hold: ${buzzes}`);
        if (!holdRight) assert.ok(buzzes.some((ms) => ms >= 200), `no long buzz at the mishap: ${buzzes}`);
        const shown = changes.map((c) => c.toFixed(3)).join(' ');
        t.diagnostic(`share of the view changed every half second after the junction: ${shown}`);
        const still = changes.filter((c) => c < 0.03).length;
        if (holdRight) assert.equal(still, 0, `the train stood after the junction (${shown})`);
        // Without RIGHT the train halts on the wrong branch: the view stands for most of the
        // samples, between the cut to the mishap camera and the result screen that follows.
        else assert.ok(still >= changes.length / 2, `the train drove on without RIGHT (${shown})`);
        assert.deepEqual(game.errors.filter((e) => !UNCANCELLABLE_TOUCH.test(e)), []);
      } finally {
        await browser.close();
      }
    });
  }
});
