// Where hotel data and backups live: shown at first start and from Admin → Backup → Edit Paths.
import { useEffect, useState } from 'react';
import { dataApi, errorText, getPorts } from '../shared/ports';
import { Toast } from '../shared/toast';
import { Modal } from '../shared/Modal';
import { backupPathAfterDataPick, startingPaths } from './rules/backup';

export interface StorageFolderScreenProps {
  /** Edit mode adds "Cancel" and other texts. */
  edit?: boolean;
  initialPaths?: { data: string; backup: string };
  onDone(): void;
  onCancel?(): void;
}

export function StorageFolderScreen({ edit, initialPaths, onDone, onCancel }: StorageFolderScreenProps) {
  const [dataPath, setDataPath] = useState(initialPaths?.data ?? '');
  const [backupPath, setBackupPath] = useState(initialPaths?.backup ?? '');
  const [busy, setBusy] = useState(false);
  const [fallback, setFallback] = useState<{ from: string; to: string } | null>(null);

  useEffect(() => {
    if (initialPaths) return;
    let live = true;
    const suggested = Promise.resolve()
      .then(() => dataApi().suggestDefaultPaths())
      .then((pair) => (Array.isArray(pair) ? pair : null))
      .catch(() => null);
    const config = Promise.resolve()
      .then(() => dataApi().getConfig())
      .catch(() => null);
    void Promise.all([suggested, config]).then(([pair, report]) => {
      if (!live) return;
      const start = startingPaths(pair, report);
      setDataPath(start.data);
      setBackupPath(start.backup);
      setFallback(start.unwritable ? { from: start.unwritable, to: start.data } : null);
    });
    return () => {
      live = false;
    };
    // Only on opening.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const browse = async (which: 'data' | 'backup') => {
    try {
      const chosen = await getPorts().files.pickFolder(which === 'data' ? 'Select data folder' : 'Select backup folder');
      if (!chosen) return;
      if (which === 'data') {
        setBackupPath((b) => backupPathAfterDataPick(dataPath, b, chosen));
        setDataPath(chosen);
      } else {
        setBackupPath(chosen);
      }
    } catch (err) {
      Toast.error(`Could not open folder picker: ${errorText(err)}`);
    }
  };

  const save = async () => {
    const d = dataPath.trim();
    const b = backupPath.trim();
    if (!d || !b) {
      Toast.error('Both paths are required');
      return;
    }
    setBusy(true);
    try {
      try {
        await dataApi().setConfig(d, b);
      } catch (err) {
        Toast.error(errorText(err, 'Failed to save paths'), 6000);
        return;
      }
      try {
        await dataApi().reload();
      } catch (err) {
        Toast.warn(errorText(err, 'Could not load DB at new path'));
      }
      Toast.success('Storage paths saved');
      onDone();
    } finally {
      setBusy(false);
    }
  };

  const blank = dataPath.trim() === '' || backupPath.trim() === '';

  return (
    <Modal
      title={edit ? 'Edit Storage Paths' : 'Welcome to Roomvale'}
      onClose={edit ? onCancel : undefined}
      width={620}
      footer={
        <>
          {edit ? (
            <button type="button" className="rv-btn" onClick={onCancel} disabled={busy}>
              Cancel
            </button>
          ) : null}
          <button type="submit" form="rv-storage-form" className="rv-btn rv-btn-primary" disabled={busy || blank}>
            {busy ? 'Saving…' : edit ? 'Save Paths' : 'Continue'}
          </button>
        </>
      }
    >
      <form
        id="rv-storage-form"
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <p className="rv-muted">
          {edit
            ? "Change where hotel data and backups are stored. Existing files won't be moved automatically."
            : 'Choose where hotel data and backups should be stored. Defaults are filled in — you can keep them or pick custom folders.'}
        </p>
        {fallback ? (
          <p className="rv-tip" role="note">
            The program folder {fallback.from} cannot be written to, so hotel data goes to your own folder:{' '}
            <span className="rv-mono">{fallback.to}</span>
          </p>
        ) : null}
        <label className="rv-field">
          <span>
            Data Folder <small className="rv-muted">(contains db.json)</small>
          </span>
          <span className="rv-input-row">
            <input
              data-autofocus
              placeholder="C:\Roomvale\data"
              value={dataPath}
              onChange={(e) => setDataPath(e.target.value)}
            />
            <button type="button" className="rv-btn" onClick={() => void browse('data')}>
              Browse
            </button>
          </span>
        </label>
        <label className="rv-field">
          <span>
            Backup Folder <small className="rv-muted">(last 10 snapshots)</small>
          </span>
          <span className="rv-input-row">
            <input
              placeholder="C:\Roomvale\data\backups"
              value={backupPath}
              onChange={(e) => setBackupPath(e.target.value)}
            />
            <button type="button" className="rv-btn" onClick={() => void browse('backup')}>
              Browse
            </button>
          </span>
        </label>
        <p className="rv-tip">
          Use an external drive for the backup folder to protect against disk failure. Paths can be changed later from
          Admin → Storage.
        </p>
      </form>
    </Modal>
  );
}
