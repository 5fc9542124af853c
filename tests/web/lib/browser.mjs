// The browser tests' harness: the built page served on 127.0.0.1, Debian's Chromium started
// headless on a profile of the test's own, the game's page with its console collected, and
// fingers on the touch screen through the DevTools protocol (Input.dispatchTouchEvent).
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import puppeteer from 'puppeteer-core';
import { ROOT, SHOTS_DIR, WEB_DIR } from './paths.mjs';
import { decodePng } from './png.mjs';

export const CHROMIUM = process.env.SB_CHROMIUM ?? '/usr/bin/chromium';
export const VIEWPORT = { width: 1280, height: 720 };

// The page's last console line, and the global it sets, when the game has ended.
const EXIT_LINE = /^switchback exited with status (-?\d+)$/;

// Serves `dir` on a free port of 127.0.0.1 with the tree's own server; { url, close }.
export async function startServer(dir = WEB_DIR) {
  const child = spawn(process.execPath, [join(ROOT, 'scripts', 'serve-web.mjs'), dir, '0'],
                      { stdio: ['ignore', 'pipe', 'pipe'] });
  let said = '';
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`serve-web.mjs gave no address in 10 s: ${said}`)), 10000);
    const listen = (data) => {
      said += data;
      const m = said.match(/serving .* at (http:\/\/127\.0\.0\.1:\d+\/)/);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    };
    child.stdout.on('data', listen);
    child.stderr.on('data', (data) => { said += data; });
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`serve-web.mjs exited (${code}): ${said}`)); });
  });
  const close = () => new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolve();
    child.once('exit', resolve);
    child.kill();
  });
  return { url, close };
}

// The page served beside the scenario scripts, for index.html?scenario=scenarios/NAME.scn: a
// folder of links to build/web's files, to tests/scenarios and to tests/web/fixtures (the
// build's own folder stays what a host would serve).
export async function serveWithScenarios() {
  const dir = mkdtempSync(join(tmpdir(), 'sb-web-'));
  for (const entry of readdirSync(WEB_DIR)) symlinkSync(join(WEB_DIR, entry), join(dir, entry));
  symlinkSync(join(ROOT, 'tests', 'scenarios'), join(dir, 'scenarios'));
  symlinkSync(join(ROOT, 'tests', 'replays'), join(dir, 'replays'));
  symlinkSync(join(ROOT, 'tests', 'web', 'fixtures'), join(dir, 'fixtures'));
  const server = await startServer(dir);
  return { url: server.url, close: async () => { await server.close(); rmSync(dir, { recursive: true, force: true }); } };
}

// A fresh, empty Chromium profile folder; removeProfile deletes it.
export function newProfile() {
  return mkdtempSync(join(tmpdir(), 'sb-chromium-'));
}
export function removeProfile(dir) {
  rmSync(dir, { recursive: true, force: true });
}

// Headless Chromium on software GL (SwiftShader through ANGLE), nothing of its own on the
// network, on `profile` (a fresh one when not given; the caller removes it); `extra`: more
// command-line switches.
export async function launchBrowser(profile, extra = []) {
  const args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--no-first-run', '--disable-quic', ...extra];
  // Chromium's sandbox refuses to start as root; as any other user it stays on.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: CHROMIUM, headless: true, userDataDir: profile, args,
                            protocolTimeout: 300000 });
}

// One served page and one browser on a fresh profile for a whole test file, closed and removed
// after its last test. `serve` starts the server (startServer, or serveWithScenarios);
// restart() closes the browser and starts it again on the same profile.
export function browserSession(serve = startServer) {
  const session = {
    server: null, browser: null, profile: null,
    async restart() {
      await this.browser.close();
      this.browser = await launchBrowser(this.profile);
    },
  };
  before(async () => {
    session.server = await serve();
    session.profile = newProfile();
    session.browser = await launchBrowser(session.profile);
  });
  after(async () => {
    await session.browser?.close();
    await session.server?.close();
    if (session.profile) removeProfile(session.profile);
  });
  return session;
}

function savePicture(name, png) {
  mkdirSync(SHOTS_DIR, { recursive: true });
  writeFileSync(join(SHOTS_DIR, `${name}.png`), png);
}

