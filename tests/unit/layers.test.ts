// The interface's folders and what each may use. A page is a closed room: it reaches the books, the
// shared documents and widgets, the store and the shell's frame, never another page. The books hold
// the rules several pages share and stand on the store's record shapes alone, with no DOM.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, posix, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, test } from 'vitest';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const UI = join(ROOT, 'ui');

const PAGES = ['frontoffice', 'accounts', 'inventory', 'restaurant', 'admin'] as const;
const BELOW_PAGES = ['shell', 'documents', 'messaging', 'shared', 'books', 'store'];

/** Each folder of ui/ and the folders it may import from (its own always included). */
const MAY_USE: Record<string, readonly string[]> = {
  ...Object.fromEntries(PAGES.map((p) => [p, BELOW_PAGES])),
  shell: ['documents', 'messaging', 'shared', 'books', 'store'],
  messaging: ['documents', 'shared', 'books', 'store'],
  documents: ['shared', 'books', 'store'],
  shared: ['books', 'store'],
  books: ['store'],
  // The store's migration rounds old amounts with the books' money rule.
  store: ['books'],
  // main.tsx wires the ports and starts the shell.
  '(root)': ['shell', 'shared', 'store'],
  public: [],
};

/** The route table is the one place that opens pages, each through its entry module only. */
const PAGE_ENTRY = new RegExp(`^(${PAGES.join('|')})/[A-Z][A-Za-z]*Page\\.tsx?$`);
const mayOpenPages = (file: string) => file === 'shell/routes.tsx';

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const p = join(dir, e.name);
    if (e.isDirectory()) return e.name === 'node_modules' ? [] : sourceFiles(p);
    return /\.(ts|tsx)$/.test(e.name) ? [p] : [];
  });
}

// Static and side-effect imports, re-exports, dynamic import() and vi.mock / vi.importActual.
const SPECIFIER = /(?:\bfrom|^\s*import|\bimport\s*\(|\bvi\.(?:mock|doMock|importActual)\s*\()\s*['"]([^'"]+)['"]/gm;

function importsOf(text: string): string[] {
  return [...text.matchAll(SPECIFIER)].map((m) => m[1]);
}

const FOLDERS = new Set(readdirSync(UI, { withFileTypes: true }).filter((e) => e.isDirectory()).map((e) => e.name));
/** The folder of ui/ a path lies in; files at the top (main.tsx) form their own row. */
const folderOf = (uiPath: string) => {
  const first = uiPath.split('/')[0];
  return FOLDERS.has(first) ? first : '(root)';
};

/** Where a relative specifier lands, as a path below ui/ ('..' paths stay outside and are not judged). */
function target(file: string, specifier: string): string {
  return posix.normalize(posix.join(posix.dirname(file), specifier));
}

interface Offence {
  file: string;
  specifier: string;
  why: string;
}

function offences(): Offence[] {
  const out: Offence[] = [];
  for (const abs of sourceFiles(UI)) {
    const file = relative(UI, abs).split('\\').join('/');
    const from = folderOf(file);
    const allowed = MAY_USE[from];
    if (!allowed) {
      out.push({ file, specifier: '', why: `folder "${from}" has no row in the layer table` });
      continue;
    }
    const text = readFileSync(abs, 'utf8');
    for (const specifier of importsOf(text)) {
      if (!specifier.startsWith('.')) {
        // The books are plain rules: no React, no packages, nothing but the store's shapes.
        if (from === 'books' && !/\.test\.ts$/.test(file)) out.push({ file, specifier, why: 'the books import no packages' });
        continue;
      }
      const to = target(file, specifier);
      if (to.startsWith('..')) continue;
      const into = folderOf(to);
      if (into === from) continue;
      if (mayOpenPages(file) && PAGE_ENTRY.test(to.replace(/(\.tsx?)?$/, '.tsx'))) continue;
      if (!allowed.includes(into)) {
        out.push({ file, specifier, why: `"${from}" may use ${allowed.length ? allowed.join(', ') : 'nothing else'}` });
      }
    }
  }
  return out;
}

describe('layers of the interface', () => {
  test('no folder imports one its row does not list (no page imports another page)', () => {
    const found = offences().map((o) => `ui/${o.file}: '${o.specifier}' — ${o.why}`);
    expect(found, `imports across layers:\n${found.join('\n')}`).toEqual([]);
  });

  test.each([
    ["import { a } from './x';", ['./x']],
    ["import type { B } from '../../books/ledgers';", ['../../books/ledgers']],
    ["export { c } from '../shared/ports';", ['../shared/ports']],
    ["import './theme.css';", ['./theme.css']],
    ["const P = lazy(() => import('../admin/AdminPage'));", ['../admin/AdminPage']],
    ["vi.mock('../../store', () => store.module());", ['../../store']],
    ["import {\n  a,\n  b,\n} from '../rules/board';", ['../rules/board']],
  ])('every form of import is seen: %s', (text, paths) => {
    expect(importsOf(text)).toEqual(paths);
  });

  test('the books type-check without the DOM', () => {
    const tsc = join(ROOT, 'node_modules/typescript/bin/tsc');
    let output = '';
    try {
      execFileSync(process.execPath, [tsc, '-p', join(UI, 'books/tsconfig.json'), '--noEmit'], { encoding: 'utf8' });
    } catch (err) {
      output = String((err as { stdout?: string }).stdout ?? err);
    }
    expect(output).toBe('');
  }, 60_000);
});
