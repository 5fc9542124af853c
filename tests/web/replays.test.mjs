// The journals of tests/replays played back in the page (index.html?replay=URL&headless): each
// ends exactly as it was recorded by the native build, on clang, libc++ and WebAssembly, or says
// the first second at which the browser build's run differs.
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { browserSession, GamePage, serveWithScenarios } from './lib/browser.mjs';
import { ROOT } from './lib/paths.mjs';

const session = browserSession(serveWithScenarios);
const journals = readdirSync(join(ROOT, 'tests', 'replays')).filter((f) => f.endsWith('.sbj')).sort();

for (const name of journals) {
  test(`tests/replays/${name} ends as recorded in the page`, async () => {
    const game = await GamePage.open(session.browser,
                                     `${session.server.url}index.html?replay=replays/${name}&headless`);
    try {
      const status = await game.waitForExit(120000);
      assert.equal(status, 0, `status ${status}; the page said:\n${game.lines.join('\n')}`);
      assert.ok(game.lines.some((l) => l.includes(`replays/${name}: `) && l.includes(', as recorded (')),
                `no "as recorded" line; the page said:\n${game.lines.join('\n')}`);
      assert.deepEqual(game.errors, []);
    } finally {
      await game.close();
    }
  });
}
