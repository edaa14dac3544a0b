import { applyListEdits, changeOps, listEdits, replayRecords, snapshotIdOfSealed, type ChangeRecord } from './changeLog';
import { decodeBase64 } from './base64';
import { DataApi } from './dataApi';
import { createDefaultDocument } from './defaults';
import { decryptEnvelope, encryptEnvelope, openSealed } from './envelope';
import { setDiagnosticSink } from './log';
import { createMemoryHost, type MemoryHost } from './testing/memoryHost';
import { StoredList } from './serialize';
import type { DatabaseDocument, Room } from './types';

let logs: string[];
beforeEach(() => {
  logs = [];
  setDiagnosticSink((_level, message) => logs.push(message));
});
afterAll(() => setDiagnosticSink(null));

const a = { id: 'a' };
const b = { id: 'b' };
const c = { id: 'c' };
const d = { id: 'd' };
const x = { id: 'x' };
const y = { id: 'y' };

describe('list edits by identity', () => {
  test.each([
    ['a new record in front', [a, b, c], [x, a, b, c]],
    ['one record replaced in the middle', [a, b, c], [a, x, c]],
    ['one record removed', [a, b, c, d], [a, c, d]],
    ['records added at both ends', [a, b], [x, a, b, y]],
    ['two stretches changed', [a, b, c, d], [x, b, y, d]],
    ['everything replaced', [a, b], [x, y]],
    ['from empty', [], [a, b]],
    ['to empty', [a, b], []],
    ['reordered', [a, b, c], [c, a, b]],
  ])('%s', (_name, prev, next) => {
    const edits = listEdits(prev, next);
    expect(applyListEdits(prev, edits)).toEqual(next);
    // Records that survive are carried by position, not copied into the edits.
    const carried = edits.flatMap(([, , insert]) => insert);
    expect(carried.length).toBeLessThanOrEqual(next.length);
  });

  test('a record added in front of a long list is one small edit', () => {
    const long = Array.from({ length: 200_000 }, (_, i) => ({ id: i }));
    const edits = listEdits(long, [x, ...long]);
    expect(edits).toEqual([[0, 0, [x]]]);
  });

  test('a same-looking but new record counts as changed', () => {
    const copy = { ...b };
    expect(listEdits([a, b], [a, copy])).toEqual([[1, 1, [copy]]]);
  });

  test('an edit that does not fit the list is refused, not applied half', () => {
    expect(() => applyListEdits([a], [[3, 1, []]])).toThrow(/does not fit/);
  });
});

describe('change operations', () => {
  const base = () => ({ ...createDefaultDocument(), rooms: [a, b] as unknown as Room[] });

  test('only the members a change replaced are logged; lists as edits, the rest whole', () => {
    const prev = base();
    const next = { ...prev, rooms: [x, ...prev.rooms] as unknown as Room[], bookingCounter: 4 };
    expect(changeOps(prev, next)).toEqual([
      { k: 'rooms', edits: [[0, 0, [x]]] },
      { k: 'bookingCounter', set: 4 },
    ]);
  });

  test('a list changed in place and handed in again is logged whole', () => {
    const prev = base();
    (prev.rooms as unknown[]).push(c);
    expect(changeOps(prev, { ...prev }, ['rooms'])).toEqual([{ k: 'rooms', set: [a, b, c] }]);
  });

  test('a member set to undefined is dropped, as the stored text drops it', () => {
    const prev = { ...base(), extra: 1 } as DatabaseDocument;
    const next = { ...prev, extra: undefined } as unknown as DatabaseDocument;
    expect(changeOps(prev, next)).toEqual([{ k: 'extra', del: true }]);
  });
});

describe('replay', () => {
  const rec = (seq: number, base = 'S', bookingCounter = seq): ChangeRecord => ({
    v: 1,
    base,
    seq,
    ops: [{ k: 'bookingCounter', set: bookingCounter }],
  });

  test.each([
    ['a whole log', [rec(1), rec(2), rec(3)], 3, 3, 0],
    ['records of an older snapshot in front are left out', [rec(1, 'OLD', 50), rec(1), rec(2)], 2, 2, 1],
    ['a log of another snapshot applies nothing', [rec(1, 'OTHER'), rec(2, 'OTHER')], 0, 0, 2],
    ['a gap ends the replay', [rec(1), rec(3), rec(4)], 1, 1, 1],
    ['a repeated record is applied once', [rec(1), rec(1, 'S', 99), rec(2)], 2, 2, 1],
  ])('%s', (_name, records, applied, counter, skipped) => {
    const doc: Record<string, unknown> = { bookingCounter: 0 };
    const out = replayRecords(doc, 'S', records);
    expect(out.applied).toBe(applied);
    expect(doc.bookingCounter).toBe(counter);
    expect(out.skipped).toHaveLength(skipped);
  });
});

