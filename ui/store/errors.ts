// Typed failures of the Data store. Host failures are not wrapped: they travel as the host's
// own text (a string), so a screen can show exactly what the host said.

import type { ReadOnlyReason } from './types';

export type DBLoadErrorKind = 'decrypt' | 'parse' | 'version';

/** A load that failed for good; the store is read-only afterwards. */
export class DBLoadError extends Error {
  readonly kind: DBLoadErrorKind;
  constructor(kind: DBLoadErrorKind, message: string) {
    super(message);
    this.name = 'DBLoadError';
    this.kind = kind;
  }
}

/** A change refused because the last load failed. */
export class DBReadOnlyError extends Error {
  readonly reason: ReadOnlyReason;
  constructor(reason: ReadOnlyReason) {
    super(`Database is read-only: ${reason}`);
    this.name = 'DBReadOnlyError';
    this.reason = reason;
  }
}

/** The text carries no envelope; every caller then takes it as plain JSON. */
export class NotEncryptedError extends Error {
  constructor() {
    super('not_encrypted');
    this.name = 'NotEncryptedError';
  }
}

export function isNotEncrypted(e: unknown): boolean {
  return e instanceof Error && e.name === 'NotEncryptedError';
}

/** The text of any failure: host failures are strings, everything else an Error. */
export function errorText(e: unknown): string {
  if (typeof e === 'string') return e;
  if (e instanceof Error) return e.message;
  return String(e);
}

export const DECRYPT_FAILED_MESSAGE =
  'Database file exists but could not be decrypted, and no valid backup was found. This usually means the file was created by a different installation. Restore from a backup (Admin → Backups) or move db.json out of the data folder to start fresh.';

export function parseFailedMessage(detail: string): string {
  return `Database file is corrupt (invalid JSON): ${detail}. No valid backup was found. Restore from a backup or move db.json aside to start fresh.`;
}

export function versionTooNewMessage(found: unknown): string {
  return `Database was saved by a newer version of the app (v${String(found)}, this app supports v1). Please upgrade Roomvale or restore from a compatible backup.`;
}

export const BACKUP_DECRYPT_FAILED_MESSAGE =
  'Backup decryption failed — file may be corrupt or from a different installation';

export function backupVersionTooNewMessage(version: unknown): string {
  return `Backup uses DB version ${String(version)} but this app only supports up to 1. Please update the app before restoring.`;
}

export function recoveryNotice(backupName: string): string {
  return `Database automatically restored from backup "${backupName}" after the main database file was found to be corrupt. This is typically caused by an unexpected power loss or system crash during a write. Your data has been recovered to the last available checkpoint. Consider using a UPS or ensuring the system shuts down gracefully.`;
}
