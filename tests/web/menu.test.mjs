// The page starts the game and the main menu renders: a full picture (the 3D backdrop, the
// buttons, the text: hundreds of colours, where a blank or failed canvas has a handful) and
// not one console error, uncaught exception or failed request on the way.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { GamePage, launchBrowser, newProfile, removeProfile, startServer } from './lib/browser.mjs';
import { countColours } from './lib/png.mjs';

let server, browser, profile;
before(async () => {
  server = await startServer();
  profile = newProfile();
  browser = await launchBrowser(profile);
});
after(async () => {
  await browser?.close();
  await server?.close();
  removeProfile(profile);
});

test('the main menu renders with at least 200 colours and no console error', async () => {
  const game = await GamePage.open(browser, `${server.url}index.html`);
  const shot = await game.waitForScreen('main_menu', (p) => countColours(p) >= 200, 30000);
  // A few more frames: errors raised while the menu runs count too.
  await game.frames(30);
  assert.ok(countColours(shot) >= 200);
  assert.deepEqual(game.errors, []);
  await game.close();
});
