// The page starts the game and the main menu renders: a full picture (the 3D backdrop, the
// buttons, the text: hundreds of colours, where a blank or failed canvas has a handful) and
// not one console error, uncaught exception or failed request on the way.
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
