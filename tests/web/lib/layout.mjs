// Where a UI object of a scene or prefab file sits on the page, so that a test's finger lands on
// the button the file describes (the same placement as the engine's UIRect::place, in reference
// pixels +y up, then scaled to the window: a 1280x720 window is the reference layout itself).
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT } from './paths.mjs';

const REFERENCE = { width: 1280, height: 720 };

function loadJson(file) {
  return JSON.parse(readFileSync(join(ROOT, 'assets', file), 'utf8'));
}

function vec(v, fallback) {
  return Array.isArray(v) ? { x: v[0] ?? fallback.x, y: v[1] ?? fallback.y } : fallback;
}

function place(rect, parent) {
  const anchor = vec(rect.anchor, { x: 0.5, y: 0.5 });
  const pivot = vec(rect.pivot, { x: 0.5, y: 0.5 });
  const position = vec(rect.position, { x: 0, y: 0 });
  const size = vec(rect.size, { x: 100, y: 100 });
  if (rect.stretch) {
    return { x: parent.x - size.x * pivot.x + position.x, y: parent.y - size.y * pivot.y + position.y,
             w: parent.w + size.x, h: parent.h + size.y };
  }
  return { x: parent.x + anchor.x * parent.w + position.x - pivot.x * size.x,
           y: parent.y + anchor.y * parent.h + position.y - pivot.y * size.y, w: size.x, h: size.y };
}

function childrenOf(node) {
  return node.objects ?? node.children ?? [];
}

// The chain of objects from `node`'s children down to the first object named `name` (depth
// first, in file order), or null.
function chainTo(node, name) {
  for (const child of childrenOf(node)) {
    if (child.name === name) return [child];
    const below = chainTo(child, name);
    if (below) return [child, ...below];
  }
  return null;
}

// The box of the object at `path` in file `file` ("scenes/MainMenu.json",
// "prefabs/settings_panel.json"), in page pixels (+y down) for a window of `viewport` CSS
// pixels. Each name of the path ("Window/SoundRow/SoundOn") is the first object of that name
// below the one before, so a path names only what tells the object apart. A prefab's root
// fills the window.
export function uiBox(file, path, viewport = REFERENCE) {
  const scale = Math.min(viewport.width / REFERENCE.width, viewport.height / REFERENCE.height);
  let box = { x: 0, y: 0, w: viewport.width / scale, h: viewport.height / scale };
  let node = loadJson(file);
  for (const name of path.split('/')) {
    const chain = chainTo(node, name);
    if (!chain) throw new Error(`${file}: no object "${name}" on the way to "${path}"`);
    for (const o of chain) {
      const rect = (o.components ?? []).find((c) => c.type === 'UIRect');
      if (rect) box = place(rect, box);
    }
    node = chain[chain.length - 1];
  }
  return { x: box.x * scale, y: viewport.height - (box.y + box.h) * scale, w: box.w * scale, h: box.h * scale };
}

// The centre of that box, where a finger presses it.
export function uiPoint(file, path, viewport = REFERENCE) {
  const b = uiBox(file, path, viewport);
  return { x: b.x + b.w / 2, y: b.y + b.h / 2 };
}
