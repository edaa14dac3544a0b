// The store against the real host: every command answered by roomvale-cmd in a folder of its
// own. These tests fail (they do not skip) when the runner has not been built.

import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, rmdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { DataApi } from './dataApi';
import { createDefaultDocument } from './defaults';
import { decryptEnvelope, encryptEnvelope } from './envelope';
import { DBLoadError } from './errors';
import { setDiagnosticSink } from './log';
import { startCmdHost, type CmdHost } from './testing/cmdHost';
import type { HostInvoke } from './host';
import type { DatabaseDocument } from './types';
import { UnreadList } from './unreadList';

let host: CmdHost;
let calls: string[];
let invoke: HostInvoke;

beforeEach(() => {
  setDiagnosticSink(() => {});
  host = startCmdHost();
  calls = [];
  invoke = (cmd, args) => {
    calls.push(cmd);
    return host.invoke(cmd, args);
  };
});
afterEach(async () => {
  setDiagnosticSink(null);
  await host.dispose();
});

const newApi = () => new DataApi({ invoke });
const dbPath = () => join(host.dataDir, 'db.json');
const readDb = async () => JSON.parse(await decryptEnvelope(readFileSync(dbPath(), 'utf8')));
/** What the next start sees: db.json with db.log replayed onto it. */
const reopened = async () => {
  const next = new DataApi({ invoke: (cmd, args) => host.invoke(cmd, args) });
  await next.initialize();
  return (await next.peekDocument())!;
};
const logPath = () => join(host.dataDir, 'db.log');
const plainDoc = (over: Record<string, unknown> = {}) => JSON.stringify({ ...createDefaultDocument(), ...over }, null, 2);

function seed(db: string | null, backups: [number, string][] = []) {
  mkdirSync(host.backupDir, { recursive: true });
  if (db != null) writeFileSync(dbPath(), db);
  for (const [n, text] of backups) {
    writeFileSync(join(host.backupDir, `db_backup_17000000000000000${String(n).padStart(2, '0')}.json`), text);
  }
}

test('fresh install writes the default document; the second load completes it and writes again', async () => {
  const first = newApi();
  await first.initialize();
  expect(calls).toEqual(['startup_cleanup', 'db_open', 'read_db_sealed', 'write_db_sealed', 'log_reset']);
  const raw = readFileSync(dbPath(), 'utf8');
  expect(raw.startsWith('ENC:')).toBe(true);
  expect(await readDb()).toEqual(createDefaultDocument());
  expect(readdirSync(host.backupDir)).toHaveLength(1);

  calls = [];
  const second = newApi();
  await second.initialize();
  // The host opened db.json itself; the completed members went back to it, and it wrote db.json.
  expect(calls.filter((c) => c !== 'db_fold_state')).toEqual(['startup_cleanup', 'db_open', 'db_members', 'db_fold_begin', 'db_fold_commit']);
  const doc = await readDb();
  expect(doc.users.map((u: { username: string }) => u.username)).toEqual(['admin']);
  expect(doc.ledgers).toHaveLength(10);
  expect(doc.ledgerGroups).toHaveLength(11);
  expect(doc.godowns.map((g: { id: string }) => g.id)).toEqual(['gd_main', 'gd_1']);
  expect(Object.keys(doc)[0]).toBe('dbVersion');
  expect(Object.keys(doc).at(-1)).toBe('backupSettings');
});

test('a zero-byte db.json with two good backups loads the newer one and writes it back', async () => {
  seed('', [
    [1, await encryptEnvelope(plainDoc({ bookingCounter: 1 }))],
    [2, await encryptEnvelope(plainDoc({ bookingCounter: 2, rooms: [{ id: 'r', number: '201' }] }))],
  ]);
  const api = newApi();
  await api.initialize();
  expect(await api.getBookingCounter()).toBe(2);
  expect(api.getRecoveryInfo()?.message).toContain('db_backup_1700000000000000002.json');
  const doc = await readDb();
  expect(doc.bookingCounter).toBe(2);
  expect(doc.rooms).toEqual([{ id: 'r', number: '201' }]);
});

