// The page's life around the game: the levels come after the menu, and a level picked before
// they have arrived comes first and waits under the page's loading bar (which shows its real
// bytes); a new build waits for the player's word on the main menu; a phone turned upright
// pauses the level, which stays paused when it turns back; a browser that cannot run the game is
// told so plainly.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { appendFileSync, copyFileSync, mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync,
         writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { browserSession, GamePage, startServer, VIEWPORT } from './lib/browser.mjs';
import { tapToForestLevelOne, throttleOpen, waitForNextScreen } from './lib/journey.mjs';
import { uiBox, uiPoint } from './lib/layout.mjs';
import { changedShare } from './lib/png.mjs';
import { WEB_DIR } from './lib/paths.mjs';

const session = browserSession();
const CENTRE = { x: 240, y: 120, w: 800, h: 480 };
const LEVEL_PACK = /\/level-([\w-]+)\.[0-9a-f]+\.pack$/;

// The build with its level packs listed the other way round (forest10, city10, forest09, ...),
// so that the first levels are the last the page fetches by itself (and its worker checking that
// page by its own length and hash); { server, remove }.
async function serveLevelsReversed() {
  const dir = mkdtempSync(join(tmpdir(), 'sb-reversed-'));
  for (const f of readdirSync(WEB_DIR)) {
    if (!f.startsWith('index.html') && !f.startsWith('sw.js')) symlinkSync(join(WEB_DIR, f), join(dir, f));
  }
  const index = Buffer.from(readFileSync(join(WEB_DIR, 'index.html'), 'utf8')
    .replace(/(window\.switchbackBuild = )(.*);<\/script>/, (_, start, json) => {
      const build = JSON.parse(json);
      build.levels.reverse();
      return `${start}${JSON.stringify(build)};</script>`;
    }));
  writeFileSync(join(dir, 'index.html'), index);
  writeFileSync(join(dir, 'sw.js'), readFileSync(join(WEB_DIR, 'sw.js'), 'utf8').replace(/"index\.html":\[\d+,"[0-9a-f]+"\]/,
    `"index.html":[${index.length},"${createHash('sha256').update(index).digest('hex')}"]`));
  const server = await startServer(dir);
  return { server, remove: async () => { await server.close(); rmSync(dir, { recursive: true, force: true }); } };
}

// The page with the level packs' downloads held until released, one by one or all (each test its
// own browser context, so nothing comes from another test's cache or worker). `requested`: the
// packs' names (forest01) in the order the page asked for them.
async function withLevelsHeld(server) {
  const context = await session.browser.createBrowserContext();
  const held = new Map();
  const released = new Set();
  const requested = [];
  let requestedAt = null;
  let all = false;
  const game = await GamePage.open(context, `${server.url}index.html`, {
    before: async (g) => {
      await g.page.setRequestInterception(true);
      g.page.on('request', (r) => {
        const m = LEVEL_PACK.exec(new URL(r.url()).pathname);
        if (!m) return r.continue();
        requestedAt ??= Date.now();
        requested.push(m[1]);
        if (all || released.has(m[1])) return r.continue();
        held.set(m[1], r);
      });
    },
  });
  return {
    game, context, requested, held,
    requestedAt: () => requestedAt,
    release(name) {
      released.add(name);
      held.get(name)?.continue();
      held.delete(name);
    },
    releaseAll() {
      all = true;
      for (const r of held.values()) r.continue();
      held.clear();
    },
  };
}

