// The Backup tab: storage folders, the schedule, and backups with restore.
import { useCallback, useEffect, useState } from 'react';
import { confirmDialog } from '../shared/confirm';
import { dataApi, errorText } from '../shared/ports';
import { Toast } from '../shared/toast';
import type { BackupSettings, ConfigReport } from '../shared/types';
import { Audit } from '../shell/audit';
import { restartInterface } from '../shell/restart';
import { formatBackupCreated, scheduleToSave, validateSchedule } from '../shell/rules/backup';
import { StorageFolderScreen } from '../shell/StorageFolderScreen';
import { formatDate } from '../shared/format';
import { BookingCounterPanel } from './BookingCounterPanel';
import { RepairPanel } from './RepairPanel';

export function StoragePathsPanel({ canEdit }: { canEdit: boolean }) {
  const [config, setConfig] = useState<ConfigReport | null>(null);
  const [editing, setEditing] = useState(false);

  const load = useCallback(async () => {
    try {
      setConfig(await dataApi().getConfig());
    } catch (err) {
      Toast.error(`Could not load storage config: ${errorText(err)}`);
    }
  }, []);

  useEffect(() => {
    void load();
  }, [load]);

  const box = (label: string, effective: string | undefined, configured: string | undefined) => (
    <div className="rv-path-box">
      <p className="rv-eyebrow">{label}</p>
      <p className="rv-mono">{effective || '(unset)'}</p>
      {configured && configured !== effective ? (
        <p className="rv-warn-text">⚠ Configured path not writable — using fallback</p>
      ) : null}
    </div>
  );

  return (
    <div className="rv-card">
      <div className="rv-card-head">
        <div>
          <h2>Storage Paths</h2>
          <p className="rv-muted">Where hotel data and backups are stored on disk.</p>
        </div>
        {canEdit ? (
          <button type="button" className="rv-btn" onClick={() => setEditing(true)}>
            Edit Paths
          </button>
        ) : null}
      </div>
      <div className="rv-grid-2">
        {box('Data Folder', config?.effective_data_path, config?.data_path)}
        {box('Backup Folder', config?.effective_backup_path, config?.backup_path)}
      </div>
      {editing ? (
        <StorageFolderScreen
          edit
          initialPaths={{
            data: config?.data_path || config?.effective_data_path || '',
            backup: config?.backup_path || config?.effective_backup_path || '',
          }}
          onCancel={() => setEditing(false)}
          onDone={() => {
            setEditing(false);
            void load();
            restartInterface(600);
          }}
        />
      ) : null}
    </div>
  );
}