test('every backup damaged: read-only, the default document, and a later save refused without a host call', async () => {
  const damaged = '{"dbVersion": 1, "rooms": [';
  seed(damaged, [
    [1, 'ENC:AAAA'],
    [2, await encryptEnvelope(plainDoc(), { passphrase: 'elsewhere', salt: 'other' })],
    [3, ''],
  ]);
  const api = newApi();
  const err = await api.initialize().then(() => null, (e: unknown) => e);
  expect(err).toBeInstanceOf(DBLoadError);
  expect((err as DBLoadError).kind).toBe('parse');
  expect(api.getReadOnlyState()).toEqual({ reason: 'parse_failed' });
  expect(await api.getRoomTypes()).toHaveLength(3);

  calls = [];
  await expect(api.saveRooms([])).rejects.toThrow('Database is read-only: parse_failed');
  expect(calls).toEqual([]);
  expect(readFileSync(dbPath(), 'utf8')).toBe(damaged);
});

test('a document of a newer version is refused and never written over', async () => {
  const newer = plainDoc({ dbVersion: 2 });
  seed(newer);
  const api = newApi();
  await expect(api.initialize()).rejects.toMatchObject({ kind: 'version', message: expect.stringContaining('(v2, this app supports v1)') });
  expect(api.getReadOnlyState()).toEqual({ reason: 'version_too_new' });
  await expect(api.saveFloors([])).rejects.toThrow('Database is read-only: version_too_new');
  expect(readFileSync(dbPath(), 'utf8')).toBe(newer);
});

test('a refused log append keeps the previous document and the queue goes on', async () => {
  const api = newApi();
  await api.initialize();
  await api.initialize();
  // A folder where the log should be: the append cannot open it.
  rmSync(logPath(), { force: true });
  mkdirSync(logPath());
  const failing = api.saveRooms([{ id: 'r1', number: '101', typeId: '1', floor: '1st Floor', status: 'available' }]);
  const after = api.mutate((d) => {
    rmdirSync(logPath());
    return { next: { ...d, bookingCounter: 5 }, result: d.rooms.length };
  });
  const text = await failing.then(() => null, (e: unknown) => e);
  expect(typeof text).toBe('string');
  expect(text as string).toMatch(/^Failed to open log .*db\.log: /);
  expect(await after).toBe(0);
  expect(await api.getRooms()).toEqual([]);
  const doc = await reopened();
  expect(doc.rooms).toEqual([]);
  expect(doc.bookingCounter).toBe(5);
});

test('two quick changes: the second starts from the first; each is one flushed log record', async () => {
  const api = newApi();
  await api.initialize();
  calls = [];
  const a = api.getNextBookingNumber();
  const b = api.getNextBookingNumber();
  expect([await a, await b]).toEqual([1, 2]);
  expect(calls).toEqual(['log_append', 'log_append']);
  expect(readFileSync(logPath(), 'utf8').trim().split('\n')).toHaveLength(2);
  expect((await reopened()).bookingCounter).toBe(2);
});

test('killed with changes in the log: the next start replays them, skips a torn tail, and folds the log away', async () => {
  const api = newApi();
  await api.initialize();
  await api.initialize();
  const before = readFileSync(dbPath(), 'utf8');
  await api.saveRooms([{ id: 'r1', number: '101', typeId: '1', floor: '1st Floor', status: 'available' }]);
  await api.appendAuditLog({ category: 'room', action: 'update', summary: 'Room 101 ready' });
  await api.setBookingCounter(7);
  expect(readFileSync(dbPath(), 'utf8')).toBe(before);
  // The process dies in the middle of the fourth append.
  const log = readFileSync(logPath(), 'utf8');
  writeFileSync(logPath(), log + log.split('\n')[0].slice(0, 50));

  const doc = await reopened();
  expect(doc.rooms.map((r) => r.number)).toEqual(['101']);
  expect(doc.auditLogs[0].summary).toBe('Room 101 ready');
  expect(doc.bookingCounter).toBe(7);
  // The torn tail was folded away at once: db.json holds everything and the log is gone.
  expect(existsSync(logPath())).toBe(false);
  expect((await readDb()).bookingCounter).toBe(7);
});