test('the levels come once the menu is up, a few at a time; a level picked before comes first and waits for its own file alone', async () => {
  const reversed = await serveLevelsReversed();
  const run = await withLevelsHeld(reversed.server);
  const { game } = run;
  try {
    await game.waitForFirstFrame();
    const drawnAt = await game.page.evaluate(() => sbProbe.firstFrameAt);
    await game.frames(30);
    assert.ok(run.requestedAt() !== null, 'the levels were never asked for');
    assert.ok(run.requestedAt() >= drawnAt - 5, 'the levels were asked for before the menu was drawn');
    assert.deepEqual(run.requested, ['forest10', 'city10', 'forest09', 'city09'], 'not the first four of the list, four at a time');
    const menu = await game.screenshot('page_1_main_menu');
    await game.fingers.tap(uiPoint('scenes/MainMenu.json', 'Play'));
    const modes = await waitForNextScreen(game, 'page_2_modes', menu, CENTRE);
    await game.fingers.tap(uiPoint('scenes/Selection.json', 'ModeSelectionPanel/ForestCard'));
    const levels = await waitForNextScreen(game, 'page_3_levels', modes,
                                           uiBox('scenes/Selection.json', 'ForestLevelGrid/Level2'));
    await game.fingers.tap(uiPoint('scenes/Selection.json', 'ForestLevelGrid/Level1'));
    const trains = await waitForNextScreen(game, 'page_4_trains', levels, CENTRE);
    await game.fingers.tap(uiPoint('scenes/TrainSelection.json', 'Next'));
    // The game's 3 s overlay, then GamePlay waits for the played level's file, asked for at once
    // beside the four still on their way: the page's bar at 0 % of that file.
    await game.page.waitForFunction(() => !document.getElementById('loading').classList.contains('hidden'),
                                    { timeout: 20000, polling: 50 });
    const shown = await game.page.evaluate(() => ({
      text: document.getElementById('progress').textContent,
      width: document.getElementById('fill').style.width,
    }));
    assert.equal(shown.text, 'Loading… 0%');
    assert.equal(parseFloat(shown.width), 0);
    await game.screenshot('page_5_waiting_for_the_level');
    assert.deepEqual(run.requested, [...['forest10', 'city10', 'forest09', 'city09'], 'forest01']);
    await sleep(1000);
    assert.ok(await game.page.evaluate(() => !document.getElementById('loading').classList.contains('hidden')),
              'the wait ended with the level still held');
    // Its file alone lets the level load and drive; the others are still held, and no other
    // started meanwhile.
    run.release('forest01');
    const driving = await waitForNextScreen(game, 'page_6_driving', trains, CENTRE);
    assert.ok(await game.page.evaluate(() => document.getElementById('loading').classList.contains('hidden')));
    assert.deepEqual([...run.held.keys()], ['forest10', 'city10', 'forest09', 'city09']);
    assert.deepEqual(run.requested, [...['forest10', 'city10', 'forest09', 'city09'], 'forest01']);
    await throttleOpen(game, 1);
    await game.fingers.lift(1);
    await game.gameSeconds(1);
    const moving = await game.screenshot('page_7_moving');
    assert.ok(changedShare(driving, moving, CENTRE) > 0.02, 'the train did not move');
    // The rest then come, each once, and the worker is registered with everything in.
    run.releaseAll();
    await game.page.waitForFunction(() => navigator.serviceWorker.controller, { timeout: 60000, polling: 100 });
    assert.equal(run.requested.length, 20);
    assert.equal(new Set(run.requested).size, 20);
    assert.deepEqual(game.errors, []);
  } finally {
    await run.context.close();
    await reversed.remove();
  }
});

test('a phone turned upright pauses the level, and turned back shows it paused', async () => {
  const context = await session.browser.createBrowserContext();
  try {
    const game = await GamePage.open(context, `${session.server.url}index.html`);
    const driving = await tapToForestLevelOne(game, 'page_turn_');
    await throttleOpen(game, 1);
    await game.fingers.lift(1);
    await game.gameSeconds(1);
    const moving = await game.screenshot('page_turn_6_moving');
    assert.ok(changedShare(driving, moving, CENTRE) > 0.02, 'the train did not move before the turn');
    await game.page.setViewport({ width: VIEWPORT.height, height: VIEWPORT.width, deviceScaleFactor: 1,
                                  hasTouch: true });
    assert.ok(await game.page.evaluate(() => matchMedia('(orientation: portrait) and (pointer: coarse)').matches),
              'the page is not upright on a touch screen');
    await game.frames(10);
    await game.page.setViewport({ ...VIEWPORT, deviceScaleFactor: 1, hasTouch: true });
    await game.frames(10);
    const paused = await game.screenshot('page_turn_7_back_paused');
    await game.gameSeconds(1.5);
    const later = await game.screenshot('page_turn_8_still_paused');
    const panel = uiBox('scenes/GamePlay.json', 'PausePanel');
    assert.ok(changedShare(moving, paused, panel) > 0.2, 'no pause panel after the turn back');
    assert.ok(changedShare(paused, later, CENTRE) < 0.01, 'the level went on after the turn back');
    // Resume: the level drives on.
    await game.fingers.tap(uiPoint('scenes/GamePlay.json', 'PausePanel/ResumeButton'));
    await game.gameSeconds(1);
    const resumed = await game.screenshot('page_turn_9_resumed');
    assert.ok(changedShare(later, resumed, CENTRE) > 0.02, 'the level did not resume');
  } finally {
    await context.close();
  }
});

