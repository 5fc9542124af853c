// Where the page's start goes, piece by piece: DevTools' CPU profile of a visit to the page, from
// navigation to the first drawn frame, the CPU slowed 4x (a mid-range phone), over loopback.
// Meant for a build with function names:
//   emcmake cmake -S . -B build-web-prof -DCMAKE_BUILD_TYPE=Release -DSB_WEB=ON
//     -DSB_WEB_PREFIX=... -DSB_WEB_OUT=/tmp/prof/web -DCMAKE_EXE_LINKER_FLAGS=--profiling-funcs
//   node bench/start_profile.mjs /tmp/prof/web [second]
// Prints the time from navigation to the first frame, then each function that took at least
// 1 % of it, with its time including what it called, heaviest first. `second`: a second visit
// (the first on the same profile, unmeasured, fills the service worker's cache and stays
// SB_FIRST_VISIT_MS, default 3000, once the worker is ready). The page's audio context is kept
// suspended until a gesture, as on a phone (bench/phone_link.mjs).
//   node bench/start_profile.mjs /tmp/prof/web level
// profiles a level's load instead: from the tap on the train selection's next to forest level 1's
// first settled picture (bench/phone_figures.mjs's levelLoad), with the longest frame's time.
import { resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { GamePage, launchBrowser, newProfile, removeProfile, startServer } from '../tests/web/lib/browser.mjs';
import { tapToForestLevelOne } from '../tests/web/lib/journey.mjs';
import { WEB_DIR } from '../tests/web/lib/paths.mjs';
import { PHONE_AUDIO, PHONE_SWITCHES } from './phone_link.mjs';

const dir = resolve(process.argv[2] ?? WEB_DIR);
const second = process.argv[3] === 'second';
const level = process.argv[3] === 'level';

const startProfiler = async (cdp) => {
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
  await cdp.send('Profiler.start');
};
const server = await startServer(dir);
const profile = newProfile();
let browser = await launchBrowser(profile, PHONE_SWITCHES);
try {
  if (second) {
    const first = await GamePage.open(browser, `${server.url}index.html`);
    await first.waitForFirstFrame();
    await first.page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await sleep(Number(process.env.SB_FIRST_VISIT_MS ?? 3000));
    await browser.close();
    browser = await launchBrowser(profile, PHONE_SWITCHES);
  }
  const game = await GamePage.open(browser, `${server.url}index.html`, {
    before: async (g) => {
      await g.page.evaluateOnNewDocument(PHONE_AUDIO);
      await g.cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
      if (!level) await startProfiler(g.cdp);
    },
  });
  let firstMs = await game.waitForFirstFrame();
  let title = `navigation to the first drawn frame: ${firstMs.toFixed(0)} ms (CPU 4x${second ? ', second visit' : ''})`;
  if (level) {
    const from = await tapToForestLevelOne(game, 'profile_level_', async () => {
      await game.page.evaluate(() => { sbProbe.callbacks = []; });
      await startProfiler(game.cdp);
    }).then(() => game.page.evaluate(() => sbProbe.callbacks));
    firstMs = Math.max(...from);
    title = `the longest frame of the level's load: ${firstMs.toFixed(0)} ms (CPU 4x); the frames over 20 ms: ` +
            from.filter((ms) => ms > 20).map((ms) => ms.toFixed(0)).join(', ');
  }
  const { profile: p } = await game.cdp.send('Profiler.stop');
  const byId = new Map(p.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of p.nodes) for (const c of n.children ?? []) parent.set(c, n.id);
  const stack = (i) => {
    const names = [];
    for (let id = p.samples[i]; id !== undefined; id = parent.get(id)) {
      const f = byId.get(id).callFrame;
      names.push(f.functionName || `(anonymous ${f.url.split('/').pop()}:${f.lineNumber})`);
    }
    return names;
  };
  // A level's load: the samples of its longest frame only (the longest run of samples in a row
  // inside the main loop's callback).
  let first = 0, last = p.samples.length;
  if (level) {
    let best = 0;
    for (let i = 0, start = -1, ms = 0; i <= p.samples.length; i++) {
      if (i < p.samples.length && stack(i).includes('Browser_mainLoop_runner')) {
        if (start < 0) { start = i; ms = 0; }
        ms += (p.timeDeltas[i + 1] ?? 0) / 1000;
      } else if (start >= 0) {
        if (ms > best) { best = ms; first = start; last = i; }
        start = -1;
      }
    }
  }
  const inclusive = new Map();
  for (let i = first; i < last; i++) {
    const ms = (p.timeDeltas[i + 1] ?? 0) / 1000;
    const seen = new Set();
    for (const name of stack(i)) {
      if (seen.has(name)) continue;
      seen.add(name);
      inclusive.set(name, (inclusive.get(name) ?? 0) + ms);
    }
  }
  console.log(title);
  const rows = [...inclusive].filter(([n, ms]) => ms >= firstMs / 100 && n !== '(root)')
    .sort((a, b) => b[1] - a[1]);
  for (const [name, ms] of rows) console.log(`${ms.toFixed(0).padStart(7)} ms  ${name.slice(0, 150)}`);
} finally {
  await browser.close();
  await server.close();
  removeProfile(profile);
}
