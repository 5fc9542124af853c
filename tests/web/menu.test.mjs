// The page starts the game and the main menu renders: a full picture (the 3D backdrop, the
// buttons, the text: hundreds of colours, where a blank or failed canvas has a handful) and
// not one console error, uncaught exception or failed request on the way.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { browserSession, GamePage } from './lib/browser.mjs';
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