describe('the store over its log', () => {
  const NOW = new Date(2025, 5, 5, 12, 0, 0);
  const api = (host: MemoryHost) => new DataApi({ invoke: host.invoke, now: () => NOW });
  const room = (n: string): Room => ({ id: `r${n}`, number: n, typeId: '1', floor: '1st Floor', status: 'available' });

  async function started() {
    const host = createMemoryHost();
    const first = api(host);
    await first.initialize();
    // The second start completes the fresh document; from here on db.json is a settled snapshot.
    const store = api(host);
    await store.initialize();
    host.calls.length = 0;
    return { host, store };
  }

  /** A start after the program was killed: nothing folded, only what is on disk. */
  async function restart(host: MemoryHost) {
    const next = api(host);
    await next.initialize();
    return next;
  }

  test('changes survive a kill: the next start replays the log onto db.json', async () => {
    const { host, store } = await started();
    const dbBefore = host.db;
    await store.saveRooms([room('101')]);
    await store.appendAuditLog({ category: 'room', action: 'update', summary: 'Room 101 ready' });
    await store.saveRooms([room('101'), room('102')]);
    expect(host.db).toBe(dbBefore);
    expect(host.log.trim().split('\n')).toHaveLength(3);

    const again = await restart(host);
    expect((await again.getRooms()).map((r) => r.number)).toEqual(['101', '102']);
    expect((await again.getAuditLogs())[0].summary).toBe('Room 101 ready');
    // The replayed document keeps extending the same log.
    await again.saveRooms([room('103')]);
    expect((await (await restart(host)).getRooms()).map((r) => r.number)).toEqual(['103']);
  });

  test('a torn last record is ignored with a log line; the records before it stay', async () => {
    const { host, store } = await started();
    await store.saveRooms([room('101')]);
    await store.saveRooms([room('101'), room('102')]);
    host.log = host.log.slice(0, host.log.length - 40);
    const again = await restart(host);
    expect((await again.getRooms()).map((r) => r.number)).toEqual(['101']);
    expect(logs).toContain('[db-log] Ignored a torn last change record');
    // The torn tail is folded away at once, so new records never follow it.
    expect(host.log).toBe('');
    expect((await (await restart(host)).getRooms()).map((r) => r.number)).toEqual(['101']);
  });

  test('a log written against another snapshot is never applied', async () => {
    const { host, store } = await started();
    await store.saveRooms([room('101')]);
    // Another installation (or an older version) rewrote db.json meanwhile.
    host.db = await encryptEnvelope(JSON.stringify({ ...createDefaultDocument(), rooms: [room('900')] }));
    const again = await restart(host);
    expect((await again.getRooms()).map((r) => r.number)).toEqual(['900']);
    expect(logs.some((l) => l.includes('extends another snapshot'))).toBe(true);
  });

  test.each([
    ['a manual backup', (s: DataApi) => s.createManualBackup()],
    ['a reload', (s: DataApi) => s.reload()],
    ['a change of storage folder', (s: DataApi) => s.setConfig('/d', '/b').catch(() => undefined)],
    ['the quit', (s: DataApi) => s.flushForQuit()],
  ])('%s folds the log into db.json first', async (_name, act) => {
    const { host, store } = await started();
    await store.saveRooms([room('101')]);
    await act(store);
    expect(host.log).toBe('');
    const onDisk = JSON.parse(await decryptEnvelope(host.db!));
    expect(onDisk.rooms.map((r: Room) => r.number)).toEqual(['101']);
  });

  test('a restore folds the log first, so the newest backup holds the replaced document', async () => {
    const { host, store } = await started();
    const name = 'db_backup_1.json';
    host.backups.set(name, JSON.stringify({ ...createDefaultDocument(), rooms: [room('500')] }));
    await store.saveRooms([room('101')]);
    await store.restoreBackup(name);
    expect(host.log).toBe('');
    const writes = host.calls.filter((c) => c.cmd === 'write_db_sealed').map((c) => c.args.bytes as Uint8Array<ArrayBuffer>);
    expect(writes).toHaveLength(2);
    expect(JSON.parse(await openSealed(writes[0])).rooms[0].number).toBe('101');
    expect(JSON.parse(await openSealed(writes[1])).rooms[0].number).toBe('500');
  });

  test('recovery from the newest backup plus the log loses nothing', async () => {
    const { host, store } = await started();
    await store.saveRooms([room('101')]);
    await store.createManualBackup(); // the backup is byte for byte the new db.json
    await store.saveRooms([room('101'), room('102')]);
    host.db = ''; // db.json lost to a power cut
    const again = await restart(host);
    expect((await again.getRooms()).map((r) => r.number)).toEqual(['101', '102']);
    expect(again.getRecoveryInfo()?.recovered).toBe(true);
  });

  test('a change that replaces nothing writes nothing', async () => {
    const { host, store } = await started();
    const rooms = await store.getRooms();
    await store.batchUpdate({});
    await store.mutate((doc) => ({ next: { ...doc, rooms }, result: undefined }));
    expect(host.commands()).toEqual([]);
  });
});