export function BackupSchedulePanel({ canEdit }: { canEdit: boolean }) {
  const [stored, setStored] = useState<BackupSettings | null>(null);
  const [interval, setIntervalText] = useState('1');
  const [time, setTime] = useState('');
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    let live = true;
    Promise.resolve()
      .then(() => dataApi().getBackupSettings())
      .then((s) => {
        if (!live || !s) return;
        setStored(s);
        setIntervalText(String(s.intervalMinutes ?? 1));
        setTime(s.dailyTime ?? '');
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);

  const save = async () => {
    const check = validateSchedule(interval, time);
    if (!check.ok) {
      Toast.warn(check.warning);
      return;
    }
    setBusy(true);
    try {
      // Read at save time: the daily check may have recorded a run since the panel opened.
      const base = await dataApi().getBackupSettings();
      const next = scheduleToSave(base, check.intervalMinutes, check.dailyTime);
      await dataApi().saveBackupSettings(next);
      setStored(next);
      Audit.system('update', `Backup settings updated — interval=${next.intervalMinutes}min, daily=${next.dailyTime || 'off'}`, {
        metadata: { interval: next.intervalMinutes, dailyTime: next.dailyTime || null },
      });
      Toast.success('Backup settings saved');
    } catch (err) {
      Toast.error(`Save failed: ${errorText(err)}`);
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="rv-card">
      <h2>Backup Schedule</h2>
      <p className="rv-muted">Control how often automatic backups run and optionally guarantee one at a fixed time daily.</p>
      <form
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <fieldset disabled={!canEdit} className="rv-fieldset">
          <div className="rv-grid-2">
            <label className="rv-field">
              <span>Auto-Backup Interval (minutes)</span>
              <input type="number" min={1} max={1440} value={interval} onChange={(e) => setIntervalText(e.target.value)} />
              <small className="rv-muted">Minimum gap between automatic backups. Manual backups bypass this.</small>
            </label>
            <label className="rv-field">
              <span>Daily Scheduled Time (optional)</span>
              <input type="time" value={time} onChange={(e) => setTime(e.target.value)} />
              <small className="rv-muted">
                If set, a guaranteed backup fires once per day at this local time. Leave blank to disable.
              </small>
            </label>
          </div>
          {stored?.lastDailyBackup ? (
            <p className="rv-muted rv-small">Last daily backup ran on: {formatDate(stored.lastDailyBackup)}</p>
          ) : null}
          {canEdit ? (
            <button type="submit" className="rv-btn rv-btn-primary" disabled={busy}>
              {busy ? 'Saving…' : 'Save Schedule'}
            </button>
          ) : null}
        </fieldset>
      </form>
    </div>
  );
}

export function BackupRecoveryPanel({ canEdit }: { canEdit: boolean }) {
  const [names, setNames] = useState<string[]>([]);
  const [busy, setBusy] = useState(false);

  const load = useCallback(async () => {
    try {
      const list = await dataApi().listBackups();
      setNames(Array.isArray(list) ? list : []);
    } catch (err) {
      Toast.error(`Could not load backup list: ${errorText(err)}`);
    }
  }, []);

  useEffect(() => {
    void load();
  }, [load]);

  const manual = async () => {
    setBusy(true);
    try {
      await dataApi().createManualBackup();
      Toast.success('Backup created');
      await load();
    } catch (err) {
      Toast.error(`Backup failed: ${errorText(err)}`);
    } finally {
      setBusy(false);
    }
  };

  const reloadFromDisk = async () => {
    const yes = await confirmDialog({
      title: 'Reload database from disk?',
      message:
        'Any unsaved changes in memory will be discarded and the db.json file will be re-read. Use this after manually replacing db.json (e.g. copying in an older version).',
      confirmLabel: 'Reload',
    });
    if (!yes) return;
    setBusy(true);
    try {
      await dataApi().reload();
      Toast.success('Database reloaded from disk. Reloading page…');
      restartInterface(800);
    } catch (err) {
      Toast.error(errorText(err, 'Failed to reload DB'), 8000);
    } finally {
      setBusy(false);
    }
  };

  const restore = async (name: string) => {
    const yes = await confirmDialog({
      title: 'Restore backup?',
      message: `This will replace all current data with "${name}". The app will reload automatically after restore.`,
      confirmLabel: 'Restore',
      danger: true,
    });
    if (!yes) return;
    setBusy(true);
    try {
      await dataApi().restoreBackup(name);
      Toast.success('Restored. Reloading…');
      restartInterface(1200);
    } catch (err) {
      Toast.error(`Restore failed: ${errorText(err)}`);
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="rv-card">
      <h2>Data Backup &amp; Recovery</h2>
      <p className="rv-muted">
        Automatic backups are throttled to once per minute. Maximum 10 backups are retained (oldest auto-deleted). Manual
        backups bypass the throttle.
      </p>
      <div className="rv-toolbar">
        {canEdit ? (
          <>
            <button type="button" className="rv-btn rv-btn-primary" disabled={busy} onClick={() => void manual()}>
              {busy ? 'Working…' : 'Manual Backup'}
            </button>
            <button
              type="button"
              className="rv-btn"
              disabled={busy}
              title="Re-read db.json from disk after manually replacing it"
              onClick={() => void reloadFromDisk()}
            >
              Reload From Disk
            </button>
          </>
        ) : null}
        <button type="button" className="rv-btn" disabled={busy} onClick={() => void load()}>
          Refresh List
        </button>
      </div>
      <p className="rv-muted rv-small">{names.length} / 10 backups on disk</p>
      {names.length === 0 ? (
        <p className="rv-empty-cell">No backups yet. One will be created on the next save.</p>
      ) : (
        <table className="rv-table">
          <thead>
            <tr>
              <th>#</th>
              <th>Backup File</th>
              <th>Created</th>
              <th>Action</th>
            </tr>
          </thead>
          <tbody>
            {names.map((n, i) => (
              <tr key={n}>
                <td>{i + 1}</td>
                <td className="rv-mono">{n}</td>
                <td>{formatBackupCreated(n)}</td>
                <td>
                  {canEdit ? (
                    <button type="button" className="rv-btn rv-btn-small" disabled={busy} onClick={() => void restore(n)}>
                      Restore
                    </button>
                  ) : (
                    <span className="rv-muted rv-small">—</span>
                  )}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      <div className="rv-notice rv-notice-warn">
        <strong>Restore replaces current data</strong>
        <p>
          A restore operation immediately overwrites your current database. The app will reload automatically. Backups are
          stored encrypted in the configured backup folder (see Storage Paths above).
        </p>
      </div>
    </div>
  );
}

export function BackupTab({ canEdit }: { canEdit: boolean }) {
  return (
    <div className="rv-stack">
      <StoragePathsPanel canEdit={canEdit} />
      <BookingCounterPanel canEdit={canEdit} />
      <BackupSchedulePanel canEdit={canEdit} />
      <RepairPanel canEdit={canEdit} />
      <BackupRecoveryPanel canEdit={canEdit} />
    </div>
  );
}