// Runs in the page before its own scripts: notes when the first animation frame that drew with
// WebGL ended (window.sbProbe.firstFrameMs, from navigation start) and, while
// window.sbMeasureFrames is set, how long each drawing frame took until the GPU had drawn it;
// while window.sbProbe.callbacks is an array, how long each animation frame's callbacks took,
// drawing or not.
export const PROBE = `(() => {
  const probe = window.sbProbe = { firstFrameMs: null, firstFrameAt: null, frames: [], callbacks: null };
  let drew = false, gl = null;
  const pixel = new Uint8Array(4);
  const wrapDraws = (ctx) => {
    for (const name of ['drawArrays', 'drawElements', 'drawArraysInstanced', 'drawElementsInstanced']) {
      const f = ctx[name];
      if (f) ctx[name] = function (...a) { drew = true; return f.apply(this, a); };
    }
  };
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
    const ctx = getContext.call(this, type, ...rest);
    if (ctx && (type === 'webgl2' || type === 'webgl') && !ctx.sbWrapped) {
      ctx.sbWrapped = true;
      gl = ctx;
      wrapDraws(ctx);
    }
    return ctx;
  };
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => {
    const start = performance.now();
    drew = false;
    cb(t);
    if (probe.callbacks) probe.callbacks.push(performance.now() - start);
    if (!drew) return;
    if (probe.firstFrameMs === null) {
      probe.firstFrameMs = performance.now();
      probe.firstFrameAt = performance.timeOrigin + probe.firstFrameMs;
    }
    if (window.sbMeasureFrames && gl) {
      // One pixel read back waits for the whole frame to be drawn (gl.finish() returns early).
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      probe.frames.push(performance.now() - start);
    }
  });
})();`;

