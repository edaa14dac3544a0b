// Shared steps of the journeys: a program started over a prepared Database document, signed in as
// the first account, and the ways the journeys look at what it wrote.

import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import type { Page } from 'playwright-core';
import { cleanup, launch, makeFolders, type AppFolders, type RunningApp } from './harness';
import { isChangeRecord, replayRecords, snapshotIdOfPlain, snapshotIdOfSealed, type ChangeRecord } from '../../ui/store/changeLog';
import { decryptEnvelope, openEnvelope } from '../../ui/store/envelope';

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

/**
 * The Database document as the program holds it on disk: db.json opened from its envelope, with
 * the change records of its log (those written against this very db.json) replayed onto it, as
 * the next start would read it.
 */
export async function readDoc(dbPath: string) {
  const text = readFileSync(dbPath, 'utf8');
  let doc: Record<string, unknown>;
  let snapshot: string;
  if (text.startsWith('ENC:')) {
    const opened = await openEnvelope(text);
    doc = JSON.parse(opened.plain);
    snapshot = snapshotIdOfSealed(opened.sealed);
  } else {
    doc = JSON.parse(text);
    snapshot = snapshotIdOfPlain(text);
  }
  const records: ChangeRecord[] = [];
  for (const name of ['db.log.next', 'db.log']) {
    const path = join(dirname(dbPath), name);
    if (!existsSync(path)) continue;
    for (const line of readFileSync(path, 'utf8').split('\n')) {
      if (!line) continue;
      try {
        const record: unknown = JSON.parse(await decryptEnvelope(line));
        if (isChangeRecord(record)) records.push(record);
      } catch {
        // A record being written right now: the next look reads it whole.
      }
    }
  }
  replayRecords(doc, snapshot, records);
  return doc as any; // eslint-disable-line @typescript-eslint/no-explicit-any
}

/** When the document last changed on disk: db.json or its change log, whichever was written last. */
export function diskStamp(dbPath: string): number {
  let newest = 0;
  for (const path of [dbPath, join(dirname(dbPath), 'db.log'), join(dirname(dbPath), 'db.log.next')]) {
    if (existsSync(path)) newest = Math.max(newest, statSync(path).mtimeMs);
  }
  return newest;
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
