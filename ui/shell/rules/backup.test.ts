import {
  backupPathAfterDataPick,
  dailyBackupDue,
  formatBackupCreated,
  scheduleToSave,
  startingPaths,
  validateSchedule,
} from './backup';

describe('backup schedule form', () => {
  test.each([
    ['abc', '', 'Backup interval must be at least 1 minute'],
    ['0', '', 'Backup interval must be at least 1 minute'],
    ['', '', 'Backup interval must be at least 1 minute'],
    ['5', '24:00', 'Daily time must be HH:MM in 24-hour format (e.g. 23:30)'],
    ['5', '7:5', 'Daily time must be HH:MM in 24-hour format (e.g. 23:30)'],
  ])('interval %j time %j is refused', (interval, time, warning) => {
    expect(validateSchedule(interval, time)).toEqual({ ok: false, warning });
  });

  test.each([
    ['2.7', ' 7:05 ', 2, '7:05'],
    ['5000', '', 5000, ''],
    ['15', '23:30', 15, '23:30'],
  ])('interval %j time %j is stored as %j / %j', (interval, time, minutes, daily) => {
    expect(validateSchedule(interval, time)).toEqual({ ok: true, intervalMinutes: minutes, dailyTime: daily });
  });

  test('a changed time clears the last daily run so it can fire the same day', () => {
    const stored = { intervalMinutes: 1, dailyTime: '06:00', lastDailyBackup: '2025-06-09' };
    expect(scheduleToSave(stored, 1, '07:00').lastDailyBackup).toBe('');
    expect(scheduleToSave(stored, 3, '06:00').lastDailyBackup).toBe('2025-06-09');
  });
});

describe('daily backup check', () => {
  const at = (h: number, m: number) => new Date(2025, 5, 9, h, m);
  test.each([
    ['after the time with none today', { dailyTime: '23:30', lastDailyBackup: '2025-06-08' }, at(23, 45), '2025-06-09'],
    ['already ran today', { dailyTime: '23:30', lastDailyBackup: '2025-06-09' }, at(23, 50), null],
    ['before the time', { dailyTime: '23:30', lastDailyBackup: '' }, at(23, 29), null],
    ['off', { dailyTime: '', lastDailyBackup: '' }, at(23, 45), null],
    ['malformed time', { dailyTime: '7pm', lastDailyBackup: '' }, at(23, 45), null],
  ])('%s', (_n, s, now, expected) => {
    expect(dailyBackupDue({ intervalMinutes: 1, ...s }, now)).toBe(expected);
  });
});

describe('storage folders and backup names', () => {
  test.each([
    ['suggested backup under the old data folder follows', 'C:\\Roomvale\\data', 'C:\\Roomvale\\data\\backups', 'D:\\Hotel', 'D:\\Hotel\\backups'],
    ['empty backup path', '/a', '', '/srv/hotel', '/srv/hotel/backups'],
    ['a custom backup folder stays', 'C:\\Roomvale\\data', 'E:\\Backups', 'D:\\Hotel', 'E:\\Backups'],
  ])('%s', (_n, prev, backup, chosen, expected) => {
    expect(backupPathAfterDataPick(prev, backup, chosen)).toBe(expected);
  });

  test('creation time comes from the nanoseconds in the name', () => {
    expect(formatBackupCreated('notes.json')).toBe('—');
    const ns = `${new Date(2025, 5, 9, 14, 5).getTime()}000000`;
    expect(formatBackupCreated(`db_backup_${ns}.json`)).toMatch(/9 Jun 2025.*2:05\s*pm/i);
  });
});

describe('paths offered at first start', () => {
  const suggested = ['/usr/lib/roomvale/data', '/usr/lib/roomvale/data/backups'];
  test.each([
    [
      'writable program folder: the suggestion',
      suggested,
      { effective_data_path: suggested[0], effective_backup_path: suggested[1] },
      { data: suggested[0], backup: suggested[1] },
    ],
    [
      'read-only program folder: the per-user folder in use, naming the folder that failed',
      suggested,
      { effective_data_path: '/home/desk/Roomvale/data', effective_backup_path: '/home/desk/Roomvale/data/backups' },
      { data: '/home/desk/Roomvale/data', backup: '/home/desk/Roomvale/data/backups', unwritable: suggested[0] },
    ],
    [
      'no writable folder at all: the suggestion, so saving names the problem',
      suggested,
      { effective_data_path: '', effective_backup_path: '' },
      { data: suggested[0], backup: suggested[1] },
    ],
    ['configuration unreadable', suggested, null, { data: suggested[0], backup: suggested[1] }],
    ['no suggestion: empty fields', null, { effective_data_path: '/x', effective_backup_path: '/x/backups' }, { data: '', backup: '' }],
  ])('%s', (_n, pair, config, expected) => {
    expect(startingPaths(pair, config)).toEqual(expected);
  });
});
