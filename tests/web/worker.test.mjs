// The service worker under a bad deploy and a cleared cache: a new build whose menus pack the
// host serves cut short (status 200) is not installed, leaves no cache behind, and the game starts
// on the build before; once the host is mended the new build is offered (beside the main menu's
// buttons, at both phone sizes) and starts. A cache that lost its files, or holds a copy cut
// short, is filled again and mended by the next start online, and the game then starts offline.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, cpSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync,
         writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { browserSession, GamePage, startServer } from './lib/browser.mjs';
import { uiBox } from './lib/layout.mjs';
import { ROOT, WEB_DIR } from './lib/paths.mjs';

const session = browserSession();
const MENU_BUTTONS = ['Play', 'WatchVideo', 'Settings', 'RateUs', 'MoreGames', 'Privacy', 'Exit', 'Money'];

// The next build: the tree's page written again (cmake/web_page.mjs) with one more asset, so that
// its menus pack, and so its worker, differ from build/web's. Returns its folder.
function nextBuild(work) {
  const assets = join(work, 'assets');
  cpSync(join(ROOT, 'assets'), assets, { recursive: true });
  writeFileSync(join(assets, 'config', 'deploy-note.txt'), 'the next build\n');
  const out = join(work, 'next');
  cpSync(WEB_DIR, out, { recursive: true, preserveTimestamps: true });  // compressed once only
  execFileSync(process.execPath, [join(ROOT, 'cmake', 'web_page.mjs'), join(ROOT, 'build-web', 'web-stage'),
                                  join(ROOT, 'web'), assets, join(ROOT, 'build-web', 'web-fonts'), out],
               { stdio: 'ignore' });
  return out;
}

// The served folder made to hold `build`'s files (links, the worker a copy); `cut`: a file served
// at half its length, with no compressed copy beside it.
function deploy(site, build, cut = null) {
  for (const f of readdirSync(site)) rmSync(join(site, f), { force: true });
  for (const f of readdirSync(build)) {
    if (cut && f.startsWith(cut + '.')) continue;
    if (f === cut) {
      const bytes = readFileSync(join(build, f));
      writeFileSync(join(site, f), bytes.subarray(0, bytes.length >> 1));
    } else if (f.startsWith('sw.js')) copyFileSync(join(build, f), join(site, f));
    else symlinkSync(join(build, f), join(site, f));
  }
}

const buildOf = (dir) => JSON.parse(/window\.switchbackBuild = (.*);<\/script>/
  .exec(readFileSync(join(dir, 'index.html'), 'utf8'))[1]);

// The worker asked for the build on the host; resolves once its install has ended either way.
const checkForUpdate = (game) => game.page.evaluate(async () => {
  const r = await navigator.serviceWorker.getRegistration();
  await r.update();
  while (r.installing) await new Promise((resolve) => setTimeout(resolve, 100));
  return { waiting: !!r.waiting, caches: (await caches.keys()).length };
});

const overlaps = (a, b) => a.x < b.x + b.w && b.x < a.x + a.width && a.y < b.y + b.h && b.y < a.y + a.height;

