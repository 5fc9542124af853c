// The page starts the game and the main menu renders: a full picture (the 3D backdrop, the
// buttons, the text: hundreds of colours, where a blank or failed canvas has a handful) and
// not one console error, uncaught exception or failed request on the way. Its sound waits for
// the first tap and is heard after it.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { browserSession, GamePage } from './lib/browser.mjs';
import { waitForNextScreen } from './lib/journey.mjs';
import { uiBox, uiPoint } from './lib/layout.mjs';
import { countColours } from './lib/png.mjs';

const session = browserSession();

test('the main menu renders with at least 200 colours and no console error', async () => {
  const game = await GamePage.open(session.browser, `${session.server.url}index.html`);
  await game.waitForFirstFrame();
  // Half a second of the menu running: its backdrop and buttons are up, and errors raised
  // while it runs count too.
  await game.frames(30);
  const shot = await game.screenshot('main_menu');
  const colours = countColours(shot);
  assert.ok(colours >= 200, `the main menu shows ${colours} colours (see main_menu.png)`);
  assert.deepEqual(game.errors, []);
  await game.close();
});

// Runs in the page before its own scripts: whatever plays into an audio context's speakers also
// goes to an analyser, whose loudest sample of the last moment window.sbLoudest() gives.
const LISTEN = `(() => {
  const connect = AudioNode.prototype.connect;
  let analyser = null;
  AudioNode.prototype.connect = function (target, ...rest) {
    if (target instanceof AudioDestinationNode && !analyser) {
      analyser = this.context.createAnalyser();
      connect.call(this, analyser);
    }
    return connect.call(this, target, ...rest);
  };
  const samples = new Float32Array(2048);
  window.sbLoudest = () => {
    if (!analyser) return 0;
    analyser.getFloatTimeDomainData(samples);
    return samples.reduce((loudest, s) => Math.max(loudest, Math.abs(s)), 0);
  };
})();`;

// As on a phone, nothing of the sound starts before the player's first gesture (not even an
// audio context); after a tap that hits no button, the menu's music, playing since the menu came
// up, is heard.
test('the sound starts at the first tap, and the menu music is heard after it', async () => {
  const game = await GamePage.open(session.browser, `${session.server.url}index.html`, {
    before: (g) => g.page.evaluateOnNewDocument(LISTEN),
  });
  await game.waitForFirstFrame();
  await game.frames(30);
  assert.equal(await game.page.evaluate(() => Boolean(window.Module.SDL2?.audioContext)), false,
               'an audio context was made before the first tap');
  await game.fingers.tap({ x: 3, y: 3 });
  await game.page.waitForFunction(() => window.sbLoudest() > 0.01, { timeout: 30000, polling: 100 });
  assert.equal(await game.page.evaluate(() => Module.SDL2.audioContext.state), 'running');
  assert.deepEqual(game.errors, []);
  await game.close();
});

// Exit, then yes, ends the game as far as a page can: the frames stop with status 0 (the save
// written), the page says the game has ended, and Play again starts it anew.
test('exit and yes end the game, and Play again starts it anew', async () => {
  const game = await GamePage.open(session.browser, `${session.server.url}index.html`);
  await game.waitForFirstFrame();
  await game.frames(30);
  const menu = await game.screenshot('exit_1_main_menu');
  await game.fingers.tap(uiPoint('scenes/MainMenu.json', 'MenuCanvas/Exit'));
  await waitForNextScreen(game, 'exit_2_prompt', menu, uiBox('scenes/MainMenu.json', 'ExitPrompt/Window'), 0.2);
  await game.fingers.tap(uiPoint('scenes/MainMenu.json', 'ExitPrompt/Window/Yes'));
  assert.equal(await game.waitForExit(10000), 0);
  assert.equal(await game.page.evaluate(() => getComputedStyle(document.getElementById('ended')).display), 'flex');
  await game.screenshot('exit_3_ended');
  const again = await game.page.$('#again');
  const box = await again.boundingBox();
  await Promise.all([game.page.waitForNavigation({ waitUntil: 'load' }),
                     game.fingers.tap({ x: box.x + box.width / 2, y: box.y + box.height / 2 })]);
  await game.page.waitForFunction(() => window.sbProbe.firstFrameMs, { timeout: 30000, polling: 20 });
  assert.deepEqual(game.errors, []);
  await game.close();
});
