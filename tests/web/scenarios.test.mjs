// The scenario runner in the page: tests/scenarios scripts run through index.html?scenario=URL
// pass there as they do in the native build (menus, driving, the store), a failing script ends
// with status 1 and the native runner's FILE:LINE line, and ?autoplay plays the whole campaign
// with the same per-level results as `switchback --autoplay`.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { test } from 'node:test';
import { join } from 'node:path';
import { browserSession, GamePage, serveWithScenarios } from './lib/browser.mjs';
import { ROOT } from './lib/paths.mjs';

// Menus, the settings and shop (both write the store), driving by the controls, a level driven
// to a gentle stop with its reward.
const SCENARIOS = ['menus_main_menu', 'menus_selection', 'menus_settings', 'menus_shop',
                   'gameplay_controls', 'gameplay_gentle_stop'];

const session = browserSession(serveWithScenarios);

async function runScenario(url) {
  const game = await GamePage.open(session.browser, url);
  try {
    const status = await game.waitForExit(120000);
    return { status, lines: game.lines, errors: game.errors };
  } finally {
    await game.close();
  }
}

for (const name of SCENARIOS) {
  test(`tests/scenarios/${name}.scn passes in the page`, async () => {
    const run = await runScenario(`${session.server.url}index.html?scenario=scenarios/${name}.scn`);
    assert.equal(run.status, 0, `status ${run.status}; the page said:\n${run.lines.join('\n')}`);
    assert.deepEqual(run.errors, []);
  });
}

test('a failing scenario ends with status 1 and says which line failed', async () => {
  const run = await runScenario(`${session.server.url}index.html?scenario=fixtures/fails_on_line_4.scn`);
  assert.equal(run.status, 1);
  assert.ok(run.lines.some((l) => /fails_on_line_4\.scn:4: expected scene GamePlay, got MainMenu/.test(l)),
            `no FILE:LINE line; the page said:\n${run.lines.join('\n')}`);
});

test('?autoplay plays the whole campaign with the native build\'s results', async () => {
  const native = execFileSync(join(ROOT, 'build', 'switchback'), ['--autoplay'], { encoding: 'utf8' });
  const outcomes = (text) => text.split('\n').map((l) => l.match(/^((?:city|forest) \d+ train \d+: \w+) in [\d.]+ s$/))
    .filter(Boolean).map((m) => m[1]);
  const expected = outcomes(native);
  assert.equal(expected.length, 20, `the native campaign printed:\n${native}`);
  const run = await runScenario(`${session.server.url}index.html?autoplay`);
  assert.equal(run.status, 0, `status ${run.status}; the page said:\n${run.lines.join('\n')}`);
  assert.deepEqual(outcomes(run.lines.join('\n')), expected);
  assert.deepEqual(run.errors, []);
});
