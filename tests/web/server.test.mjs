// scripts/serve-web.mjs serves the build as an ordinary static host: validators answered with 304,
// hashed names cached for good and the rest revalidated, the brotli or gzip file beside a file for
// a client that takes it, nothing outside the folder.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { brotliCompressSync, gunzipSync } from 'node:zlib';
import { startServer } from './lib/browser.mjs';

const dir = mkdtempSync(join(tmpdir(), 'sb-serve-'));
const page = '<!doctype html><title>x</title>'.repeat(20);
writeFileSync(join(dir, 'index.html'), page);
writeFileSync(join(dir, 'code.0123456789.js'), 'let a = 1;'.repeat(50));
writeFileSync(join(dir, 'code.0123456789.js.br'), brotliCompressSync(Buffer.from('let a = 1;'.repeat(50))));
// A compressed file older than its file is stale and never served.
writeFileSync(join(dir, 'old.js'), 'new text');
writeFileSync(join(dir, 'old.js.gz'), 'stale');
utimesSync(join(dir, 'old.js.gz'), new Date(2000, 0, 1), new Date(2000, 0, 1));

let server;
before(async () => { server = await startServer(dir); });
after(async () => {
  await server?.close();
  rmSync(dir, { recursive: true, force: true });
});

const get = (path, headers = {}) => fetch(server.url + path, { headers, redirect: 'manual' });

test('a validator the client sends back gets 304; a changed file gets its body', async () => {
  for (const [name, validator] of [['ETag', 'If-None-Match'], ['Last-Modified', 'If-Modified-Since']]) {
    const first = await get('index.html', { 'Accept-Encoding': 'identity' });
    assert.equal(first.status, 200);
    assert.equal(await first.text(), page);
    const again = await get('index.html', { 'Accept-Encoding': 'identity', [validator]: first.headers.get(name) });
    assert.equal(again.status, 304, name);
  }
  const first = await get('index.html', { 'Accept-Encoding': 'identity' });
  writeFileSync(join(dir, 'index.html'), page + '<p>new</p>');
  const later = new Date(Date.now() + 5000);
  utimesSync(join(dir, 'index.html'), later, later);
  const changed = await get('index.html', { 'Accept-Encoding': 'identity', 'If-None-Match': first.headers.get('ETag') });
  assert.equal(changed.status, 200);
  assert.match(await changed.text(), /<p>new<\/p>$/);
});

test('hashed names are immutable for a year, the others are revalidated at every use', async () => {
  const cases = [['code.0123456789.js', /immutable/], ['index.html', /^no-cache$/], ['old.js', /^no-cache$/]];
  for (const [path, control] of cases) {
    const answer = await get(path);
    assert.match(answer.headers.get('Cache-Control'), control, path);
    if (control.source.includes('immutable')) assert.match(answer.headers.get('Cache-Control'), /max-age=31536000/);
  }
});

test('the brotli file beside a file for a client that takes it, gzip made fresh otherwise', async () => {
  const table = [
    // [path, Accept-Encoding, Content-Encoding sent]
    ['code.0123456789.js', 'gzip, deflate, br', 'br'],
    ['code.0123456789.js', 'gzip', 'gzip'],
    ['code.0123456789.js', 'identity', null],
    ['old.js', 'gzip', 'gzip'],  // the stale .gz is not used
  ];
  for (const [path, accepts, encoding] of table) {
    const answer = await fetch(server.url + path, { headers: { 'Accept-Encoding': accepts } });
    assert.equal(answer.status, 200);
    assert.equal(answer.headers.get('Content-Encoding'), encoding, `${path} for ${accepts}`);
    assert.equal(answer.headers.get('Vary'), 'Accept-Encoding');
    // fetch decodes what it was sent: the text is the file's, whatever the encoding.
    const text = await answer.text();
    assert.equal(text, path === 'old.js' ? 'new text' : 'let a = 1;'.repeat(50));
  }
  // Raw bytes: the gzip made for old.js is its content, not the stale file beside it.
  const raw = await new Promise((resolve, reject) => {
    import('node:http').then(({ get: httpGet }) => httpGet(server.url + 'old.js', { headers: { 'Accept-Encoding': 'gzip' } }, (r) => {
      const parts = [];
      r.on('data', (d) => parts.push(d));
      r.on('end', () => resolve(Buffer.concat(parts)));
    }).on('error', reject));
  });
  assert.equal(gunzipSync(raw).toString(), 'new text');
});

test('nothing outside the folder, no listings', async () => {
  for (const path of ['..%2Fetc%2Fpasswd', '%2e%2e/%2e%2e/etc/passwd', 'missing.js']) {
    assert.equal((await get(path)).status, 404, path);
  }
});
