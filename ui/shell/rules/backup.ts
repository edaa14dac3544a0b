// Backup schedule rules: validation of the schedule form, the daily check's decision, the storage
// folder picker's backup-path suggestion and the creation time read from a backup's name.
import type { BackupSettings } from '../../shared/types';
import { localDateISO } from '../../shared/format';

const TIME_RE = /^([01]?\d|2[0-3]):([0-5]\d)$/;
const LOOSE_TIME_RE = /^(\d{1,2}):(\d{2})$/;

export type ScheduleCheck =
  | { ok: true; intervalMinutes: number; dailyTime: string }
  | { ok: false; warning: string };

export function validateSchedule(intervalInput: string, timeInput: string): ScheduleCheck {
  const n = Number(intervalInput);
  const interval = Number.isFinite(n) && intervalInput.trim() !== '' ? Math.max(0, Math.trunc(n)) : 0;
  if (interval < 1) return { ok: false, warning: 'Backup interval must be at least 1 minute' };
  const time = timeInput.trim();
  if (time && !TIME_RE.test(time)) {
    return { ok: false, warning: 'Daily time must be HH:MM in 24-hour format (e.g. 23:30)' };
  }
  return { ok: true, intervalMinutes: interval, dailyTime: time };
}

/** The record to save: the last daily run is kept only while the time stays the same. */
export function scheduleToSave(stored: BackupSettings, intervalMinutes: number, dailyTime: string): BackupSettings {
  return {
    ...stored,
    intervalMinutes,
    dailyTime,
    lastDailyBackup: dailyTime === (stored.dailyTime ?? '') ? stored.lastDailyBackup ?? '' : '',
  };
}

/** The date (YYYY-MM-DD) for which a daily backup is due now, or null. */
export function dailyBackupDue(settings: BackupSettings | null | undefined, now: Date): string | null {
  const time = settings?.dailyTime ?? '';
  const m = LOOSE_TIME_RE.exec(time);
  if (!m) return null;
  const today = localDateISO(now);
  const minutesNow = now.getHours() * 60 + now.getMinutes();
  if (minutesNow < Number(m[1]) * 60 + Number(m[2])) return null;
  if (settings?.lastDailyBackup === today) return null;
  return today;
}

/** After the data folder was picked: the backup path to show. */
export function backupPathAfterDataPick(previousData: string, backup: string, chosen: string): string {
  if (backup.trim() === '' || (previousData !== '' && backup.startsWith(previousData))) {
    const sep = chosen.includes('\\') ? '\\' : '/';
    return `${chosen}${sep}backups`;
  }
  return backup;
}

export interface StartingPaths {
  data: string;
  backup: string;
  /** The suggested program folder that could not be used, when the host fell back from it. */
  unwritable?: string;
}

/**
 * The paths the first-start screen fills in. An installed program's folder is read-only to the
 * hotel's users, so the folder beside it is suggested but cannot be used; the host has then already
 * fallen back to a per-user folder, and offering that one instead keeps "Continue" from failing.
 */
export function startingPaths(
  suggested: readonly string[] | null,
  config: { effective_data_path?: string; effective_backup_path?: string } | null,
): StartingPaths {
  const data = suggested?.[0] ?? '';
  const backup = suggested?.[1] ?? '';
  const effective = config?.effective_data_path ?? '';
  if (data === '' || effective === '' || effective === data) return { data, backup };
  return { data: effective, backup: config?.effective_backup_path || `${effective}/backups`, unwritable: data };
}

/** The creation instant read from "db_backup_<nanoseconds>", or null. */
export function backupCreatedAt(name: string): Date | null {
  const m = /db_backup_(\d+)/.exec(name);
  if (!m) return null;
  const digits = m[1];
  const ms = digits.length > 6 ? Number(digits.slice(0, -6)) : 0;
  const d = new Date(ms);
  return Number.isNaN(d.getTime()) ? null : d;
}

export function formatBackupCreated(name: string): string {
  const d = backupCreatedAt(name);
  if (!d) return '—';
  return d.toLocaleString('en-IN', {
    day: 'numeric',
    month: 'short',
    year: 'numeric',
    hour: 'numeric',
    minute: '2-digit',
    hour12: true,
  });
}
