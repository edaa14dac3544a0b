// Shared steps of the journeys: a program started over a prepared Database document, signed in as
// the first account, and the ways the journeys look at what it wrote.

import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { cleanup, launch, makeFolders, type AppFolders, type RunningApp } from './harness';
import { decryptEnvelope } from '../../ui/store/envelope';

/**
 * Chooses the storage folders in config.json and writes `doc` as a plain db.json, which the
 * program completes and seals on its first load. Returns the path of db.json.
 */
export function seedDocument(f: AppFolders, doc: object): string {
  const data = join(f.root, 'data');
  const backups = join(f.root, 'backups');
  mkdirSync(data, { recursive: true });
  mkdirSync(backups, { recursive: true });
  mkdirSync(join(f.config, 'Roomvale'), { recursive: true });
  writeFileSync(join(f.config, 'Roomvale', 'config.json'), JSON.stringify({ data_path: data, backup_path: backups }, null, 2));
  writeFileSync(join(data, 'db.json'), JSON.stringify(doc));
  return join(data, 'db.json');
}

/** The Database document as the program last wrote it, opened from its envelope. */
export async function readDoc(dbPath: string) {
  const text = readFileSync(dbPath, 'utf8');
  return JSON.parse(text.startsWith('ENC:') ? await decryptEnvelope(text) : text);
}

export async function waitFor<T>(probe: () => T | Promise<T>, what: string, timeoutMs = 20000): Promise<T> {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const v = await probe();
    if (v) return v;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 150));
  }
}

/** Signs in with the factory account from the sign-in screen. */
export async function signInAsAdmin(page: Page): Promise<void> {
  await page.getByPlaceholder('admin').fill('admin');
  await page.getByPlaceholder('••••••••').fill('tulip');
  await page.getByRole('button', { name: 'Sign In' }).click();
}

/** Starts the program over `doc` in fresh folders, at the sign-in screen. */
export async function launchSeeded(prefix: string, doc: object): Promise<{ app: RunningApp; dbPath: string }> {
  const f = makeFolders(prefix);
  const dbPath = seedDocument(f, doc);
  return { app: await launch(f), dbPath };
}

export async function stopApp(app: RunningApp | undefined): Promise<void> {
  if (!app) return;
  if (app.process.exitCode === null) await app.stop();
  cleanup(app.folders);
}