describe('compaction beside the queue', () => {
  const NOW = new Date(2025, 5, 5, 12, 0, 0);
  const room = (n: string): Room => ({ id: `r${n}`, number: n, typeId: '1', floor: '1st Floor', status: 'available' });

  test('changes made while it runs are durable at once and land in the new log, against the new db.json', async () => {
    const host = createMemoryHost();
    // The compaction's slices wait at this gate until two changes have gone through.
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    let gated = false;
    const invoke: typeof host.invoke = async (cmd, args) => {
      if (gated && cmd === 'db_stage_append') await gate;
      return host.invoke(cmd, args);
    };
    await new DataApi({ invoke: host.invoke, now: () => NOW }).initialize();
    const store = new DataApi({ invoke, now: () => NOW });
    await store.initialize();
    await store.saveRooms([room('101')]);

    gated = true;
    const compaction = store.compactInBackground();
    await store.saveRooms([room('101'), room('102')]);
    await store.setBookingCounter(9);
    // Both are durable before the compaction finishes: the log holds them against the old db.json.
    const dbBefore = host.db;
    const replayed = await readBack(host);
    expect((replayed.rooms as Room[]).map((r) => r.number)).toEqual(['101', '102']);
    release();
    await compaction;

    // db.json holds the document as it was when the compaction began; the new log the rest.
    expect(host.db).not.toBe(dbBefore);
    const onDisk = JSON.parse(await decryptEnvelope(host.db!));
    expect(onDisk.rooms.map((r: Room) => r.number)).toEqual(['101']);
    expect(host.log.trim().split('\n')).toHaveLength(2);
    const again = new DataApi({ invoke: host.invoke, now: () => NOW });
    await again.initialize();
    expect((await again.getRooms()).map((r) => r.number)).toEqual(['101', '102']);
    expect(await again.getBookingCounter()).toBe(9);
    expect(logs.filter((l) => l.includes('Not applied'))).toEqual([]);
  });
});

/** db.json with its log replayed, read without starting a store (which would write). */
async function readBack(host: MemoryHost): Promise<Record<string, unknown>> {
  const sealed = decodeBase64(host.db!, 4);
  const doc = JSON.parse(await decryptEnvelope(host.db!)) as Record<string, unknown>;
  const records: ChangeRecord[] = [];
  for (const line of host.log.split('\n')) if (line) records.push(JSON.parse(await decryptEnvelope(line)));
  replayRecords(doc, snapshotIdOfSealed(sealed), records);
  return doc;
}

describe('members read when asked', () => {
  const NOW = new Date(2025, 5, 5, 12, 0, 0);
  const orders = [{ id: 'ord_1', reference: '250605-HQZ-0001-R', total: 420, items: [{ name: 'Chai', qty: 2 }] }];
  const held = (api: DataApi, key: string) => (api as unknown as { doc: Record<string, unknown> }).doc[key];

  test('stay in their stored form through the load, are parsed on the first read and written back unchanged', async () => {
    const text = JSON.stringify({ ...createDefaultDocument(), restaurantOrders: orders, auditLogs: [] }, null, 2);
    const host = createMemoryHost({ db: await encryptEnvelope(text) });
    const store = new DataApi({ invoke: host.invoke, now: () => NOW });
    await store.initialize();
    expect(held(store, 'restaurantOrders')).toBeInstanceOf(StoredList);
    expect(held(store, 'auditLogs')).toBeInstanceOf(StoredList);
    // The load completed the document (users, ledgers…) and wrote it: the stored lists went along.
    expect(JSON.parse(await decryptEnvelope(host.db!)).restaurantOrders).toEqual(orders);

    await store.appendAuditLog({ category: 'system', action: 'other', summary: 'first' });
    expect(held(store, 'restaurantOrders')).toBeInstanceOf(StoredList);
    expect(await store.getRestaurantOrders()).toEqual(orders);
    expect(held(store, 'restaurantOrders')).toEqual(orders);

    const again = new DataApi({ invoke: host.invoke, now: () => NOW });
    await again.initialize();
    expect((await again.getAuditLogs()).map((e) => e.summary)).toEqual(['first']);
    expect(await again.getRestaurantOrders()).toEqual(orders);
  });
});
