// Starts the real window program headless, each time with its own HOME, configuration and
// program folder, and connects Playwright to its web view over the DevTools protocol.

import { spawn, type ChildProcess } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type Page } from 'playwright-core';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const programPath = process.env.ROOMVALE_BIN ?? join(repo, 'build', 'roomvale');

export interface AppFolders {
  root: string;
  /** Holds the copy of the program; its `data` sub-folder is the default data folder. */
  programDir: string;
  home: string;
  config: string;
  /** Lines answered in turn by the native dialogs ("CANCEL" cancels one). */
  dialogScript: string;
  openedLog: string;
  printPdf: string;
}

export function makeFolders(prefix = 'rv-e2e-'): AppFolders {
  const root = mkdtempSync(join(tmpdir(), prefix));
  const f: AppFolders = {
    root,
    programDir: join(root, 'program'),
    home: join(root, 'home'),
    config: join(root, 'xdg-config'),
    dialogScript: join(root, 'dialogs.txt'),
    openedLog: join(root, 'opened.txt'),
    printPdf: join(root, 'printed.pdf'),
  };
  for (const d of [f.programDir, f.home, f.config]) mkdirSync(d, { recursive: true });
  copyFileSync(programPath, join(f.programDir, 'roomvale'));
  writeFileSync(f.dialogScript, '');
  return f;
}

export function scriptDialogs(f: AppFolders, answers: string[]): void {
  writeFileSync(f.dialogScript, answers.join('\n'));
}

async function freePort(): Promise<number> {
  return new Promise((res, rej) => {
    const srv = createServer();
    srv.listen(0, '127.0.0.1', () => {
      const addr = srv.address();
      srv.close(() => (typeof addr === 'object' && addr ? res(addr.port) : rej(new Error('no port'))));
    });
  });
}

export interface RunningApp {
  folders: AppFolders;
  process: ChildProcess;
  browser: Browser;
  page: Page;
  stderr: () => string;
  stop: () => Promise<number | null>;
}

function programEnv(f: AppFolders, port: number, extra: Record<string, string>): NodeJS.ProcessEnv {
  const env: NodeJS.ProcessEnv = { ...process.env };
  delete env.APPDATA;
  delete env.LOCALAPPDATA;
  Object.assign(env, {
    HOME: f.home,
    XDG_CONFIG_HOME: f.config,
    QTWEBENGINE_DISABLE_SANDBOX: '1',
    QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu',
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
    ROOMVALE_TEST_DIALOG_SCRIPT: f.dialogScript,
    ROOMVALE_TEST_OPENED_LOG: f.openedLog,
    ROOMVALE_PRINT_TO_PDF: f.printPdf,
    ...extra,
  });
  if (!env.DISPLAY) env.QT_QPA_PLATFORM = 'offscreen';
  return env;
}

export function startProcess(f: AppFolders, extraEnv: Record<string, string> = {}, port = 0) {
  const child = spawn(join(f.programDir, 'roomvale'), [], {
    env: programEnv(f, port, extraEnv),
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let err = '';
  child.stderr?.on('data', (d) => (err += String(d)));
  const exited = new Promise<number | null>((res) => child.on('exit', (code) => res(code)));
  return { child, stderr: () => err, exited };
}

async function waitForDevTools(port: number, child: ChildProcess, timeoutMs = 45000): Promise<void> {
  const until = Date.now() + timeoutMs;
  while (Date.now() < until) {
    if (child.exitCode !== null) throw new Error(`program exited early with ${child.exitCode}`);
    try {
      const r = await fetch(`http://127.0.0.1:${port}/json/version`);
      if (r.ok) return;
    } catch {
      /* not up yet */
    }
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error('the program did not open its DevTools endpoint in time');
}

/** Starts the program and resolves once its entry page has loaded. */
export async function launch(f: AppFolders = makeFolders(), extraEnv: Record<string, string> = {}): Promise<RunningApp> {
  const port = await freePort();
  const { child, stderr, exited } = startProcess(f, extraEnv, port);
  try {
    await waitForDevTools(port, child);
    const browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`, { noDefaults: true });
    const context = browser.contexts()[0];
    let page = context.pages()[0];
    const until = Date.now() + 30000;
    while (!page && Date.now() < until) {
      await new Promise((r) => setTimeout(r, 100));
      page = context.pages()[0];
    }
    if (!page) throw new Error('no page in the program');
    await page.waitForLoadState('domcontentloaded');
    const stop = async () => {
      await browser.close().catch(() => {});
      if (child.exitCode === null) child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 15000);
      const code = await exited;
      clearTimeout(timer);
      return code;
    };
    return { folders: f, process: child, browser, page, stderr, stop };
  } catch (e) {
    child.kill('SIGKILL');
    throw new Error(`${String(e)}\n--- program stderr ---\n${stderr()}`);
  }
}

/** Calls a host command from inside the page, as the interface does. */
export async function hostInvoke(page: Page, cmd: string, args: Record<string, unknown> = {}) {
  return page.evaluate(
    async ([c, a]) => {
      try {
        return { ok: await window.__rvHost!.invoke(c as string, a as Record<string, unknown>) };
      } catch (e) {
        return { error: e };
      }
    },
    [cmd, args] as const,
  );
}

export function cleanup(f: AppFolders): void {
  rmSync(f.root, { recursive: true, force: true });
}

export function readIfExists(path: string): string {
  return existsSync(path) ? readFileSync(path, 'utf8') : '';
}
