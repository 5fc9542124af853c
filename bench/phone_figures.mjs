// The figures of a phone's visits to the page, in headless Chromium through a loopback link that
// the page and its service worker share (bench/phone_link.mjs); scripts/run-bench runs it and
// prints the rows. Every run starts a browser on a fresh profile.
//
// usage: node bench/phone_figures.mjs [WEB_DIR]   (default build/web; prints one JSON object)
//   firstVisit.fast / .slow  navigation start to the end of the first animation frame that drew
//                            (the main menu), Fast 4G / Slow 4G, and the bytes the link had
//                            delivered by then
//   secondVisit              the same on the same profile after a first visit (the service
//                            worker's copy), Slow 4G and the CPU slowed 4x
//   levelLoad                the longest animation frame from the tap on the train selection's
//                            next to the first settled picture of forest level 1 (the frame that
//                            loads GamePlay), CPU slowed 4x, loopback
//   campaign                 ?autoplay from navigation start to its exit line, CPU slowed 4x
//   levelWait                (only when SB_PHONE_ONLY names it) a first visit on Slow 4G tapped
//                            straight through to forest level 1, each screen as soon as it has
//                            settled: ms from the menu drawn to the tap on the train selection's
//                            next, the level packs in by then, how long the level's load
//                            waited for its file (the page's loading screen up), and when the
//                            played level's pack and the last pack had arrived
// Environment: SB_PHONE_RUNS (runs of each figure, default 5); SB_PHONE_ONLY (the figures to
// measure, comma-separated; default all but levelWait).
import { resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { GamePage, launchBrowser, newProfile, removeProfile, startServer } from '../tests/web/lib/browser.mjs';
import { tapToForestLevelOne } from '../tests/web/lib/journey.mjs';
import { WEB_DIR } from '../tests/web/lib/paths.mjs';
import { FAST_4G, LOOPBACK, PHONE_AUDIO, PHONE_SWITCHES, SLOW_4G, startLink } from './phone_link.mjs';

const dir = resolve(process.argv[2] ?? WEB_DIR);
const RUNS = Number(process.env.SB_PHONE_RUNS ?? 5);
const CPU_SLOWDOWN = 4;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const asPhone = async (game) => {
  await game.page.evaluateOnNewDocument(PHONE_AUDIO);
};
const slowCpu = (rate) => async (game) => {
  await asPhone(game);
  await game.cdp.send('Emulation.setCPUThrottlingRate', { rate });
};

// One fresh profile for `body(browser)`, removed afterwards.
async function withFreshBrowser(body) {
  const profile = newProfile();
  let browser = await launchBrowser(profile, PHONE_SWITCHES);
  const relaunch = async () => {
    await browser.close();
    browser = await launchBrowser(profile, PHONE_SWITCHES);
    return browser;
  };
  try {
    return await body(browser, relaunch);
  } finally {
    await browser.close();
    removeProfile(profile);
  }
}

// The menu drawn: ms from navigation start and the link's bytes from `since` to then.
async function menuDrawn(game, link, since) {
  await game.waitForFirstFrame(120000);
  const { ms, at } = await game.page.evaluate(() => ({ ms: sbProbe.firstFrameMs, at: sbProbe.firstFrameAt }));
  return { ms, bytes: link.bytesAt(at) - since };
}

// Waits until the service worker is active and the link has been quiet for `quietMs` (the
// worker has kept what it keeps).
async function settled(game, link, quietMs = 3000) {
  await game.page.evaluate(() => navigator.serviceWorker && navigator.serviceWorker.ready.then(() => true));
  let bytes = -1, since = Date.now();
  while (Date.now() - since < quietMs) {
    if (link.bytesDown !== bytes) { bytes = link.bytesDown; since = Date.now(); }
    await sleep(100);
  }
}

async function firstVisits(link, shape) {
  const runs = [];
  for (let i = 0; i < RUNS; i++) {
    link.shape(shape);
    runs.push(await withFreshBrowser(async (browser) => {
      const since = link.bytesDown;
      const game = await GamePage.open(browser, `${link.url}index.html`, { before: asPhone });
      return menuDrawn(game, link, since);
    }));
  }
  return { link: shape, medianMs: median(runs.map((r) => r.ms)),
           medianBytes: median(runs.map((r) => r.bytes)), runs };
}

async function secondVisits(link) {
  const runs = [];
  for (let i = 0; i < RUNS; i++) {
    runs.push(await withFreshBrowser(async (browser, relaunch) => {
      link.shape(LOOPBACK);
      const first = await GamePage.open(browser, `${link.url}index.html`);
      await first.waitForFirstFrame(120000);
      await settled(first, link);
      const again = await relaunch();
      link.shape(SLOW_4G);
      const since = link.bytesDown;
      const game = await GamePage.open(again, `${link.url}index.html`, { before: slowCpu(CPU_SLOWDOWN) });
      return menuDrawn(game, link, since);
    }));
  }
  return { link: SLOW_4G, cpuSlowdown: CPU_SLOWDOWN, medianMs: median(runs.map((r) => r.ms)), runs };
}

async function levelLoads(link) {
  const runs = [];
  link.shape(LOOPBACK);
  for (let i = 0; i < RUNS; i++) {
    runs.push(await withFreshBrowser(async (browser) => {
      const game = await GamePage.open(browser, `${link.url}index.html`, { before: slowCpu(CPU_SLOWDOWN) });
      await tapToForestLevelOne(game, `phone_level_${i}_`, () => game.page.evaluate(() => { sbProbe.callbacks = []; }));
      const times = await game.page.evaluate(() => sbProbe.callbacks);
      return Math.max(...times);
    }));
  }
  return { cpuSlowdown: CPU_SLOWDOWN, medianMs: median(runs), runsMs: runs };
}

async function levelWaits(link) {
  const runs = [];
  for (let i = 0; i < RUNS; i++) {
    link.shape(SLOW_4G);
    runs.push(await withFreshBrowser(async (browser) => {
      const game = await GamePage.open(browser, `${link.url}index.html`, { before: asPhone });
      // From the tap on next: when the page's loading screen comes up and goes again.
      const watch = () => game.page.evaluate(() => {
        const loading = document.getElementById('loading');
        const packs = (done) => performance.getEntriesByType('resource')
          .filter((e) => /\/level-[\w-]+\.[0-9a-f]+\.pack$/.test(e.name) && (done ? e.responseEnd > 0 : true)).length;
        window.sbWait = { nextAt: performance.now(), inAtNext: packs(true), shownAt: null, hiddenAt: null };
        new MutationObserver(() => {
          const hidden = loading.classList.contains('hidden');
          if (!hidden) sbWait.shownAt ??= performance.now();
          else if (sbWait.shownAt !== null) sbWait.hiddenAt ??= performance.now();
        }).observe(loading, { attributes: true });
      });
      await tapToForestLevelOne(game, `phone_wait_${i}_`, watch);
      const w = await game.page.evaluate(() => {
        const ends = performance.getEntriesByType('resource')
          .filter((e) => /\/level-[\w-]+\.[0-9a-f]+\.pack$/.test(e.name));
        const played = ends.find((e) => /\/level-forest01\./.test(e.name));
        return { ...sbWait, menuAt: sbProbe.firstFrameMs, playedEnd: played ? played.responseEnd : null,
                 lastEnd: Math.max(...ends.map((e) => e.responseEnd)) };
      });
      return { nextAfterMenuMs: w.nextAt - w.menuAt, packsInAtNext: w.inAtNext,
               waitMs: w.shownAt === null ? 0 : w.hiddenAt - w.shownAt,
               playedInAfterMenuMs: w.playedEnd - w.menuAt, allInAfterMenuMs: w.lastEnd - w.menuAt };
    }));
  }
  return { link: SLOW_4G, medianMs: median(runs.map((r) => r.waitMs)),
           medianNextAfterMenuMs: median(runs.map((r) => r.nextAfterMenuMs)), runs };
}

async function campaigns(link) {
  const runs = [];
  link.shape(LOOPBACK);
  for (let i = 0; i < RUNS; i++) {
    runs.push(await withFreshBrowser(async (browser) => {
      const game = await GamePage.open(browser, `${link.url}index.html?autoplay`, { before: slowCpu(CPU_SLOWDOWN) });
      const status = await game.waitForExit(600000);
      const ms = await game.page.evaluate(() => performance.now());
      const levels = game.lines.filter((l) => /^(city|forest) \d+ train \d+: \w+ in [\d.]+ s$/.test(l)).length;
      if (status !== 0 || levels !== 20) throw new Error(`the campaign ended with status ${status} after ${levels} levels`);
      return ms;
    }));
  }
  return { cpuSlowdown: CPU_SLOWDOWN, medianMs: median(runs), runsMs: runs };
}

const server = await startServer(dir);
const link = await startLink({ port: Number(new URL(server.url).port), ...LOOPBACK });
const only = process.env.SB_PHONE_ONLY ? new Set(process.env.SB_PHONE_ONLY.split(',')) : null;
const result = { dir, runs: RUNS };
try {
  for (const [name, figure] of [['fast', () => firstVisits(link, FAST_4G)],
                                ['slow', () => firstVisits(link, SLOW_4G)],
                                ['secondVisit', () => secondVisits(link)],
                                ['levelLoad', () => levelLoads(link)],
                                ['campaign', () => campaigns(link)],
                                ['levelWait', () => levelWaits(link)]]) {
    if (only ? !only.has(name) : name === 'levelWait') continue;
    try {
      result[name] = await figure();
    } catch (e) {
      result[name] = { error: e.message.split('\n')[0] };
    }
    console.error(`phone_figures: ${name}: ${JSON.stringify(result[name])}`);
  }
} finally {
  await link.close();
  await server.close();
}
console.log(JSON.stringify(result));
