// The daily backup check: once when the shell is ready, then every minute for the life of the
// interface, signed in or not.
import { dataApi } from '../shared/ports';
import { dailyBackupDue } from './rules/backup';

export const DAILY_CHECK_INTERVAL_MS = 60000;

let running = false;

export async function dailyBackupCheck(now: Date = new Date()): Promise<void> {
  // A slow backup must not be started twice by the next tick.
  if (running) return;
  running = true;
  try {
    const settings = await dataApi().getBackupSettings();
    const today = dailyBackupDue(settings, now);
    if (!today) return;
    await dataApi().createManualBackup();
    await dataApi().saveBackupSettings({ ...settings, lastDailyBackup: today });
    console.info('[backup] Daily scheduled backup completed for', today);
  } catch (err) {
    console.error('[backup] Daily scheduled check failed:', err);
  } finally {
    running = false;
  }
}

let timer: ReturnType<typeof setInterval> | null = null;

/** Starts the check unless it already runs; a restart of the interface keeps the one timer. */
export function startDailyBackupCheck(): void {
  if (timer) return;
  void dailyBackupCheck();
  timer = setInterval(() => void dailyBackupCheck(), DAILY_CHECK_INTERVAL_MS);
}