test('a browser without WebGL 2 or WebAssembly exceptions is told which browsers run the game', async () => {
  const cases = [
    ['no WebGL 2', () => { delete window.WebGL2RenderingContext; }],
    ['no exceptions', () => {
      const validate = WebAssembly.validate;
      WebAssembly.validate = (bytes) => (new Uint8Array(bytes).includes(25) && bytes.length < 40 ? false : validate(bytes));
    }],
  ];
  for (const [name, take] of cases) {
    const context = await session.browser.createBrowserContext();
    try {
      const page = await context.newPage();
      await page.evaluateOnNewDocument(take);
      await page.goto(`${session.server.url}index.html`, { waitUntil: 'load' });
      await page.waitForFunction(() => !document.getElementById('unsupported').classList.contains('hidden'),
                                 { timeout: 10000 });
      const text = await page.evaluate(() => document.getElementById('unsupported').innerText);
      assert.match(text, /This browser cannot run the game/, name);
      assert.match(text, /Chrome.*Firefox.*Safari/s, name);
      assert.equal(await page.evaluate(() => typeof window.Module), 'undefined', `${name}: the game started`);
    } finally {
      await context.close();
    }
  }
});

test('a new build waits: offered on the main menu, used once the player agrees', async () => {
  // A copy of the build whose worker script can change, as a new build's would.
  const dir = mkdtempSync(join(tmpdir(), 'sb-update-'));
  for (const f of readdirSync(WEB_DIR)) {
    if (f.startsWith('sw.js')) copyFileSync(join(WEB_DIR, 'sw.js'), join(dir, 'sw.js'));
    else symlinkSync(join(WEB_DIR, f), join(dir, f));
  }
  const server = await startServer(dir);
  const context = await session.browser.createBrowserContext();
  try {
    const game = await GamePage.open(context, `${server.url}index.html`);
    await game.waitForFirstFrame();
    await game.page.waitForFunction(() => navigator.serviceWorker.controller, { timeout: 30000, polling: 100 });
    const offered = () => game.page.evaluate(() => !document.getElementById('update').classList.contains('hidden'));
    assert.equal(await offered(), false, 'offered with no new build');
    await game.page.evaluate(() => { window.sbSamePage = true; });
    appendFileSync(join(dir, 'sw.js'), '// the next build\n');
    await game.page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    await game.page.waitForFunction(() => !document.getElementById('update').classList.contains('hidden'),
                                    { timeout: 30000, polling: 100 });
    // The new worker waits; the page runs on, on the old one.
    const state = await game.page.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      return { waiting: !!r.waiting, same: window.sbSamePage === true };
    });
    assert.deepEqual(state, { waiting: true, same: true });
    await game.page.click('#update-now');
    await game.page.waitForFunction(() => window.sbSamePage === undefined && window.sbProbe &&
                                    window.sbProbe.firstFrameMs, { timeout: 30000, polling: 100 });
    const after = await game.page.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      return { waiting: !!r.waiting, controlled: !!navigator.serviceWorker.controller };
    });
    assert.deepEqual(after, { waiting: false, controlled: true });
  } finally {
    await context.close();
    await server.close();
    rmSync(dir, { recursive: true, force: true });
  }
});

test('after the first visit the game starts and loads a level with the server gone', async () => {
  const server = await startServer();
  const context = await session.browser.createBrowserContext();
  try {
    const first = await GamePage.open(context, `${server.url}index.html`);
    await first.waitForFirstFrame();
    // The worker is registered once the page has everything, and keeps every file of the build:
    // each level's pack too, not only the one played.
    await first.page.waitForFunction(() => navigator.serviceWorker.controller, { timeout: 30000, polling: 100 });
    const missing = await first.page.evaluate(async () => {
      const kept = [];
      for (const name of await caches.keys()) {
        for (const r of await (await caches.open(name)).keys()) kept.push(new URL(r.url).pathname.split('/').pop());
      }
      return switchbackBuild.levels.map((l) => l.file).filter((f) => !kept.includes(f));
    });
    assert.deepEqual(missing, []);
    assert.equal(await first.page.evaluate(() => switchbackBuild.levels.length), 20);
    // By itself the page fetched the two levels a new player can pick in its first four at once.
    const firstFour = await first.page.evaluate((pattern) => performance.getEntriesByType('resource')
      .filter((e) => new RegExp(pattern).test(new URL(e.name).pathname))
      .sort((a, b) => a.startTime - b.startTime).slice(0, 4)
      .map((e) => new RegExp(pattern).exec(new URL(e.name).pathname)[1]), LEVEL_PACK.source);
    assert.deepEqual(firstFour.sort(), ['city01', 'city02', 'forest01', 'forest02']);
    await first.close();
    await server.close();
    const game = await GamePage.open(context, server.url + 'index.html');
    await tapToForestLevelOne(game, 'page_offline_');
    assert.deepEqual(game.errors.filter((e) => !/remote\.json/.test(e)), []);
  } finally {
    await context.close();
    await server.close();
  }
});