test('a pack cut short on the host is never installed; once mended the new build is offered and starts', async () => {
  const work = mkdtempSync(join(tmpdir(), 'sb-deploy-'));
  const site = join(work, 'site');
  mkdirSync(site);
  const next = nextBuild(work);
  const nextMenus = buildOf(next).menus;
  assert.notEqual(nextMenus, buildOf(WEB_DIR).menus);
  deploy(site, WEB_DIR);
  const server = await startServer(site);
  const context = await session.browser.createBrowserContext();
  const phone = { width: 915, height: 412 };
  try {
    let game = await GamePage.open(context, `${server.url}index.html`, { viewport: phone, ratio: 2 });
    await game.waitForFirstFrame();
    await game.page.waitForFunction(() => navigator.serviceWorker.controller, { timeout: 60000, polling: 100 });

    deploy(site, next, nextMenus);
    assert.deepEqual(await checkForUpdate(game), { waiting: false, caches: 1 },
                     'the cut build was installed, or its cache left behind');
    await game.close();
    game = await GamePage.open(context, `${server.url}index.html`, { viewport: phone, ratio: 2 });
    await game.waitForFirstFrame();
    assert.notEqual(await game.page.evaluate(() => switchbackBuild.menus), nextMenus);

    deploy(site, next);
    assert.deepEqual(await checkForUpdate(game), { waiting: true, caches: 2 });
    await game.page.waitForFunction(() => !document.getElementById('update').classList.contains('hidden'),
                                    { timeout: 30000, polling: 100 });
    for (const viewport of [phone, { width: 640, height: 360 }]) {
      await game.page.setViewport({ ...viewport, deviceScaleFactor: 2, hasTouch: true });
      await game.frames(10);
      await game.screenshot(`worker_update_${viewport.width}x${viewport.height}`);
      const banner = await game.page.evaluate(() => document.getElementById('update').getBoundingClientRect().toJSON());
      for (const name of MENU_BUTTONS) {
        assert.ok(!overlaps(banner, uiBox('scenes/MainMenu.json', `MenuCanvas/${name}`, viewport)),
                  `at ${viewport.width}x${viewport.height} the update covers ${name}`);
      }
    }
    await game.page.click('#update-now');
    await game.page.waitForFunction((m) => window.switchbackBuild.menus === m && window.sbProbe.firstFrameMs,
                                    { timeout: 60000, polling: 100 }, nextMenus);
    await game.close();
  } finally {
    await context.close();
    await server.close();
    rmSync(work, { recursive: true, force: true });
  }
});

// Every file of the build is in the worker's cache, whole.
const cacheWhole = (game) => game.page.evaluate(async () => {
  const cache = await caches.open((await caches.keys()).find((k) => k.startsWith('switchback-')) ?? 'none');
  const b = window.switchbackBuild;
  const sizes = [[b.menus, b.sizes.menus], [b.wasm, b.sizes.wasm], ...b.levels.map((l) => [l.file, l.size])];
  for (const [name, size] of sizes) {
    const kept = await cache.match(name);
    if (!kept || (await kept.arrayBuffer()).byteLength !== size) return false;
  }
  return !!(await cache.match('index.html')) && !!(await cache.match(b.code));
});

test('a cache cleared or holding a cut copy is mended by the next start online; then the game starts offline', async () => {
  const server = await startServer();
  const context = await session.browser.createBrowserContext();
  const url = `${server.url}index.html`;
  const wholeSoon = async (game) => {
    for (let i = 0; i < 120; i++) {
      if (await cacheWhole(game)) return true;
      await sleep(500);
    }
    return false;
  };
  try {
    let game = await GamePage.open(context, url);
    await game.waitForFirstFrame();
    await game.page.waitForFunction(() => navigator.serviceWorker.controller, { timeout: 60000, polling: 100 });
    assert.ok(await wholeSoon(game), 'the first visit did not keep the build');
    await game.page.evaluate(async () => { for (const k of await caches.keys()) await caches.delete(k); });
    await game.close();

    game = await GamePage.open(context, url);
    await game.waitForFirstFrame();
    assert.ok(await wholeSoon(game), 'the start after the cache was cleared did not keep the build again');
    // The menus pack cut to half in the cache: the next start fetches it whole and keeps that.
    await game.page.evaluate(async () => {
      const cache = await caches.open((await caches.keys()).find((k) => k.startsWith('switchback-')));
      const bytes = await (await cache.match(switchbackBuild.menus)).arrayBuffer();
      await cache.put(switchbackBuild.menus, new Response(bytes.slice(0, bytes.byteLength >> 1)));
    });
    await game.close();
    game = await GamePage.open(context, url);
    await game.waitForFirstFrame();
    assert.ok(await wholeSoon(game), 'the cut copy was not mended');
    await game.close();

    await server.close();
    game = await GamePage.open(context, url);
    await game.waitForFirstFrame();
    assert.deepEqual(game.errors.filter((e) => !/remote\.json/.test(e)), []);
    await game.close();
  } finally {
    await context.close();
    await server.close();
  }
});
