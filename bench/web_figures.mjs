// The browser build's figures, measured in headless Chromium (software GL) on the page served
// from 127.0.0.1; scripts/run-bench runs it and puts the rows beside the native figures.
//
// usage: node bench/web_figures.mjs [WEB_DIR]   (default build/web; prints one JSON object)
//   transfer   every file of the page gzip-compressed (level 9, as a static host serves it), and
//              brotli-compressed (the .br files the build writes beside them); the .gz and .br
//              files themselves are not counted again
//   firstFrame navigation start to the end of the first animation frame that drew, in a fresh
//              browser context each run (no HTTP cache, no service worker)
//   campaign   ?autoplay: navigation start (and the first frame, if it draws one) to
//              "switchback exited with status"
//   render     a driving frame of forest level 1 at 1280x720, whole: the game's frame callback
//              and one pixel read back, i.e. until SwiftShader has drawn the frame, at the tier
//              the page picks itself (a fresh profile: chosen from its first frames' times)
//              and beside it the CPU time SwiftShader's threads spent per frame (the browser's GPU
//              process's, from /proc): a figure that the machine's load changes far less than
//              the frame's wall time
//   renderTiers the same frame at each quality tier (?graphics=low, medium, high)
// Environment: SB_BENCH_RUNS (runs of the first-frame figure, default 5), SB_WEB_FIGURES (a
// comma-separated list of the figures above to measure, default all: say, render,renderTiers).
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';
import { GamePage, launchBrowser, newProfile, removeProfile, startServer } from '../tests/web/lib/browser.mjs';
import { tapToForestLevelOne, throttleOpen } from '../tests/web/lib/journey.mjs';
import { WEB_DIR } from '../tests/web/lib/paths.mjs';

const dir = resolve(process.argv[2] ?? WEB_DIR);
const RUNS = Number(process.env.SB_BENCH_RUNS ?? 5);
const ONLY = process.env.SB_WEB_FIGURES ? new Set(process.env.SB_WEB_FIGURES.split(',')) : null;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

function files(root) {
  return readdirSync(root, { recursive: true }).map((f) => join(root, f)).filter((f) => statSync(f).isFile());
}

function transfer() {
  let raw = 0, gzip = 0, brotli = 0;
  for (const f of files(dir).filter((f) => !/\.(gz|br)$/.test(f))) {
    const bytes = readFileSync(f);
    raw += bytes.length;
    gzip += gzipSync(bytes, { level: 9 }).length;
    let br;
    try {
      br = readFileSync(f + '.br').length;
    } catch {
      br = brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
    }
    brotli += Math.min(br, bytes.length);
  }
  return { rawBytes: raw, gzipBytes: gzip, brotliBytes: brotli };
}

async function firstFrame(browser, url) {
  const times = [];
  for (let i = 0; i < RUNS; i++) {
    const context = await browser.createBrowserContext();
    const game = await GamePage.open(context, url);
    times.push(await game.waitForFirstFrame());
    await context.close();
  }
  return { medianMs: median(times), runsMs: times };
}

async function campaign(browser, url) {
  const context = await browser.createBrowserContext();
  const game = await GamePage.open(context, `${url}?autoplay`);
  const status = await game.waitForExit(600000);
  const endMs = await game.page.evaluate(() => performance.now());
  // The autopilot's page draws nothing (the campaign runs headless in it): then the whole run.
  const first = (await game.page.evaluate(() => window.sbProbe.firstFrameMs)) ?? 0;
  const levels = game.lines.filter((l) => /^(city|forest) \d+ train \d+: \w+ in [\d.]+ s$/.test(l)).length;
  await context.close();
  return { status, levels, pageMs: endMs, afterFirstFrameMs: endMs - first };
}

// CPU milliseconds (user and system) the browser's GPU process has used, found by its profile
// in its command line; null where /proc cannot tell.
function gpuProcessCpuMs() {
  let ms = null;
  for (const pid of readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const cmdline = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (!cmdline.includes('--type=gpu-process') || !cmdline.includes(profile)) continue;
      const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
      ms = (ms ?? 0) + (Number(fields[11]) + Number(fields[12])) * 10;  // clock ticks of 10 ms
    } catch {
      // gone, or not ours to read
    }
  }
  return ms;
}

async function render(browser, url, name = 'bench_driving_frame') {
  const context = await browser.createBrowserContext();
  const game = await GamePage.open(context, url);
  await tapToForestLevelOne(game, 'bench_');
  await throttleOpen(game, 1);
  await sleep(2000);
  // 5 s of driving, or longer for a slow tier's 30 frames (a quarter of a second each, say).
  const cpuBefore = gpuProcessCpuMs();
  await game.page.evaluate(() => { window.sbMeasureFrames = true; });
  let seconds = 0, drawn = 0;
  do {
    await sleep(5000);
    seconds += 5;
    drawn = await game.page.evaluate(() => window.sbProbe.frames.length);
  } while (drawn < 30 && seconds < 30);
  const frames = await game.page.evaluate(() => { window.sbMeasureFrames = false; return window.sbProbe.frames; });
  const cpuAfter = gpuProcessCpuMs();
  await game.screenshot(name);
  await context.close();
  if (frames.length < 30) throw new Error(`only ${frames.length} frames drew in ${seconds} s of driving`);
  const gpuCpuMsPerFrame = cpuBefore === null || cpuAfter === null ? null : (cpuAfter - cpuBefore) / frames.length;
  return { medianMs: median(frames), frames: frames.length, gpuCpuMsPerFrame };
}

async function renderTiers(browser, url) {
  const out = {};
  for (const tier of ['low', 'medium', 'high']) {
    try {
      out[tier] = await render(browser, `${url}?graphics=${tier}`, `bench_driving_frame_${tier}`);
    } catch (e) {
      out[tier] = { error: e.message.split('\n')[0] };
    }
  }
  return out;
}

const result = { dir };
const server = await startServer(dir);
const profile = newProfile();
const browser = await launchBrowser(profile);
const url = `${server.url}index.html`;
try {
  if (!ONLY || ONLY.has('transfer')) result.transfer = transfer();
  for (const [name, figure] of [['firstFrame', firstFrame], ['campaign', campaign], ['render', render],
                               ['renderTiers', renderTiers]]) {
    if (ONLY && !ONLY.has(name)) continue;
    try {
      result[name] = await figure(browser, url);
    } catch (e) {
      result[name] = { error: e.message.split('\n')[0] };
    }
  }
} finally {
  await browser.close();
  await server.close();
  removeProfile(profile);
}
console.log(JSON.stringify(result));
