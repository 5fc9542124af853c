#!/usr/bin/env node
// A small static file server for the web build, with nothing but node's own modules:
//   node scripts/serve-web.mjs DIR [PORT]
// Serves DIR on 127.0.0.1 (PORT 0 or none: any free port) and prints
//   serving DIR at http://127.0.0.1:PORT/
// once it listens. It serves as an ordinary static host does, nothing the game needs beyond that:
// the right MIME types (application/wasm, so the browser may compile the code as it streams);
// validators (ETag, Last-Modified) answered with 304; files whose names carry a content hash
// (name.0123abcd.ext) cached for a year as immutable, the others revalidated at every use; the
// brotli or gzip file beside a file (NAME.br, NAME.gz) for clients that take it, else gzip made
// once per file version; no directory listings, nothing outside DIR.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';

const MIME = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.css': 'text/css; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
  '.scn': 'text/plain; charset=utf-8',
  '.ico': 'image/x-icon',
};
const COMPRESSIBLE = new Set(['.html', '.js', '.mjs', '.json', '.webmanifest', '.wasm', '.data',
                              '.svg', '.css', '.txt', '.scn']);

const [dirArg, portArg] = process.argv.slice(2);
if (!dirArg) {
  console.error('usage: node scripts/serve-web.mjs DIR [PORT]');
  process.exit(2);
}
const root = resolve(dirArg);
const port = portArg === undefined ? 0 : Number(portArg);
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`serve-web: not a port number: ${portArg}`);
  process.exit(2);
}
try {
  if (!(await stat(root)).isDirectory()) throw new Error('not a directory');
} catch (e) {
  console.error(`serve-web: cannot serve ${root}: ${e.message}`);
  process.exit(2);
}

const gzipped = new Map(); // path -> { mtimeMs, body }
const HASHED = /\.[0-9a-f]{8,}\.[a-z0-9]+$/;

async function fileInfo(path) {
  try {
    const info = await stat(path);
    return info.isFile() ? info : null;
  } catch {
    return null;
  }
}

// What to send for `file`: the brotli or gzip file beside it when the client takes that encoding,
// else gzip made here for a compressible type, else the file itself.
async function variant(file, info, accepts) {
  for (const [suffix, encoding] of [['.br', 'br'], ['.gz', 'gzip']]) {
    if (!accepts.has(encoding)) continue;
    const beside = await fileInfo(file + suffix);
    if (beside && beside.mtimeMs >= info.mtimeMs) {
      return { body: await readFile(file + suffix), encoding, tag: suffix.slice(1) };
    }
  }
  if (accepts.has('gzip') && COMPRESSIBLE.has(extname(file).toLowerCase())) {
    let kept = gzipped.get(file);
    if (!kept || kept.mtimeMs !== info.mtimeMs) {
      kept = { mtimeMs: info.mtimeMs, body: gzipSync(await readFile(file), { level: 9 }) };
      gzipped.set(file, kept);
    }
    return { body: kept.body, encoding: 'gzip', tag: 'gz' };
  }
  return { body: await readFile(file), encoding: null, tag: '' };
}

// Whether the client's copy (If-None-Match, else If-Modified-Since) is still this one.
function fresh(request, etag, modified) {
  const match = request.headers['if-none-match'];
  if (match) return match.split(',').some((t) => t.trim() === etag || t.trim() === '*');
  const since = Date.parse(request.headers['if-modified-since'] || '');
  return !Number.isNaN(since) && Math.floor(modified / 1000) * 1000 <= since;
}

// The file a request path names inside root, or null (outside root, or not decodable).
function fileFor(urlPath) {
  let path;
  try {
    path = decodeURIComponent(urlPath.split('?')[0]);
  } catch {
    return null;
  }
  if (path.includes('\0')) return null;
  if (path.endsWith('/')) path += 'index.html';
  const full = resolve(join(root, path));
  return full === root || full.startsWith(root + sep) ? full : null;
}

async function answer(request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, { Allow: 'GET, HEAD' }).end();
    return;
  }
  const file = fileFor(new URL(request.url, 'http://x').pathname);
  const info = file && (await fileInfo(file));
  if (!info) {
    response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('not found\n');
    return;
  }
  const ext = extname(file).toLowerCase();
  const accepts = new Set((request.headers['accept-encoding'] || '').split(',')
    .map((e) => e.trim().split(';')[0]).filter(Boolean));
  const sent = await variant(file, info, accepts);
  const etag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}` +
               `${sent.tag ? '-' + sent.tag : ''}"`;
  const headers = {
    'Content-Type': MIME[ext] || 'application/octet-stream',
    'Cache-Control': HASHED.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
    ETag: etag,
    'Last-Modified': new Date(info.mtimeMs).toUTCString(),
    'X-Content-Type-Options': 'nosniff',
    Vary: 'Accept-Encoding',
  };
  if (fresh(request, etag, info.mtimeMs)) {
    response.writeHead(304, headers).end();
    return;
  }
  if (sent.encoding) headers['Content-Encoding'] = sent.encoding;
  headers['Content-Length'] = sent.body.length;
  response.writeHead(200, headers);
  response.end(request.method === 'HEAD' ? undefined : sent.body);
}

const server = createServer((request, response) => {
  answer(request, response).catch((e) => {
    if (!response.headersSent) response.writeHead(500).end(String(e.message) + '\n');
    else response.destroy();
  });
});
server.listen(port, '127.0.0.1', () => {
  console.log(`serving ${dirArg} at http://127.0.0.1:${server.address().port}/`);
});
