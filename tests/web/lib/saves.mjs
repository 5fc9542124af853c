// The save as a test sees it: a settings switch tapped as a player would, and the audio settings
// read back with SQLite from a tab's copy of the save folder or from what IndexedDB holds.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { uiPoint } from './layout.mjs';

// The audio settings in a tab's copy of the save (its files in /saves), or, `stored`, in the
// save as IndexedDB holds it (the records the page writes), read with SQLite.
export async function storedAudio(game, stored = false) {
  const files = await game.page.evaluate((fromDb) => {
    if (!fromDb) {
      const read = (name) => {
        try { return Array.from(FS.readFile('/saves/' + name)); } catch (e) { return null; }
      };
      return Promise.resolve({ db: read('save.db'), wal: read('save.db-wal') });
    }
    return new Promise((resolve, reject) => {
      const open = indexedDB.open('/saves');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const files = open.result.transaction(['FILE_DATA']).objectStore('FILE_DATA');
        const db = files.get('/saves/save.db');
        const wal = files.get('/saves/save.db-wal');
        wal.onsuccess = () => {
          const bytes = (r) => (r.result ? Array.from(r.result.contents) : null);
          resolve({ db: bytes(db), wal: bytes(wal) });
          open.result.close();
        };
      };
    });
  }, stored);
  if (!files.db) return 'no save';
  const dir = mkdtempSync(join(tmpdir(), 'sb-two-tabs-'));
  try {
    writeFileSync(join(dir, 'save.db'), Buffer.from(files.db));
    if (files.wal) writeFileSync(join(dir, 'save.db-wal'), Buffer.from(files.wal));
    const out = execFileSync('sqlite3', [join(dir, 'save.db'),
      "SELECT key || '=' || value FROM settings WHERE key IN ('Sound', 'Music')"], { encoding: 'utf8' });
    const values = { Sound: 0, Music: 0 };
    for (const line of out.trim().split('\n').filter(Boolean)) {
      const [key, value] = line.split('=');
      values[key] = Number(value);
    }
    return values;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Opens the settings panel from the main menu and taps one of its switches; resolves once that
// frame's commit has been written to IndexedDB.
export async function tapSetting(game, button) {
  await game.fingers.tap(uiPoint('scenes/MainMenu.json', 'Settings'));
  await game.gameSeconds(1.5);
  await game.fingers.tap(uiPoint('prefabs/settings_panel.json', button));
  await game.frames(5);
  await game.page.evaluate(() => new Promise((resolve) => Module.switchbackSavesWritten(resolve)));
}
