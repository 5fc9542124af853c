// Where the tests find the tree, the browser build and the folder their pictures go to.
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
// SB_WEB_DIR: another browser build to test (default: the tree's build/web).
export const WEB_DIR = resolve(process.env.SB_WEB_DIR ?? join(ROOT, 'build', 'web'));
export const SHOTS_DIR = join(ROOT, 'build', 'tests', 'web');
