// After the browser build links: the page as a static host serves it, in OUT (build/web).
//   node cmake/web_page.mjs STAGE WEB ASSETS FONTS OUT
// STAGE holds the linked switchback.js and switchback.wasm, WEB the page's sources (web/), ASSETS
// the game's assets, FONTS the cut fonts. Written to OUT:
//   - packs of files for the game's file system: the menus' (every asset but the levels, and the
//     UI's fonts), which the game starts with, one per level file, which the page fetches once the
//     menu is up (the played level's first when a player picks one before they have all come),
//     and one per language font (assets/text/languages.json: Japanese's), which the page fetches
//     only when the game asks for it, as that language is chosen;
//   - the code, the packs and page.js under names that carry a hash of their contents
//     (name.0123456789.ext), so a host may keep them for good and a new build never mixes with
//     an old one;
//   - index.html with those names and their sizes (the loading bar's totals) and a preload of each,
//     so every large request starts at once;
//   - sw.js, the service worker, whose version is a hash of every file of the build, with each
//     file's length and SHA-256, which it checks every file it keeps against;
//   - NAME.gz and NAME.br beside every compressible file, for hosts that serve them;
// and removes what an earlier build left in OUT.
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync,
         writeFileSync } from 'node:fs';
import { join, relative, sep } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const [stage, web, assets, fonts, out] = process.argv.slice(2);
if (!out) {
  console.error('usage: node cmake/web_page.mjs STAGE WEB ASSETS FONTS OUT');
  process.exit(2);
}

// The remote configuration beside the page: the host may change it without a new build, so the
// worker keeps it apart from the build's checked files.
const kRemoteConfig = 'remote.json';
const COMPRESSIBLE = /\.(html|js|json|webmanifest|wasm|pack)$/;
// Assets the game never reads: the levels' generator inputs and the folders' notes.
const NOT_SHIPPED = (path) => path.endsWith('.md') || path.startsWith('levels/src/');
const IS_LEVEL = (path) => path.startsWith('levels/');

const hash = (bytes) => createHash('sha256').update(bytes).digest('hex');

function filesUnder(root) {
  return readdirSync(root, { recursive: true })
    .filter((f) => statSync(join(root, f)).isFile())
    .map((f) => f.split(sep).join('/'))
    .sort();
}

// A pack: a little-endian u32 length, a JSON list of [path, size], then the files' bytes in that
// order (web/page.js unpacks it into the game's file system).
function pack(entries) {
  const list = entries.map(([path, bytes]) => [path, bytes.length]);
  const head = Buffer.from(JSON.stringify(list));
  const length = Buffer.alloc(4);
  length.writeUInt32LE(head.length);
  return Buffer.concat([length, head, ...entries.map(([, bytes]) => bytes)]);
}

const menus = [], levels = [];
for (const path of filesUnder(assets)) {
  if (NOT_SHIPPED(path)) continue;
  (IS_LEVEL(path) ? levels : menus).push([`/assets/${path}`, readFileSync(join(assets, path))]);
}
// A language's own font: "VL PGothic" is the cut file VLPGothic.ttf.
const languageFonts = new Set(JSON.parse(readFileSync(join(assets, 'text', 'languages.json'), 'utf8'))
  .languages.filter((l) => l.font).map((l) => l.font.replace(/ /g, '') + '.ttf'));
const fontFiles = [];
for (const path of filesUnder(fonts)) {
  const entry = [`/fonts/${path}`, readFileSync(join(fonts, path))];
  (languageFonts.has(path) ? fontFiles : menus).push(entry);
}