// One page of the game: its console lines, the errors it raised, pictures and fingers.
export class GamePage {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
    this.lines = [];      // every console line, in order
    this.errors = [];     // console errors, uncaught exceptions, failed requests
    this.waiters = new Set();
    this.fingers = new Fingers(cdp);
    page.on('console', (msg) => {
      const text = msg.text();
      this.lines.push(text);
      if (msg.type() === 'error') this.errors.push(`console error: ${text}`);
      for (const w of this.waiters) w();
    });
    page.on('pageerror', (e) => { this.errors.push(`uncaught: ${e.message}`); });
    page.on('requestfailed', (r) => {
      this.errors.push(`request failed: ${r.url()} (${r.failure()?.errorText})`);
    });
  }

  // Opens `url` in a new tab of `browser` (or of a browser context), a touch screen of
  // VIEWPORT's size (CSS px) at `ratio` device pixels per CSS px, with PROBE in it;
  // `before(game)` runs before the page is opened (the CPU's throttling, say).
  static async open(browser, url, { viewport = VIEWPORT, ratio = 1, before = null } = {}) {
    const page = await browser.newPage();
    await page.setViewport({ ...viewport, deviceScaleFactor: ratio, hasTouch: true });
    await page.evaluateOnNewDocument(PROBE);
    const game = new GamePage(page, await page.createCDPSession());
    if (before) await before(game);
    await page.goto(url, { waitUntil: 'load' });
    return game;
  }

  // Resolves with the first console line matching `pattern` (from line `from` on), or fails
  // after `ms` with the last lines the page said.
  waitForLine(pattern, ms, from = 0) {
    return new Promise((resolve, reject) => {
      const check = () => {
        for (let i = from; i < this.lines.length; i++) {
          const m = this.lines[i].match(pattern);
          if (m) { done(); resolve(m); return; }
        }
      };
      const timer = setTimeout(() => {
        done();
        reject(new Error(`no console line like ${pattern} in ${ms / 1000} s; the last lines:\n  ` +
                         this.lines.slice(-15).join('\n  ')));
      }, ms);
      const done = () => { clearTimeout(timer); this.waiters.delete(check); };
      this.waiters.add(check);
      check();
    });
  }

  // The game's exit status once it has ended (the page's console line and its global agree).
  async waitForExit(ms) {
    const m = await this.waitForLine(EXIT_LINE, ms);
    const status = await this.page.evaluate(() => window.switchbackExitStatus);
    if (status !== Number(m[1]))
      throw new Error(`console says status ${m[1]}, window.switchbackExitStatus is ${status}`);
    return status;
  }

  // A screenshot saved as build/tests/web/NAME.png, returned decoded.
  async screenshot(name) {
    const png = Buffer.from(await this.page.screenshot({ type: 'png' }));
    savePicture(name, png);
    return decodePng(png);
  }

  // When the first frame the game drew ended (ms from navigation start); fails after `ms`.
  async waitForFirstFrame(ms = 30000) {
    const handle = await this.page.waitForFunction(() => window.sbProbe.firstFrameMs, { timeout: ms, polling: 20 });
    return handle.jsonValue();
  }

  // Takes pictures every 250 ms until `ready(picture)` holds; returns that picture, saved as
  // NAME.png. Fails after `ms` with the last picture saved as NAME-timeout.png.
  async waitForScreen(name, ready, ms) {
    const end = Date.now() + ms;
    for (;;) {
      const png = Buffer.from(await this.page.screenshot({ type: 'png' }));
      const picture = decodePng(png);
      if (ready(picture)) {
        savePicture(name, png);
        return picture;
      }
      if (Date.now() > end) {
        savePicture(`${name}-timeout`, png);
        throw new Error(`the screen did not show ${name} in ${ms / 1000} s (see ${name}-timeout.png); ` +
                        `the last lines:\n  ${this.lines.slice(-10).join('\n  ')}`);
      }
      await sleep(250);
    }
  }

  // Waits until `seconds` of the game's time have passed: the game's clock is the wall clock
  // between frames, each step cut at a tenth of a second, so a slower machine's longer frames
  // take the game as far on as a fast one's (frame counts would not: the same number of frames
  // is more game time on a slow machine).
  async gameSeconds(seconds) {
    await this.page.evaluate((s) => new Promise((resolve) => {
      let last = null, passed = 0;
      const step = (now) => {
        if (last !== null) passed += Math.min(now - last, 100) / 1000;
        last = now;
        if (passed >= s) resolve(); else requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
    }), seconds);
  }

  // Waits `frames` animation frames of the page (the game steps once a frame).
  async frames(frames) {
    await this.page.evaluate((n) => new Promise((resolve) => {
      const step = () => (n-- <= 0 ? resolve() : requestAnimationFrame(step));
      step();
    }), frames);
  }

  async close() {
    await this.page.close({ runBeforeUnload: false });
  }
}

// Fingers on the page's touch screen. touchStart and touchMove carry every finger that is down
// (Chromium sends touchstart / touchmove for the ones that are new or moved); touchEnd carries
// the fingers that are lifted, the others staying down (as this Chromium does).
export class Fingers {
  constructor(cdp) {
    this.cdp = cdp;
    this.down = new Map();
  }

  static point(id, p) {
    return { id, x: p.x, y: p.y, radiusX: 6, radiusY: 6, force: 1 };
  }

  async send(type, points) {
    await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  }

  async press(id, point) {
    this.down.set(id, point);
    await this.send('touchStart', [...this.down].map(([i, p]) => Fingers.point(i, p)));
  }

  async move(id, point) {
    this.down.set(id, point);
    await this.send('touchMove', [...this.down].map(([i, p]) => Fingers.point(i, p)));
  }

  async lift(id) {
    const point = this.down.get(id);
    this.down.delete(id);
    await this.send('touchEnd', [Fingers.point(id, point)]);
  }

  // Slides finger `id` from where it is to `to` in `steps` moves, `ms` apart.
  async slide(id, to, steps = 10, ms = 30) {
    const from = this.down.get(id);
    for (let i = 1; i <= steps; i++) {
      await this.move(id, { x: from.x + (to.x - from.x) * i / steps, y: from.y + (to.y - from.y) * i / steps });
      await sleep(ms);
    }
  }

  // A tap: down, held for `ms` (a few frames, as a thumb), up.
  async tap(point, ms = 120, id = 9) {
    await this.press(id, point);
    await sleep(ms);
    await this.lift(id);
  }
}
