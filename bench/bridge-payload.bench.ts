// How fast the whole database text crosses the bridge of the real window program.
//
//   save:  one save as the store makes it, a forced backup and then the database write of the
//          same text, against writing and flushing those bytes twice.
//   write: a 20 MB write_db_file issued by the page, until it is durable on disk (the command
//          answers only after flush and rename), against the floor of writing and flushing the
//          same bytes into the same folder directly. Target: within 1.5 x floor + 0.5 s.
//   read:  read_db_file and restore_backup of 20 MB until the text is in the page. Target 0.6 s.

import { closeSync, fsyncSync, mkdirSync, openSync, unlinkSync, writeFileSync, writeSync } from 'node:fs';
import { join } from 'node:path';
import { cleanup, launch, makeFolders } from '../tests/e2e/harness';

const SIZE = 20 * 1024 * 1024;
const ROUNDS = 5;

function median(xs: number[]): number {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

function floorWrite(dir: string, bytes: Buffer): number {
  const path = join(dir, 'floor.tmp');
  const t0 = performance.now();
  const fd = openSync(path, 'w');
  writeSync(fd, bytes);
  fsyncSync(fd);
  closeSync(fd);
  const ms = performance.now() - t0;
  unlinkSync(path);
  return ms;
}

test('bridge payloads of 20 MB', async () => {
  const folders = makeFolders('rv-bench-');
  const app = await launch(folders);
  try {
    const dataDir = join(folders.programDir, 'data');
    const backupDir = join(dataDir, 'backups');
    mkdirSync(backupDir, { recursive: true });

    // Sealed documents are "ENC:" + Base64: build one of the same size and alphabet in the page.
    await app.page.evaluate((size) => {
      const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
      let block = '';
      for (let i = 0; i < 4096; i++) block += alphabet[(i * 7919) % 64];
      (window as unknown as { __payload: string }).__payload = ('ENC:' + block.repeat(Math.ceil(size / 4096))).slice(0, size);
    }, SIZE);
    const bytes = Buffer.from(
      await app.page.evaluate(() => (window as unknown as { __payload: string }).__payload),
      'latin1',
    );
    writeFileSync(join(backupDir, 'db_backup_1.json'), bytes);

    const writes: number[] = [];
    const floors: number[] = [];
    const reads: number[] = [];
    const restores: number[] = [];
    const saves: number[] = [];
    const saveFloors: number[] = [];
    for (let i = 0; i < ROUNDS; i++) {
      floors.push(floorWrite(dataDir, bytes));
      // A new text each round, as every save seals a new one: the bridge must not serve a copy.
      writes.push(
        await app.page.evaluate(async (round) => {
          const w = window as unknown as { __payload: string };
          const data = 'ENC:' + String.fromCharCode(65 + round) + w.__payload.slice(5);
          data.charCodeAt(data.length - 1); // flatten before the clock starts
          const t0 = performance.now();
          await window.__rvHost!.invoke('write_db_file', { data });
          return performance.now() - t0;
        }, i),
      );
      saveFloors.push(floorWrite(dataDir, bytes) + floorWrite(dataDir, bytes));
      saves.push(
        await app.page.evaluate(async (round) => {
          const w = window as unknown as { __payload: string };
          const data = 'ENC:' + String.fromCharCode(97 + round) + w.__payload.slice(5);
          data.charCodeAt(data.length - 1);
          const t0 = performance.now();
          await window.__rvHost!.invoke('create_backup', { data, force: true });
          await window.__rvHost!.invoke('write_db_file', { data });
          return performance.now() - t0;
        }, i),
      );
      reads.push(
        await app.page.evaluate(async () => {
          const t0 = performance.now();
          const text = (await window.__rvHost!.invoke('read_db_file')) as string;
          const ms = performance.now() - t0;
          if (text.length !== (window as unknown as { __payload: string }).__payload.length) throw new Error('short read');
          return ms;
        }),
      );
      restores.push(
        await app.page.evaluate(async () => {
          const t0 = performance.now();
          const text = (await window.__rvHost!.invoke('restore_backup', { filename: 'db_backup_1.json' })) as string;
          const ms = performance.now() - t0;
          if (!text.startsWith('ENC:')) throw new Error('bad restore');
          return ms;
        }),
      );
    }
    const floor = median(floors) / 1000;
    const write = median(writes) / 1000;
    const writeTarget = 1.5 * floor + 0.5;
    const rows = [
      ['figure (median of ' + ROUNDS + ')', 'seconds', 'target', 'floor'],
      ['write_db_file 20 MB, page -> durable', write.toFixed(3), writeTarget.toFixed(3), floor.toFixed(3)],
      [
        'save: create_backup + write_db_file',
        (median(saves) / 1000).toFixed(3),
        (1.5 * (median(saveFloors) / 1000) + 0.5).toFixed(3),
        (median(saveFloors) / 1000).toFixed(3),
      ],
      ['read_db_file 20 MB, host -> page', (median(reads) / 1000).toFixed(3), '0.600', '-'],
      ['restore_backup 20 MB, host -> page', (median(restores) / 1000).toFixed(3), '0.600', '-'],
    ];
    console.log('\n' + rows.map((r) => r.map((c, i) => c.padEnd(i === 0 ? 40 : 10)).join(' ')).join('\n') + '\n');
  } finally {
    await app.stop();
    cleanup(folders);
  }
});