// The scenes that use a level file wait, when the game does not say which, for every level pack
// before they load.
const levelScenes = filesUnder(join(assets, 'scenes'))
  .filter((f) => /"prefab"\s*:\s*"levels\//.test(readFileSync(join(assets, 'scenes', f), 'utf8')))
  .map((f) => f.replace(/\.json$/, ''));

const outputs = new Map();  // name in OUT -> bytes
function hashed(stem, ext, bytes) {
  const name = `${stem}.${hash(bytes).slice(0, 10)}.${ext}`;
  outputs.set(name, bytes);
  return name;
}
const code = hashed('switchback', 'js', readFileSync(join(stage, 'switchback.js')));
const wasmBytes = readFileSync(join(stage, 'switchback.wasm'));
const wasm = hashed('switchback', 'wasm', wasmBytes);
const menusPack = pack(menus);
// The level packs in the order the page fetches them when no player waits: by the number in the
// file's name, then by name (city01, forest01, city02, ...), so that the first level of each mode,
// the two a new player can pick, come first. `asset` is the path the game names the file by
// (under the assets folder), `size` the pack's bytes (the loading bar's total).
const levelNumber = ([path]) => Number((/(\d+)\.\w+$/.exec(path) || [0, Infinity])[1]);
const fetchOrder = (a, b) => levelNumber(a) - levelNumber(b) || (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0);
const levelPacks = [...levels].sort(fetchOrder).map(([path, bytes]) => {
  const asset = path.slice('/assets/'.length);
  const bytesOfPack = pack([[path, bytes]]);
  const stem = 'level-' + asset.slice('levels/'.length).replace(/\.json$/, '').replace(/[^\w-]/g, '_');
  return { file: hashed(stem, 'pack', bytesOfPack), asset, size: bytesOfPack.length };
});
const fontPacks = fontFiles.map(([path, bytes]) => {
  const bytesOfPack = pack([[path, bytes]]);
  const stem = 'font-' + path.slice('/fonts/'.length).replace(/\.ttf$/, '');
  return { file: hashed(stem, 'pack', bytesOfPack), path, asset: path, size: bytesOfPack.length };
});
// The page's own texts (the keys page_*) in every language, in the order the game offers them:
// the page speaks the browser's language until the game says which one it shows.
const languageList = JSON.parse(readFileSync(join(assets, 'text', 'languages.json'), 'utf8')).languages;
const pageTexts = {};
for (const { code } of languageList) {
  const { texts } = JSON.parse(readFileSync(join(assets, 'text', `${code}.json`), 'utf8'));
  pageTexts[code] = Object.fromEntries(Object.entries(texts).filter(([key]) => key.startsWith('page_')));
}
const build = {
  code, wasm, remoteConfig: kRemoteConfig,
  texts: { languages: languageList.map((l) => l.code), tables: pageTexts },
  menus: hashed('menus', 'pack', menusPack),
  levels: levelPacks,
  fonts: fontPacks,
  sizes: { wasm: wasmBytes.length, menus: menusPack.length },
  levelScenes,
};
const page = hashed('page', 'js', readFileSync(join(web, 'page.js')));

const preload = [
  `<link rel="preload" href="${build.wasm}" as="fetch" type="application/wasm" crossorigin>`,
  `<link rel="preload" href="${build.menus}" as="fetch" crossorigin>`,
  `<link rel="preload" href="${build.code}" as="script">`,
].join('\n');
const index = readFileSync(join(web, 'index.html'), 'utf8')
  .replace('@PRELOAD@', preload)
  .replace('@BUILD@', JSON.stringify(build))
  .replace('@PAGE@', page);
for (const marker of ['@PRELOAD@', '@BUILD@', '@PAGE@']) {
  if (index.includes(marker)) throw new Error(`web/index.html: ${marker} is there twice`);
}
outputs.set('index.html', Buffer.from(index));
for (const name of ['manifest.webmanifest', 'icon-192.png', 'icon-512.png']) {
  outputs.set(name, readFileSync(join(web, name)));
}
outputs.set(kRemoteConfig, readFileSync(join(assets, 'config', 'remote.json')));

// The worker's version covers every file it serves and its own code.
const worker = readFileSync(join(web, 'sw.js.in'), 'utf8');
const files = [...outputs.keys()].sort();
const version = hash(Buffer.concat([Buffer.from(worker), ...files.map((f) => Buffer.concat(
  [Buffer.from(f + '\0'), outputs.get(f)]))])).slice(0, 12);
// Each file the worker keeps with the length and hash it checks it by; the remote configuration
// is meant to change on the host without a new build, so it is kept unchecked.
const checks = Object.fromEntries(files.filter((f) => f !== kRemoteConfig)
  .map((f) => [f, [outputs.get(f).length, hash(outputs.get(f))]]));
outputs.set('sw.js', Buffer.from(worker.replace('@VERSION@', version).replace('@REMOTE@', kRemoteConfig)
  .replace('@FILES@', JSON.stringify(checks))));

mkdirSync(out, { recursive: true });
const keep = new Set();
for (const [name, bytes] of outputs) {
  const path = join(out, name);
  keep.add(name);
  if (!existsSync(path) || !readFileSync(path).equals(bytes)) writeFileSync(path, bytes);
  if (!COMPRESSIBLE.test(name)) continue;
  for (const [suffix, squeeze] of [
    ['.gz', () => gzipSync(bytes, { level: 9 })],
    ['.br', () => brotliCompressSync(bytes, { params: {
      [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } })]]) {
    keep.add(name + suffix);
    // A compressed file is made again only when its file changed (brotli's best takes seconds).
    if (existsSync(path + suffix) && statSync(path + suffix).mtimeMs >= statSync(path).mtimeMs) continue;
    writeFileSync(path + suffix, squeeze());
  }
}
for (const name of readdirSync(out)) {
  if (!keep.has(name)) rmSync(join(out, name), { recursive: true, force: true });
}
console.log(`web page: ${relative(process.cwd(), out) || out} version ${version}, ` +
            `${build.code} ${build.wasm} ${build.menus}, ${build.levels.length} level packs`);
