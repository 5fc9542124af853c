// A phone's network on loopback: a TCP relay in front of the page's server through which every
// connection of the browser (the page's and the service worker's alike) shares one link.
//   - the server's bytes leave through one token bucket at the link's rate, shared round-robin
//     by the connections that have bytes waiting (as flows share a bottleneck);
//   - every byte takes half the round trip each way;
//   - a new connection costs one round trip before its first byte goes up (the handshake).
// DevTools' own network throttling shapes a page's requests only: a service worker is a target
// of its own and would download at loopback speed.
//
//   const link = await startLink({ port: serverPort, ...SLOW_4G });
//   link.url; link.bytesDown (delivered to the browser so far) and link.bytesAt(epochMs) (as
//   delivered by then); link.shape(LOOPBACK or another link) for the connections from then on;
//   link.close()
import { createConnection, createServer } from 'node:net';

export const FAST_4G = { name: 'Fast 4G', rttMs: 170, kbitPerSec: 9000 };
export const SLOW_4G = { name: 'Slow 4G', rttMs: 400, kbitPerSec: 1600 };
export const LOOPBACK = { name: 'loopback', rttMs: 0, kbitPerSec: Infinity };

// A phone's browser plays no sound before the player's first gesture; headless Chromium's audio
// contexts run at once (whatever its autoplay switch says), so the page gets a phone's: suspended
// until the first tap, click or key.
export const PHONE_SWITCHES = ['--autoplay-policy=user-gesture-required'];
export const PHONE_AUDIO = `(() => {
  const Real = window.AudioContext;
  if (!Real) return;
  let gestured = false;
  for (const kind of ['pointerup', 'keydown']) addEventListener(kind, () => { gestured = true; }, true);
  window.AudioContext = class extends Real {
    constructor(...a) {
      super(...a);
      super.suspend();
    }
    get state() { return gestured ? super.state : 'suspended'; }
    resume() { return gestured ? super.resume() : Promise.resolve(); }
  };
})();`;

const TICK_MS = 2;
const SLICE = 1460;               // one segment's payload: the unit the connections take turns in
const HIGH_WATER = 256 * 1024;    // a connection's queue at which its server side is paused

export async function startLink({ port, host = '127.0.0.1', rttMs, kbitPerSec }) {
  let bytesPerMs, oneWay;
  const waiting = [];  // connections with queued downstream bytes, in turn order
  const sockets = new Set();
  const delivered = [];  // [epoch ms, bytes down so far], one entry per piece
  let tokens = 0;
  let last = performance.now();
  const link = {
    bytesDown: 0, url: null, close: null,
    shape(to) {
      bytesPerMs = (to.kbitPerSec * 1000) / 8 / 1000;
      oneWay = to.rttMs / 2;
      rttMs = to.rttMs;
    },
    bytesAt(epochMs) {
      let n = 0;
      for (const [at, bytes] of delivered) if (at <= epochMs) n = bytes; else break;
      return n;
    },
  };
  link.shape({ rttMs, kbitPerSec });

  // Every tick the bucket fills at the link's rate (never more than one tick ahead: an idle link
  // saves no credit) and the connections take it in turns, a segment at a time.
  const timer = setInterval(() => {
    const now = performance.now();
    tokens = Math.min(tokens + (now - last) * bytesPerMs, bytesPerMs * TICK_MS + SLICE);
    last = now;
    while (tokens >= 1 && waiting.length) {
      const c = waiting.shift();
      const chunk = c.queue[0];
      const n = Math.min(chunk.length - c.offset, SLICE, Math.floor(tokens));
      if (n <= 0) { waiting.unshift(c); break; }
      const piece = chunk.subarray(c.offset, c.offset + n);
      c.offset += n;
      c.queued -= n;
      tokens -= n;
      if (c.offset === chunk.length) { c.queue.shift(); c.offset = 0; }
      const wait = oneWay;
      setTimeout(() => {
        if (c.client.destroyed) return;
        link.bytesDown += piece.length;
        delivered.push([performance.timeOrigin + performance.now(), link.bytesDown]);
        c.client.write(piece);
      }, wait);
      if (c.queue.length) waiting.push(c);
      else c.drained();
      if (c.queued < HIGH_WATER / 2 && c.upstream.isPaused()) c.upstream.resume();
    }
  }, TICK_MS);

  const server = createServer((client) => {
    client.setNoDelay(true);
    const upstream = createConnection({ host, port });
    upstream.setNoDelay(true);
    sockets.add(client);
    sockets.add(upstream);
    const c = { client, upstream, queue: [], offset: 0, queued: 0, ended: false, drained: null };
    const opened = performance.now();
    const handshake = rttMs, half = oneWay;
    c.drained = () => { if (c.ended) setTimeout(() => client.end(), half); };
    // Upward: after the handshake's round trip, half a round trip per byte.
    client.on('data', (data) => {
      const at = Math.max(opened + handshake, performance.now()) + half - performance.now();
      setTimeout(() => { if (!upstream.destroyed) upstream.write(data); }, at);
    });
    client.on('end', () => setTimeout(() => upstream.end(), half));
    upstream.on('data', (data) => {
      if (!c.queue.length) waiting.push(c);
      c.queue.push(data);
      c.queued += data.length;
      if (c.queued > HIGH_WATER) upstream.pause();
    });
    upstream.on('end', () => {
      c.ended = true;
      if (!c.queue.length) c.drained();
    });
    const drop = () => {
      client.destroy();
      upstream.destroy();
      sockets.delete(client);
      sockets.delete(upstream);
      const i = waiting.indexOf(c);
      if (i >= 0) waiting.splice(i, 1);
    };
    client.on('error', drop);
    upstream.on('error', drop);
    client.on('close', () => setTimeout(drop, half));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  link.url = `http://127.0.0.1:${server.address().port}/`;
  link.close = () => new Promise((resolve) => {
    clearInterval(timer);
    for (const s of sockets) s.destroy();
    server.close(() => resolve());
  });
  return link;
}
