// The page in the browser's language: navigator.languages picks the game's language; Japanese
// fetches its own font (a pack of its own) and the menu shows in Japanese once it is in, while
// a browser in any other language never asks for that font. Pictures of the main menu and its
// settings panel at 640x360 CSS px (ratio 2) in German and Japanese go to build/tests/web/.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { browserSession, GamePage, startServer } from './lib/browser.mjs';
import { uiBox, uiPoint } from './lib/layout.mjs';
import { changedShare } from './lib/png.mjs';

const session = browserSession();
const PHONE = { width: 640, height: 360 };
// In the pictures' pixels (1280x720: the phone's CSS px at ratio 2).
const SETTINGS_WINDOW = uiBox('prefabs/settings_panel.json', 'Window');
const FONT_PACK = /\/font-[\w-]+\.[0-9a-f]+\.pack$/;

// The game in a browser whose languages are `languages`, with the font packs it asks for.
async function openIn(server, languages) {
  const context = await session.browser.createBrowserContext();
  const fonts = [];
  const game = await GamePage.open(context, `${server.url}index.html`, {
    viewport: PHONE,
    ratio: 2,
    before: async (g) => {
      await g.page.evaluateOnNewDocument((list) => {
        Object.defineProperty(navigator, 'languages', { get: () => list });
        Object.defineProperty(navigator, 'language', { get: () => list[0] });
      }, languages);
      g.page.on('request', (r) => {
        if (FONT_PACK.test(new URL(r.url()).pathname)) fonts.push(new URL(r.url()).pathname);
      });
    },
  });
  return { game, fonts, close: () => context.close() };
}

// Pictures of the main menu, then of its settings panel once it is open.
async function menuAndSettings(game, name) {
  await game.frames(30);
  const menu = await game.screenshot(`languages_${name}_main_menu`);
  await game.fingers.tap(uiPoint('scenes/MainMenu.json', 'Settings', PHONE));
  await game.waitForScreen(`languages_${name}_settings`,
                           (p) => changedShare(menu, p, SETTINGS_WINDOW) > 0.3, 30000);
}

test('a German browser plays in German and never fetches the Japanese font', async () => {
  const server = await startServer();
  const run = await openIn(server, ['de-DE', 'de', 'en']);
  try {
    await run.game.waitForFirstFrame();
    await run.game.waitForLine(/^texts: Deutsch \(de\)$/, 20000);
    // The page's own words too: the notice to turn the phone, in German from the start.
    assert.equal(await run.game.page.$eval('#turn [data-text]', (e) => e.textContent),
                 'Dreh dein Handy quer, um zu spielen');
    await menuAndSettings(run.game, 'de');
    assert.deepEqual(run.fonts, [], 'a font pack was fetched for German');
    assert.deepEqual(run.game.errors, []);
  } finally {
    await run.close();
    await server.close();
  }
});

test('a Japanese browser fetches the Japanese font and then shows the game in Japanese', async () => {
  const server = await startServer();
  const run = await openIn(server, ['ja-JP', 'en-US']);
  try {
    await run.game.waitForFirstFrame();
    await run.game.waitForLine(/^texts: 日本語 \(ja\)$/, 20000);
    assert.equal(run.fonts.length, 1, `font packs fetched: ${run.fonts}`);
    await menuAndSettings(run.game, 'ja');
    assert.deepEqual(run.game.errors, []);
  } finally {
    await run.close();
    await server.close();
  }
});
