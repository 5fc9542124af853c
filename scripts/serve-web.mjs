#!/usr/bin/env node
// A small static file server for the web build, with nothing but node's own modules:
//   node scripts/serve-web.mjs DIR [PORT]
// Serves DIR on 127.0.0.1 (PORT 0 or none: any free port) and prints
//   serving DIR at http://127.0.0.1:PORT/
// once it listens. The right MIME types (application/wasm, so the browser may compile the code as
// it streams), gzip for clients that take it (compressed once per file version), no directory
// listings, nothing outside DIR.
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
  let info;
  try {
    info = file && (await stat(file));
  } catch {
    info = null;
  }
  if (!info || !info.isFile()) {
    response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('not found\n');
    return;
  }
  const ext = extname(file).toLowerCase();
  const headers = {
    'Content-Type': MIME[ext] || 'application/octet-stream',
    'Cache-Control': 'no-cache',
    'X-Content-Type-Options': 'nosniff',
  };
  let body;
  const acceptsGzip = /\bgzip\b/.test(request.headers['accept-encoding'] || '');
  if (acceptsGzip && COMPRESSIBLE.has(ext)) {
    let kept = gzipped.get(file);
    if (!kept || kept.mtimeMs !== info.mtimeMs) {
      kept = { mtimeMs: info.mtimeMs, body: gzipSync(await readFile(file), { level: 9 }) };
      gzipped.set(file, kept);
    }
    body = kept.body;
    headers['Content-Encoding'] = 'gzip';
    headers.Vary = 'Accept-Encoding';
  } else {
    body = await readFile(file);
  }
  headers['Content-Length'] = body.length;
  response.writeHead(200, headers);
  response.end(request.method === 'HEAD' ? undefined : body);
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