test('a log beside a db.json it was not written against is never applied', async () => {
  const api = newApi();
  await api.initialize();
  await api.initialize();
  await api.setBookingCounter(7);
  // An older version (which knows no log) rewrote db.json meanwhile.
  writeFileSync(dbPath(), await encryptEnvelope(plainDoc({ bookingCounter: 3 })));
  expect((await reopened()).bookingCounter).toBe(3);
});

test('batchUpdate is exactly one write', async () => {
  const api = newApi();
  await api.initialize();
  calls = [];
  await api.batchUpdate({
    rooms: [{ id: 'r1', number: '101', typeId: '1', floor: '1st Floor', status: 'occupied' }],
    bookings: [{ id: '250605-HQZ-0001' } as never],
  });
  expect(calls).toEqual(['log_append']);
  const doc = await reopened();
  expect(doc.rooms[0].status).toBe('occupied');
  expect(doc.bookings[0].id).toBe('250605-HQZ-0001');
});

test('the 10001st audit entry drops the oldest', async () => {
  const full = Array.from({ length: 10000 }, (_, i) => ({
    id: `a_${i}`,
    timestamp: new Date(Date.UTC(2025, 0, 1) + i * 1000).toISOString(),
    category: 'system',
    action: 'other',
    summary: `entry ${i}`,
  })).reverse();
  seed(await encryptEnvelope(plainDoc({ auditLogs: full })));
  const api = newApi();
  await api.initialize();
  await api.appendAuditLog({ category: 'booking', action: 'create', summary: 'New booking 250605-HQZ-0001 — Guest' });
  const logs = (await reopened()).auditLogs;
  expect(logs).toHaveLength(10000);
  expect(logs[0].summary).toBe('New booking 250605-HQZ-0001 — Guest');
  expect(logs[1].id).toBe('a_9999');
  expect(logs.at(-1)?.id).toBe('a_1');
});

test("a month's tax invoices: picked out by the host while it holds the register, from memory once a change has read it", async () => {
  const inv = (number: string, date: string, extra: Record<string, unknown> = {}) => ({ id: number, kind: 'invoice', number, date, ...extra });
  const register = [
    inv('INV/1', '2025-09-30', { note: '"date": "2025-10-01" ]} \\', recipient: { name: 'Ānand & Co. "Sea View"' } }),
    inv('INV/2', '2025-10-02', { against: { number: 'INV/1', date: '2025-09-30' } }),
    inv('INV/20', '2025-10-31'),
    inv('INV/4', '2025-11-01'),
  ];
  const months = ['2025-09', '2025-10', '2025-11', '2025-12'];
  seed(await encryptEnvelope(plainDoc({ gstInvoices: register })));
  const seen: { cmd: string; keys?: unknown }[] = [];
  const api = () => new DataApi({ invoke: (cmd, args) => (seen.push({ cmd, keys: args?.keys }), host.invoke(cmd, args)) });
  const add = (a: DataApi, d: object) =>
    a.mutate((cur) => ({ next: { ...cur, gstInvoices: [...(cur.gstInvoices ?? []), d as never] }, result: null }), ['gstInvoices']);
  const expectMonths = async (a: DataApi, all: object[]) => {
    for (const m of months) expect(await a.getGstDocumentsOfMonth(m)).toEqual(all.filter((d) => (d as { date: string }).date.startsWith(m)));
    expect(await a.getGstDocument('INV/2')).toEqual(all[1]);
    expect(await a.getGstDocument('INV/9')).toBeNull();
  };
  const readWhole = () => seen.some((c) => c.cmd === 'db_members' && (c.keys as string[]).includes('gstInvoices'));

  // As opened: the host answers, and the register never crosses whole.
  const first = api();
  await first.initialize();
  await expectMonths(first, register);
  expect(seen.filter((c) => c.cmd === 'db_member_where')).toHaveLength(months.length + 2);
  expect(readWhole()).toBe(false);

  // A change that added a document, replayed from the log by the host at the next start.
  const added = inv('INV/5', '2025-10-15');
  await add(first, added);
  expect(existsSync(logPath())).toBe(true);
  const second = api();
  await second.initialize();
  seen.length = 0;
  await expectMonths(second, [...register, added]);
  expect(readWhole()).toBe(false);

  // A change in the page: the register is read, and searched where it lies.
  const more = inv('INV/6', '2025-12-01');
  await add(second, more);
  expect(readWhole()).toBe(true);
  seen.length = 0;
  await expectMonths(second, [...register, added, more]);
  expect(seen.filter((c) => c.cmd === 'db_member_where')).toEqual([]);
  expect(await second.getGstDocumentsOfMonth('2025-10')).toEqual((await second.getGstInvoices()).filter((d) => d.date.startsWith('2025-10')));
});

