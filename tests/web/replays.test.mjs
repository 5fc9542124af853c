// The journals of tests/replays played back in the page (index.html?replay=URL&headless): each
// ends exactly as it was recorded by the native build, on clang, libc++ and WebAssembly, or says
// the first second at which the browser build's run differs. A replay reads only a journal of
// the page's own site, bounded in size and time, into a scratch folder, and says on the page why
// it could not play one; a windowed replay is seen.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync,
         writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { browserSession, GamePage, serveWithScenarios, startServer } from './lib/browser.mjs';
import { ROOT, WEB_DIR } from './lib/paths.mjs';
import { changedShare } from './lib/png.mjs';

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

// A served folder beside the build's for the hostile cases: a journal where the URL's path
// would put it in the save folder, one cut short, one past the size bound.
function hostileFolder() {
  const dir = mkdtempSync(join(tmpdir(), 'sb-replay-'));
  for (const entry of readdirSync(WEB_DIR)) symlinkSync(join(WEB_DIR, entry), join(dir, entry));
  mkdirSync(join(dir, 'saves', 'replays'), { recursive: true });
  const journal = readFileSync(join(ROOT, 'tests', 'replays', journals[0]));
  writeFileSync(join(dir, 'saves', 'replays', 'best-forest-7.sbj'), journal);
  writeFileSync(join(dir, 'cut.sbj'), journal.subarray(0, 300));
  writeFileSync(join(dir, 'huge.sbj'), Buffer.alloc(8 * 1024 * 1024 + 1));
  return dir;
}

// Each `?replay=` ends with status 1 and the reason in words on the page; none of them touches
// the save folder.
test('a hostile or broken ?replay= is refused in words, and the save folder stays empty', async () => {
  const dir = hostileFolder();
  const server = await startServer(dir);
  const elsewhere = server.url.replace('127.0.0.1', 'localhost');
  const cases = [
    ['saves/replays/best-forest-7.sbj', null],
    [`${elsewhere}saves/replays/best-forest-7.sbj`, /must come from this site/],
    ['data:application/octet-stream;base64,U0JK', /must come from this site/],
    ['missing.sbj', /missing\.sbj is not on the server \(HTTP 404\)/],
    ['cut.sbj', /cut\.sbj: byte 300: the journal ends in the middle of a record/],
    ['huge.sbj', /huge\.sbj is larger than 8 MB/],
    ['never.sbj', /never\.sbj did not come within 20 s/],
  ];
  try {
    for (const [replay, said] of cases) {
      const game = await GamePage.open(session.browser, `${server.url}index.html?replay=${replay}&headless`, {
        before: async (g) => {
          await g.page.setRequestInterception(true);
          g.page.on('request', (r) => { if (!r.url().endsWith('/never.sbj')) r.continue(); });
        },
      });
      try {
        const status = await game.waitForExit(60000);
        const shown = await game.page.evaluate(() => ({
          ended: !document.getElementById('ended').classList.contains('hidden'),
          why: document.getElementById('ended-why').textContent,
          saves: typeof FS === 'undefined' || !FS.analyzePath('/saves').exists ? []
            : FS.readdir('/saves').filter((f) => f[0] !== '.'),
        }));
        assert.deepEqual(shown.saves, [], `${replay}: the replay wrote into the save folder`);
        if (!said) continue;  // a good journal: it plays, from the scratch folder
        assert.equal(status, 1, replay);
        assert.ok(shown.ended, `${replay}: no end screen`);
        assert.match(shown.why, said, `${replay}: the page said "${shown.why}"`);
      } finally {
        await game.close();
      }
    }
  } finally {
    await server.close();
    rmSync(dir, { recursive: true, force: true });
  }
});

test('a windowed replay shows the level it plays, not the loading screen', async () => {
  const game = await GamePage.open(session.browser, `${session.server.url}index.html?replay=replays/${journals[0]}`);
  try {
    await game.page.waitForFunction(() => document.getElementById('loading').classList.contains('hidden'),
                                    { timeout: 60000, polling: 100 });
    await game.gameSeconds(1);
    const a = await game.screenshot('replay_windowed_1');
    await game.gameSeconds(1);
    const b = await game.screenshot('replay_windowed_2');
    assert.ok(changedShare(a, b, { x: 0, y: 0, w: a.width, h: a.height }) > 0.01, 'the replay does not move');
  } finally {
    await game.close();
  }
});