test('a long list crosses in parts and arrives whole, in order, beside the members read in one piece', async () => {
  const bookings = Array.from({ length: 40 }, (_, i) => ({ id: `B${i}`, guest: i % 7 === 0 ? 'Ş'.repeat(300) : `Guest ${i}`, rooms: [{ roomId: `R${i % 5}` }] }));
  const customers = [{ id: 'C1', name: 'Asha' }];
  seed(await encryptEnvelope(plainDoc({ bookings, customers })));
  const seen: { cmd: string; args?: Record<string, unknown> }[] = [];
  const failing = new Set<number>();
  const api = (partBytes: number) =>
    new DataApi({
      partBytes,
      invoke: (cmd, args) => {
        seen.push({ cmd, args });
        if (cmd === 'db_member_part' && failing.has(args?.part as number)) return Promise.reject(new Error('part lost'));
        return host.invoke(cmd, args);
      },
    });

  for (const partBytes of [1500, 40, 1e9]) {
    seen.length = 0;
    const a = api(partBytes);
    await a.initialize();
    expect(await a.getBookings()).toEqual(bookings);
    expect(await a.getCustomers()).toEqual(customers);
    const parts = seen.filter((c) => c.cmd === 'db_member_part');
    if (partBytes === 1e9) expect(parts).toEqual([]);
    else expect(parts.length).toBeGreaterThan(1);
    expect(parts.some((c) => c.args?.key === 'bookings')).toBe(partBytes !== 1e9);
    expect(seen.some((c) => c.cmd === 'read_db_sealed')).toBe(false);
  }

  // A part that does not cross: the page reads db.json itself, and loses nothing.
  failing.add(1);
  seen.length = 0;
  const a = api(1500);
  await a.initialize();
  expect(seen.some((c) => c.cmd === 'read_db_sealed')).toBe(true);
  expect(await a.getBookings()).toEqual(bookings);
});

test("a folio's restaurant orders are picked out by the host: the years of other orders never cross", async () => {
  const order = (id: string, bookingId?: string) => ({ id, status: 'open', ...(bookingId ? { bookingId } : {}), items: [{ name: 'Tea "masala"', qty: 1 }] });
  const orders = [order('o1', 'B1'), order('o2', 'B10'), order('o3'), order('o4', 'B1')];
  seed(await encryptEnvelope(plainDoc({ restaurantOrders: orders })));
  const seen: { cmd: string; keys?: unknown }[] = [];
  const api = new DataApi({ invoke: (cmd, args) => (seen.push({ cmd, keys: args?.keys }), host.invoke(cmd, args)) });
  await api.initialize();
  expect(await api.getRestaurantOrdersOfBooking('B1')).toEqual([orders[0], orders[3]]);
  expect(await api.getRestaurantOrdersOfBooking('B2')).toEqual([]);
  expect(seen.some((c) => c.cmd === 'db_members' && (c.keys as string[]).includes('restaurantOrders'))).toBe(false);
});

test('documents numbered into an unread register: the host counts the series and its copy follows every change, fold and refusal', async () => {
  await host.dispose();
  host = startCmdHost({ env: { ROOMVALE_FAULTS: '' } });
  const shape = { group: ['kind', 'fy'], field: 'seq' };
  const doc = (kind: string, fy: string, seq: number, date: string) => ({ id: `${kind}-${fy}-${seq}`, kind, fy, seq, number: `${kind}/${fy}/${seq}`, date });
  const register = [
    doc('invoice', '2025-26', 7, '2025-12-01'),
    doc('credit', '2025-26', 2, '2025-11-30'),
    doc('invoice', '2025-26', 5, '2025-11-02'),
    doc('invoice', '2024-25', 40, '2025-03-31'),
  ];
  seed(await encryptEnvelope(plainDoc({ gstInvoices: register })));
  const seen: { cmd: string; keys?: unknown }[] = [];
  const api = new DataApi({ invoke: (cmd, args) => (seen.push({ cmd, keys: args?.keys }), host.invoke(cmd, args)) });
  await api.initialize();
  const issue = (kind: string, fy: string, date: string) => {
    const change = (cur: DatabaseDocument) => {
      const held = cur.gstInvoices as unknown;
      if (!(held instanceof UnreadList)) throw new Error('the register was read');
      const d = doc(kind, fy, held.last([kind, fy]) + 1, date);
      return { next: { ...cur, gstInvoices: held.prepend([d]) as never, bookingCounter: cur.bookingCounter + 1 }, result: d };
    };
    return api.mutate(Object.assign(change, { reads: ['bookingCounter'] as const, series: { gstInvoices: shape } }));
  };
  const readWhole = () => seen.some((c) => c.cmd === 'db_members' && (c.keys as string[]).includes('gstInvoices'));
  const month = (m: string) => api.getGstDocumentsOfMonth(m).then((ds) => ds.map((d) => d.number));

  const a = await issue('invoice', '2025-26', '2025-12-10');
  const b = await issue('invoice', '2025-26', '2025-12-11');
  const c = await issue('credit', '2025-26', '2025-12-11');
  const d = await issue('invoice', '2026-27', '2026-04-01');
  expect([a.seq, b.seq, c.seq, d.seq]).toEqual([8, 9, 3, 1]);
  // Counted once by the host; the page follows its own additions.
  expect(seen.filter((s) => s.cmd === 'db_member_series')).toHaveLength(1);
  expect(await month('2025-12')).toEqual([c.number, b.number, a.number, 'invoice/2025-26/7']);

  // Refused: the number is not used, and the host's copy does not show the document.
  await host.invoke('test_fault_plan', { plan: 'flush@db.log:1:EIO' });
  await expect(issue('invoice', '2025-26', '2025-12-12')).rejects.toMatch(/Input\/output error/);
  expect(await month('2025-12')).toEqual([c.number, b.number, a.number, 'invoice/2025-26/7']);

  // A fold beside the queue, with a document numbered while the host writes it.
  const folding = api.compactInBackground();
  const e = await issue('invoice', '2025-26', '2025-12-12');
  await folding;
  const f = await issue('invoice', '2025-26', '2025-12-13');
  expect([e.seq, f.seq]).toEqual([10, 11]);
  const december = [f.number, e.number, c.number, b.number, a.number, 'invoice/2025-26/7'];
  expect(await month('2025-12')).toEqual(december);
  // Folded again: the host's copy takes each document once, whichever fold took it in.
  await api.compactInBackground();
  expect(await month('2025-12')).toEqual(december);
  expect(readWhole()).toBe(false);

  const expected = [f, e, d, c, b, a, ...register];
  expect(await api.getGstInvoices()).toEqual(expected);
  expect((await api.peekDocument())!.bookingCounter).toBe(6);
  const again = await reopened();
  expect(again.gstInvoices).toEqual(expected);
  expect(again.bookingCounter).toBe(6);
});
