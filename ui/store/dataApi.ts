// The Data store: the in-memory document, its load with recovery from backups, the one queue
// through which every change reaches db.json, and the Data API that pages read and write
// through. Pages never see the host; they see members of the document and failures carrying
// the host's own text.

import {
  createDefaultDocument,
  defaultBackupSettings,
  defaultRestaurantSettings,
} from './defaults';
import {
  BACKUP_DECRYPT_FAILED_MESSAGE,
  DBLoadError,
  DBReadOnlyError,
  DECRYPT_FAILED_MESSAGE,
  backupVersionTooNewMessage,
  errorText,
  parseFailedMessage,
  recoveryNotice,
  versionTooNewMessage,
} from './errors';
import {
  type ChangeRecord,
  type MemberOp,
  changeOps,
  isChangeRecord,
  replayRecords,
  snapshotIdOfPlain,
  snapshotIdOf,
  snapshotIdOfSealed,
} from './changeLog';
import { decryptEnvelope, encryptEnvelope, isEnvelope, openEnvelope, openSealedToBytes, prepareEnvelopeKey, openSealer, sealBytes, type SealedSlices } from './envelope';
import { invoke as hostInvoke, type HostInvoke } from './host';
import { auditEntryId } from './ids';
import { diag } from './log';
import { applyPostingSteps, applyTransactionSteps, completeDocument, roundBookings, isTooNewVersion, overlayOnDefault } from './migrate';
import { StoredList, forgetSerialized, parseStoredList, rememberSerialized, serializeDocumentBytesInSlices, serializeDocumentChunks, splitStoredMembers } from './serialize';
import type {
  Addon,
  AuditEntry,
  AuditEntryInput,
  BackupSettings,
  Booking,
  CompanyDetails,
  ConfigReport,
  Customer,
  DatabaseDocument,
  DbFileStat,
  DocumentMember,
  DocumentPatch,
  FinancialYear,
  Floor,
  Godown,
  InventoryItem,
  InventoryLog,
  Ledger,
  LedgerGroup,
  MenuCategory,
  MenuItem,
  PrintConfig,
  ReadOnlyState,
  RecoveryInfo,
  RestaurantOrder,
  RestaurantSettings,
  RestaurantStockItem,
  RestaurantStockLog,
  Room,
  RoomType,
  Service,
  StartupCleanupResult,
  StockCategory,
  StockUnit,
  Transaction,
  User,
  VoidRecord,
} from './types';

/** Most entries the audit trail keeps; the oldest beyond this are dropped. */
export const AUDIT_LOG_LIMIT = 10000;

/** A change: from the current document to the next one, plus what the caller gets back. */
export type ChangeFunction<R = void> = (current: DatabaseDocument) => { next: DatabaseDocument; result: R };

// A change as the store runs it: `whole` names members handed in as the very object they
// replace (changed in place by the caller), which the log must then carry whole.
type StoreChange<R> = (current: DatabaseDocument) => { next: DatabaseDocument; result: R; whole?: string[] };

/** Size of the change log past which it is folded into db.json. */
export const LOG_COMPACT_BYTES = 8 * 1024 * 1024;

// Sealed bytes go to the host in slices of this size (whole Base64 groups: a multiple of 3). The
// host takes commands one at a time, so a change's record may wait for one slice: keep it short.
const STAGE_SLICE_BYTES = 3 * 384 * 1024;

export interface DataApiOptions {
  /** The host transport; defaults to the shared host doorway. */
  invoke?: HostInvoke;
  /** The clock, for ids and instants the store stamps. */
  now?: () => Date;
}

interface RecoveredBackup {
  text: string;
  name: string;
  parsed: Record<string, unknown>;
  snapshot: string;
}

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

/** Anything that is not a number counts as 0; whole part, never below 0. */
function counterValue(v: unknown): number {
  const n = typeof v === 'number' ? v : typeof v === 'string' ? Number(v) : NaN;
  if (!Number.isFinite(n)) return 0;
  return Math.max(0, Math.trunc(n));
}

/** The backup throttle a write asks for, from the document being written. */
export function throttleSecondsFor(doc: Pick<DatabaseDocument, 'backupSettings'>): number {
  const raw = doc.backupSettings?.intervalMinutes;
  let minutes = raw == null ? 1 : Number(raw);
  if (!Number.isFinite(minutes)) minutes = 1;
  return Math.max(0, Math.trunc(minutes * 60));
}

// Members the load's completion steps may change in place: their stored bytes cannot stand for
// them afterwards. The postings and bookings join them when the posting clean-ups changed anything.
const COMPLETED_IN_PLACE = new Set(['inventory', 'ledgers', 'ledgerGroups', 'users', 'financialYears', 'godowns']);

const utf8Text = new TextDecoder('utf-8', { fatal: true });

// Members the first screens never read: the postings and the history of the restaurant and the
// stores, and the audit trail. They stay in their stored form until something asks for them, so
// they hold back neither the first paint nor memory, and are written back without being
// serialised. The postings' own repairs and numbering run when they are first read.
const READ_WHEN_ASKED = new Set(['transactions', 'restaurantOrders', 'restaurantStockLogs', 'inventoryLogs', 'auditLogs']);

const OPEN_BRACKET = 0x5b;

/** A stored list that holds nothing ("[]", whatever the spacing). */
function isEmptyStoredList(list: StoredList): boolean {
  for (let i = 0; i < list.bytes.length; i++) {
    const b = list.bytes[i];
    if (b !== OPEN_BRACKET && b !== 0x5d && b !== 0x20 && b !== 0x0a && b !== 0x0d && b !== 0x09) return false;
  }
  return true;
}

/** The parsed value of a member in its stored form; anything else as it is. */
function parsedMember(value: unknown): unknown {
  if (!(value instanceof StoredList)) return value;
  const parsed: unknown = JSON.parse(utf8Text.decode(value.bytes));
  rememberSerialized(parsed, value.bytes);
  return parsed;
}

/** The same, parsed a slice at a time so that a long history never holds the screen at once. */
async function parsedMemberInSlices(value: unknown): Promise<unknown> {
  if (!(value instanceof StoredList)) return value;
  const parsed = await parseStoredList(value.bytes);
  rememberSerialized(parsed, value.bytes);
  return parsed;
}

/**
 * Parses the opened document member by member when it has the shape this store writes, so that
 * each member's stored bytes can be kept: a later full write copies them instead of serialising
 * the member again. Any other shape is parsed whole.
 */
function parseOpened(plain: Uint8Array): { parsed: Record<string, unknown>; stored: Map<string, Uint8Array> } {
  const members = splitStoredMembers(plain);
  const stored = new Map<string, Uint8Array>();
  if (members) {
    try {
      const parsed: Record<string, unknown> = {};
      for (const m of members) {
        const later = READ_WHEN_ASKED.has(m.key) && m.bytes[0] === OPEN_BRACKET;
        // As JSON.parse would: an own property whatever the key is named ("__proto__" included).
        Object.defineProperty(parsed, m.key, {
          value: later ? new StoredList(m.bytes) : JSON.parse(utf8Text.decode(m.bytes)),
          enumerable: true,
          writable: true,
          configurable: true,
        });
        stored.set(m.key, m.bytes);
      }
      return { parsed, stored };
    } catch {
      stored.clear();
    }
  }
  return { parsed: parseStored(utf8Text.decode(plain)), stored };
}

/** Phases of the load on the page's timeline ("rv:read", "rv:open"…), for the start benchmark. */
function mark(phase: string) {
  globalThis.performance?.mark?.(`rv:${phase}`);
}

/**
 * "rv-durable" on the page's timeline each time a change's record is on disk (the host has
 * flushed it), for the storage benchmark; the newest hundred are kept.
 */
let durableMarks = 0;
function markDurable() {
  const p = globalThis.performance;
  if (typeof p?.mark !== 'function') return;
  if (++durableMarks > 100) {
    p.clearMarks?.('rv-durable');
    durableMarks = 1;
  }
  p.mark('rv-durable');
}

function parseStored(text: string): Record<string, unknown> {
  const parsed: unknown = JSON.parse(text);
  // Only an object can be a document; anything else is as unusable as broken JSON.
  if (!isRecord(parsed)) throw new SyntaxError('top-level JSON value is not an object');
  return parsed;
}

export class DataApi {
  private readonly host: HostInvoke;
  private readonly now: () => Date;

  private doc: DatabaseDocument | null = null;
  private readOnly: ReadOnlyState | null = null;
  private notice: string | null = null;
  private loading: Promise<DatabaseDocument> | null = null;
  private tail: Promise<unknown> = Promise.resolve();

  // The snapshot db.json holds (null until one is known), and the change records appended to
  // the log since it was written.
  private snapshotId: string | null = null;
  private logSeq = 0;
  // The postings were repaired when first read, after the load: db.json no longer holds them as
  // they are in memory, and a change record (a difference from memory) would not apply to it.
  // The next change then writes the whole document instead.
  private snapshotOwed = false;
  private logBytes = 0;
  private compactionQueued: Promise<void> | null = null;
  // A compaction running beside the queue: the document it writes, the snapshot that document
  // extends, and what every change made since did (to be logged again against the new snapshot).
  private background: { base: string; doc: DatabaseDocument; tail: MemberOp[][]; cancelled: boolean } | null = null;

  constructor(options: DataApiOptions = {}) {
    this.host = options.invoke ?? ((cmd, args) => hostInvoke(cmd, args));
    this.now = options.now ?? (() => new Date());
  }

  private call<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
    return this.host(cmd, args) as Promise<T>;
  }

  // ------------------------------------------------------------ lifecycle

  async initialize(): Promise<void> {
    try {
      const res = await this.call<StartupCleanupResult>('startup_cleanup');
      if (res && Array.isArray(res.log) && res.log.length > 0) {
        diag.info(`[db-init] startup_cleanup: ${res.log.join(' | ')}`);
      }
    } catch (e) {
      diag.warn('[db-init] startup_cleanup failed (non-fatal):', e);
    }
    await this.loadShared();
  }

  async reload(): Promise<void> {
    // What the log holds reaches db.json first, so the file read back is the whole story. If that
    // fails the log is still on disk, and the load below replays it.
    await this.compact().catch((e) => diag.warn('[db-log] compaction before reload failed:', e));
    this.doc = null;
    this.readOnly = null;
    this.loading = null;
    await this.loadShared();
  }

  getReadOnlyState(): ReadOnlyState | null {
    return this.readOnly;
  }

  /** The recovery notice of the last load, once. */
  getRecoveryInfo(): RecoveryInfo | null {
    if (this.notice == null) return null;
    const message = this.notice;
    this.notice = null;
    return { recovered: true, message };
  }

  getDBLocation(): Promise<string> {
    return this.call<string>('get_db_location');
  }

  getDBFileStat(): Promise<DbFileStat> {
    return this.call<DbFileStat>('stat_db_file');
  }

  getConfig(): Promise<ConfigReport> {
    return this.call<ConfigReport>('get_config');
  }

  suggestDefaultPaths(): Promise<[string, string]> {
    return this.call<[string, string]>('suggest_default_paths');
  }

  async setConfig(dataPath: string, backupPath: string): Promise<void> {
    // The folder being left keeps a complete db.json (or, if that fails, db.json and its log).
    await this.compact().catch((e) => diag.warn('[db-log] compaction before folder change failed:', e));
    await this.call('set_config', { dataPath, backupPath });
  }

  // ------------------------------------------------------------ load

  /** One load at a time: readers that arrive while it runs share it. */
  private loadShared(): Promise<DatabaseDocument> {
    if (!this.loading) {
      const p = this.loadDocument();
      this.loading = p;
      const clear = () => {
        if (this.loading === p) this.loading = null;
      };
      p.then(clear, clear);
    }
    return this.loading;
  }

  private current(): Promise<DatabaseDocument> {
    return this.doc ? Promise.resolve(this.doc) : this.loadShared();
  }

  private failLoad(reason: ReadOnlyState['reason'], error: DBLoadError): never {
    // A damaged file must never be overwritten with an empty document: refuse every write.
    this.readOnly = { reason };
    this.doc = createDefaultDocument();
    throw error;
  }

  /** Reads db.json and its change log through the host, recovering from backups, and completes older shapes. */
  async loadDocument(): Promise<DatabaseDocument> {
    mark('load');
    prepareEnvelopeKey();
    let text: string;
    let sealed: Uint8Array<ArrayBuffer> | null = null;
    try {
      // The host opens the Base64 of an envelope itself and hands over its bytes; any other
      // content (plain JSON, a damaged envelope) comes as text.
      const stored = await this.call<string | Uint8Array<ArrayBuffer>>('read_db_sealed');
      mark('read');
      if (stored instanceof Uint8Array) {
        sealed = stored;
        text = '';
      } else {
        text = stored;
      }
    } catch (e) {
      if (errorText(e).includes('not_found')) {
        const fresh = createDefaultDocument();
        this.doc = fresh;
        this.readOnly = null;
        await this.writeSnapshot(fresh);
        return fresh;
      }
      throw e;
    }
    if (typeof text !== 'string') text = String(text ?? '');

    let backupName: string | null = null;
    let parsed: Record<string, unknown> | null = null;
    let plain = text;
    let snapshot = '';
    let storedBytes = new Map<string, Uint8Array>();
    if (sealed || isEnvelope(text)) {
      try {
        if (sealed) {
          const opened = await openSealedToBytes(sealed);
          mark('open');
          snapshot = snapshotIdOfSealed(sealed);
          sealed = null;
          try {
            ({ parsed, stored: storedBytes } = parseOpened(opened));
            mark('parse');
          } catch {
            // Unparsable content is handled below, as for a plain file; bytes that are not UTF-8
            // count as an envelope that does not open.
            plain = utf8Text.decode(opened);
          }
        } else {
          const opened = await openEnvelope(text);
          plain = opened.plain;
          snapshot = snapshotIdOfSealed(opened.sealed);
        }
      } catch {
        diag.warn('[db-recovery] Main DB decrypt failed — scanning backups…');
        const found = await this.scanBackups();
        if (!found) this.failLoad('decrypt_failed', new DBLoadError('decrypt', DECRYPT_FAILED_MESSAGE));
        backupName = found.name;
        plain = found.text;
        parsed = found.parsed;
        snapshot = found.snapshot;
      }
    } else {
      snapshot = snapshotIdOfPlain(text);
    }
    if (!parsed) {
      try {
        parsed = parseStored(plain);
      } catch (e) {
        diag.warn('[db-recovery] Main DB JSON parse failed — scanning backups…');
        const found = await this.scanBackups();
        if (!found) this.failLoad('parse_failed', new DBLoadError('parse', parseFailedMessage(errorText(e))));
        backupName = found.name;
        plain = found.text;
        parsed = found.parsed;
        snapshot = found.snapshot;
      }
    }
    if (isTooNewVersion(parsed.dbVersion)) {
      this.failLoad('version_too_new', new DBLoadError('version', versionTooNewMessage(parsed.dbVersion)));
    }

    // The log extends the snapshot it names: db.json, or the backup taken of it at compaction.
    const asRead = new Map(Object.entries(parsed));
    const replay = await this.replayLog(parsed, snapshot);
    mark('replay');
    this.snapshotId = snapshot;
    this.snapshotOwed = false;
    this.logSeq = replay.applied;
    this.logBytes = replay.bytes;

    const working = overlayOnDefault(parsed);
    // A member in its stored form is a list: the completion sees an empty one in its place (it only
    // asks whether these members are lists), and the stored form goes back afterwards.
    const stored = new Map<string, StoredList>();
    const w = working as unknown as Record<string, unknown>;
    for (const [key, value] of Object.entries(w)) {
      if (value instanceof StoredList) {
        stored.set(key, value);
        w[key] = [];
        parsed[key] = w[key];
      }
    }
    let changed = await completeDocument(working, parsed, { now: this.now() });
    for (const [key, value] of stored) {
      if (Array.isArray(w[key]) && (w[key] as unknown[]).length === 0) {
        w[key] = value;
        parsed[key] = value;
      }
    }
    this.doc = working;
    this.readOnly = null;
    if (backupName != null) {
      this.notice = recoveryNotice(backupName);
      // What came from the backup replaces the damaged file.
      changed = true;
    }
    // Postings still in their stored form have their own steps when first read; the bookings'
    // step is taken now, as it would have been beside them.
    const postingsLater = working.transactions instanceof StoredList;
    const postingsChanged = postingsLater
      ? !isEmptyStoredList(working.transactions as unknown as StoredList) && roundBookings(working.bookings)
      : applyTransactionSteps(working);
    if (postingsChanged) changed = true;
    for (const [key, bytes] of storedBytes) {
      if (COMPLETED_IN_PLACE.has(key)) continue;
      if (postingsChanged && (key === 'transactions' || key === 'bookings')) continue;
      const value = (working as unknown as Record<string, unknown>)[key];
      if (value === asRead.get(key) && !(value instanceof StoredList)) rememberSerialized(value, bytes);
    }
    // A log with unreadable or foreign records is folded away now, before new records follow them.
    if (replay.dirty) changed = true;
    mark('complete');
    // Not through the queue: the load is what the queue's first step would wait for.
    if (changed) {
      await this.writeSnapshot(working);
      mark('written');
    }
    return working;
  }

  /** Applies the change log to the parsed snapshot; unreadable records are left out with a log line. */
  private async replayLog(
    parsed: Record<string, unknown>,
    snapshot: string,
  ): Promise<{ applied: number; bytes: number; dirty: boolean }> {
    let text: string;
    try {
      text = await this.call<string>('log_read');
    } catch (e) {
      // Not fatal: db.json alone is a consistent (if older) document; the next compaction rewrites
      // it, and the log stays on disk for support until then.
      diag.warn('[db-log] log_read failed:', e);
      return { applied: 0, bytes: 0, dirty: false };
    }
    if (typeof text !== 'string' || text.length === 0) return { applied: 0, bytes: 0, dirty: false };
    const lines = text.split('\n');
    while (lines.length && lines[lines.length - 1] === '') lines.pop();
    const records: ChangeRecord[] = [];
    let unreadable = 0;
    for (let i = 0; i < lines.length; i++) {
      try {
        const record: unknown = JSON.parse(await decryptEnvelope(lines[i]));
        if (!isChangeRecord(record)) throw new Error('not a change record');
        records.push(record);
      } catch {
        unreadable++;
        if (i === lines.length - 1) diag.warn('[db-log] Ignored a torn last change record');
        else diag.warn(`[db-log] Change record on line ${i + 1} could not be read — skipped`);
      }
    }
    for (const record of records) {
      if (record.base !== snapshot) continue;
      for (const op of record.ops) parsed[op.k] = parsedMember(parsed[op.k]);
    }
    const outcome = replayRecords(parsed, snapshot, records);
    for (const why of outcome.skipped) diag.warn(`[db-log] Not applied: ${why}`);
    if (outcome.applied) diag.info(`[db-log] Replayed ${outcome.applied} change records`);
    return { applied: outcome.applied, bytes: text.length, dirty: unreadable > 0 || outcome.skipped.length > 0 };
  }

  /** The newest backup that opens, parses and is not of a newer version. */
  async recoverFromBackups(): Promise<{ text: string; name: string } | null> {
    const found = await this.scanBackups();
    return found ? { text: found.text, name: found.name } : null;
  }

  private async scanBackups(): Promise<RecoveredBackup | null> {
    let names: string[];
    try {
      names = await this.call<string[]>('list_backups');
    } catch (e) {
      diag.warn('[db-recovery] list_backups failed:', e);
      return null;
    }
    if (!Array.isArray(names) || names.length === 0) {
      diag.warn('[db-recovery] No backups available for recovery');
      return null;
    }
    for (const name of names) {
      try {
        const stored = await this.call<string>('restore_backup', { filename: name });
        let text = stored;
        let snapshot = snapshotIdOfPlain(stored);
        if (isEnvelope(stored)) {
          try {
            const opened = await openEnvelope(stored);
            text = opened.plain;
            snapshot = snapshotIdOfSealed(opened.sealed);
          } catch {
            diag.warn(`[db-recovery] Backup ${name} could not be decrypted — skipping`);
            continue;
          }
        }
        const parsed = parseStored(text);
        if (isTooNewVersion(parsed.dbVersion)) {
          diag.warn(`[db-recovery] Backup ${name} is from a newer DB version — skipping`);
          continue;
        }
        diag.info(`[db-recovery] Found valid backup: ${name}`);
        return { text, name, parsed, snapshot };
      } catch (e) {
        diag.warn(`[db-recovery] Backup ${name} failed:`, e);
      }
    }
    diag.warn('[db-recovery] All backups exhausted — no valid recovery found');
    return null;
  }

  // ------------------------------------------------------------ queue and persistence

  /**
   * Runs `change` as the next step of the queue. The step makes the change durable (a record in
   * the change log, flushed by the host) and only then makes the next document current, so memory
   * never runs ahead of the disk. A failed step leaves everything as it was and does not stop the
   * steps behind it.
   */
  mutate<R>(change: ChangeFunction<R>): Promise<R> {
    // A change function may read any member: every one is parsed before it runs.
    return this.change(change, null);
  }

  /** `reads` names the members the change reads or replaces; null for any. */
  private change<R>(change: StoreChange<R>, reads: readonly string[] | null): Promise<R> {
    const step = async (): Promise<R> => {
      if (this.readOnly) throw new DBReadOnlyError(this.readOnly.reason);
      const current = await this.parseMembersInSlices(await this.current(), reads);
      const { next, result, whole } = change(current);
      await this.record(current, next, whole);
      this.doc = next;
      return result;
    };
    return this.enqueue(step);
  }

  /**
   * Parses members still in their stored form (those named, or all), in place: the parsed value is
   * the same content, so the document stays what it was, only ready to be read.
   */
  private parseMembers(doc: DatabaseDocument, keys: readonly string[] | null): DatabaseDocument {
    const d = doc as unknown as Record<string, unknown>;
    for (const key of keys ?? Object.keys(d)) {
      if (d[key] instanceof StoredList) {
        d[key] = parsedMember(d[key]);
        if (key === 'transactions') this.completePostings(doc);
      }
    }
    return doc;
  }

  /** The load's steps for postings read after it (repairs of older postings, voucher numbers). */
  private completePostings(doc: DatabaseDocument): void {
    if (!applyPostingSteps(doc)) return;
    forgetSerialized(doc.transactions);
    this.snapshotOwed = true;
  }

  private async parseMembersInSlices(doc: DatabaseDocument, keys: readonly string[] | null): Promise<DatabaseDocument> {
    const d = doc as unknown as Record<string, unknown>;
    for (const key of keys ?? Object.keys(d)) {
      const value = d[key];
      if (!(value instanceof StoredList)) continue;
      const parsed = await parsedMemberInSlices(value);
      // Another reader may have finished first; either parse is the same content.
      if (d[key] === value) {
        d[key] = parsed;
        if (key === 'transactions') this.completePostings(doc);
      }
    }
    return doc;
  }

  private enqueue<R>(step: () => Promise<R>): Promise<R> {
    const run = this.tail.then(step, step);
    this.tail = run.then(
      () => undefined,
      () => undefined,
    );
    return run;
  }

  /** Appends what the change did to the log; a change that did nothing writes nothing. */
  private async record(current: DatabaseDocument, next: DatabaseDocument, whole: string[] = []): Promise<void> {
    if (this.snapshotId == null || this.snapshotOwed) {
      // No snapshot to extend yet (a document installed without a load), or none that matches
      // memory: write one.
      await this.writeSnapshot(next);
      return;
    }
    const ops = changeOps(current, next, whole);
    if (ops.length === 0) return;
    const record: ChangeRecord = { v: 1, base: this.snapshotId, seq: this.logSeq + 1, ops };
    const sealed = await encryptEnvelope(JSON.stringify(record));
    const reply = await this.call<{ size?: number } | null>('log_append', { data: sealed });
    markDurable();
    this.logSeq = record.seq;
    this.logBytes = typeof reply?.size === 'number' ? reply.size : this.logBytes + sealed.length + 1;
    if (this.background) this.background.tail.push(ops);
    else if (this.logBytes > LOG_COMPACT_BYTES) void this.compactInBackground();
  }

  /**
   * Folds the log into db.json without holding up changes: the document as it stands is captured
   * at a step of the queue, serialised a slice at a time, sealed, and handed to the host in slices
   * that interleave with the changes' own records; only the commit is a step of the queue, and it
   * logs the changes made meanwhile again against the new snapshot. Resolves when it is done
   * (or was given up: the log still holds everything then).
   */
  compactInBackground(): Promise<void> {
    if (this.background) return Promise.resolve();
    let job: NonNullable<DataApi['background']> | null = null;
    const run = async () => {
      await this.enqueue(async () => {
        if (this.readOnly || !this.doc || this.snapshotId == null || this.logSeq === 0 || this.background) return;
        job = { base: this.snapshotId, doc: this.doc, tail: [], cancelled: false };
        this.background = job;
      });
      if (!job) return;
      const current = job as NonNullable<DataApi['background']>;
      try {
        const sealer = await openSealer();
        let sealed: SealedSlices;
        try {
          await serializeDocumentChunks(current.doc, STAGE_SLICE_BYTES, (chunk) => sealer.add(chunk));
          if (current.cancelled) return;
          sealed = await sealer.seal(STAGE_SLICE_BYTES);
        } finally {
          sealer.close();
        }
        await this.call('db_stage_begin');
        for (const slice of sealed.slices) {
          if (current.cancelled) return;
          await this.call('db_stage_append', { bytes: slice });
        }
        const base = snapshotIdOf(sealed.iv, sealed.tag);
        await this.enqueue(async () => {
          if (current.cancelled || this.background !== current) return;
          let log = '';
          let seq = 0;
          for (const ops of current.tail) {
            const record: ChangeRecord = { v: 1, base, seq: ++seq, ops };
            log += (await encryptEnvelope(JSON.stringify(record))) + '\n';
          }
          const reply = await this.call<{ backup?: string | null; backupError?: string } | null>('db_stage_commit', {
            log,
            backup: true,
            force: false,
            throttleSeconds: throttleSecondsFor(current.doc),
          });
          this.snapshotId = base;
          this.logSeq = seq;
          this.logBytes = log.length;
          if (reply?.backupError != null) diag.warn('Backup creation failed (continuing with main write):', reply.backupError);
        });
      } catch (e) {
        diag.warn('[db-log] compaction failed; the log keeps every change:', e);
      } finally {
        if (this.background === current) this.background = null;
      }
    };
    return run();
  }

  /**
   * Folds the change log into db.json: one queue step that writes the whole document (with the
   * throttled backup, byte for byte the new db.json) and then removes the log. Nothing to fold,
   * nothing written. Changes queued behind it wait for it.
   */
  compact(): Promise<void> {
    if (this.compactionQueued) return this.compactionQueued;
    const p = this.enqueue(async () => {
      this.compactionQueued = null;
      if (this.readOnly || !this.doc || this.logSeq === 0) return;
      await this.writeSnapshot(this.doc);
    });
    this.compactionQueued = p;
    return p;
  }

  /**
   * Serialises, seals, asks for a throttled backup of the sealed text, writes db.json and starts a
   * new change log against it. A backup failure is only logged unless `requireBackup`; a write
   * failure is the failure.
   */
  private async writeSnapshot(doc: DatabaseDocument, force = false, requireBackup = false): Promise<void> {
    // A compaction running beside the queue would now install an older document: give it up.
    if (this.background) {
      this.background.cancelled = true;
      this.background = null;
    }
    const sealed = await sealBytes(await serializeDocumentBytesInSlices(doc));
    // The host turns the bytes into the envelope text and writes it twice: the throttled backup,
    // then db.json. The page never builds the Base64 of the whole document.
    const reply = await this.call<{ backup?: string | null; backupError?: string } | null>('write_db_sealed', {
      bytes: sealed,
      backup: true,
      force,
      throttleSeconds: throttleSecondsFor(doc),
    });
    this.snapshotId = snapshotIdOfSealed(sealed);
    this.snapshotOwed = false;
    this.logSeq = 0;
    this.logBytes = 0;
    try {
      await this.call('log_reset');
    } catch (e) {
      // Harmless: the records left behind name the old snapshot and are never applied to this one.
      diag.warn('[db-log] log_reset failed:', e);
    }
    const backupError = reply?.backupError;
    if (backupError != null) {
      if (requireBackup) throw backupError;
      diag.warn('Backup creation failed (continuing with main write):', backupError);
    }
  }

  /** Writes `doc` as the new db.json (with the throttled backup) and starts a new change log. */
  persistDocument(doc: DatabaseDocument, force = false, requireBackup = false): Promise<void> {
    return this.writeSnapshot(doc, force, requireBackup);
  }

  /**
   * For the program's quit: the log folded into db.json, so that db.json alone holds everything.
   * Postings written since the last start get their voucher numbers here, as the next load would
   * give them, so that the next start finds nothing to complete and has nothing to write.
   */
  flushForQuit(): Promise<void> {
    return this.enqueue(async () => {
      const doc = this.doc;
      if (this.readOnly || !doc) return;
      const completed = applyTransactionSteps(doc);
      if (completed) {
        forgetSerialized(doc.transactions);
        forgetSerialized(doc.bookings);
      }
      if (completed || this.logSeq > 0 || this.snapshotOwed) await this.writeSnapshot(doc);
    });
  }

  // ------------------------------------------------------------ members

  private async read<K extends DocumentMember>(key: K): Promise<DatabaseDocument[K]> {
    return (await this.parseMembersInSlices(await this.current(), [key]))[key];
  }

  private async readList<K extends DocumentMember>(key: K): Promise<DatabaseDocument[K]> {
    const v = (await this.parseMembersInSlices(await this.current(), [key]))[key];
    return (v ?? []) as DatabaseDocument[K];
  }

  private replace<K extends DocumentMember>(key: K, value: DatabaseDocument[K]): Promise<void> {
    forgetSerialized(value);
    return this.change(
      (current) => ({
        next: { ...current, [key]: value },
        result: undefined,
        whole: current[key] === value ? [key] : undefined,
      }),
      [key],
    );
  }

  getRooms = (): Promise<Room[]> => this.read('rooms');
  saveRooms = (v: Room[]) => this.replace('rooms', v);
  getRoomTypes = (): Promise<RoomType[]> => this.read('roomTypes');
  saveRoomTypes = (v: RoomType[]) => this.replace('roomTypes', v);
  getAddons = (): Promise<Addon[]> => this.read('addons');
  saveAddons = (v: Addon[]) => this.replace('addons', v);
  getServices = (): Promise<Service[]> => this.read('services');
  saveServices = (v: Service[]) => this.replace('services', v);
  getFloors = (): Promise<Floor[]> => this.readList('floors');
  saveFloors = (v: Floor[]) => this.replace('floors', v);
  getBookings = (): Promise<Booking[]> => this.read('bookings');
  saveBookings = (v: Booking[]) => this.replace('bookings', v);
  getCustomers = (): Promise<Customer[]> => this.read('customers');
  saveCustomers = (v: Customer[]) => this.replace('customers', v);
  getVoidedBookings = (): Promise<VoidRecord[]> => this.readList('voidedBookings');
  saveVoidedBookings = (v: VoidRecord[]) => this.replace('voidedBookings', v);
  getTransactions = (): Promise<Transaction[]> => this.read('transactions');
  saveTransactions = (v: Transaction[]) => this.replace('transactions', v);
  getLedgerGroups = (): Promise<LedgerGroup[]> => this.read('ledgerGroups');
  saveLedgerGroups = (v: LedgerGroup[]) => this.replace('ledgerGroups', v);
  getLedgers = (): Promise<Ledger[]> => this.read('ledgers');
  saveLedgers = (v: Ledger[]) => this.replace('ledgers', v);
  getFinancialYears = (): Promise<FinancialYear[]> => this.readList('financialYears');
  saveFinancialYears = (v: FinancialYear[]) => this.replace('financialYears', v);
  getClosingStock = async (): Promise<number> => (await this.read('closingStock')) || 0;
  saveClosingStock = (v: number) => this.replace('closingStock', v);
  getInventory = (): Promise<InventoryItem[]> => this.read('inventory');
  saveInventory = (v: InventoryItem[]) => this.replace('inventory', v);
  getInventoryLogs = (): Promise<InventoryLog[]> => this.read('inventoryLogs');
  saveInventoryLogs = (v: InventoryLog[]) => this.replace('inventoryLogs', v);
  getGodowns = (): Promise<Godown[]> => this.readList('godowns');
  saveGodowns = (v: Godown[]) => this.replace('godowns', v);
  getMenuItems = (): Promise<MenuItem[]> => this.readList('menuItems');
  saveMenuItems = (v: MenuItem[]) => this.replace('menuItems', v);
  getMenuCategories = (): Promise<MenuCategory[]> => this.readList('menuCategories');
  saveMenuCategories = (v: MenuCategory[]) => this.replace('menuCategories', v);
  getRestaurantOrders = (): Promise<RestaurantOrder[]> => this.readList('restaurantOrders');
  saveRestaurantOrders = (v: RestaurantOrder[]) => this.replace('restaurantOrders', v);
  getRestaurantStock = (): Promise<RestaurantStockItem[]> => this.readList('restaurantStock');
  saveRestaurantStock = (v: RestaurantStockItem[]) => this.replace('restaurantStock', v);
  getRestaurantStockLogs = (): Promise<RestaurantStockLog[]> => this.readList('restaurantStockLogs');
  saveRestaurantStockLogs = (v: RestaurantStockLog[]) => this.replace('restaurantStockLogs', v);
  getStockCategories = (): Promise<StockCategory[]> => this.readList('stockCategories');
  saveStockCategories = (v: StockCategory[]) => this.replace('stockCategories', v);
  getStockUnits = (): Promise<StockUnit[]> => this.readList('stockUnits');
  saveStockUnits = (v: StockUnit[]) => this.replace('stockUnits', v);
  getRestaurantSettings = async (): Promise<RestaurantSettings> =>
    (await this.read('restaurantSettings')) ?? defaultRestaurantSettings();
  saveRestaurantSettings = (v: RestaurantSettings) => this.replace('restaurantSettings', v);
  getCompanyDetails = (): Promise<CompanyDetails | null> => this.read('companyDetails');
  saveCompanyDetails = (v: CompanyDetails | null) => this.replace('companyDetails', v);
  getPrintConfig = (): Promise<PrintConfig | null> => this.read('printConfig');
  savePrintConfig = (v: PrintConfig | null) => this.replace('printConfig', v);
  getUsers = (): Promise<User[]> => this.readList('users');
  saveUsers = (v: User[]) => this.replace('users', v);
  /** The defaults when none are stored; reading them writes nothing. */
  getBackupSettings = async (): Promise<BackupSettings> =>
    (await this.read('backupSettings')) ?? defaultBackupSettings();
  saveBackupSettings = (v: BackupSettings) => this.replace('backupSettings', v);
  getAuditLogs = (): Promise<AuditEntry[]> => this.readList('auditLogs');
  getBookingCounter = async (): Promise<number> => (await this.read('bookingCounter')) || 0;

  /** Replaces every member named in `patch` in one step and one write. */
  batchUpdate = (patch: DocumentPatch): Promise<void> => {
    for (const value of Object.values(patch)) forgetSerialized(value);
    return this.change((current) => {
      const cur = current as unknown as Record<string, unknown>;
      const whole = Object.entries(patch)
        .filter(([k, v]) => cur[k] === v)
        .map(([k]) => k);
      return { next: { ...current, ...patch } as DatabaseDocument, result: undefined, whole };
    }, Object.keys(patch));
  };

  // ------------------------------------------------------------ counters

  /** The next booking number; read and advanced inside one step, so no two callers share one. */
  getNextBookingNumber = (): Promise<number> =>
    this.change((current) => {
      const n = counterValue(current.bookingCounter) + 1;
      return { next: { ...current, bookingCounter: n }, result: n };
    }, ['bookingCounter']);

  getNextRestaurantNumber = (): Promise<number> =>
    this.change((current) => {
      const n = counterValue(current.restaurantCounter) + 1;
      return { next: { ...current, restaurantCounter: n }, result: n };
    }, ['restaurantCounter']);

  setBookingCounter = (value: number): Promise<void> => this.replace('bookingCounter', counterValue(value));

  // ------------------------------------------------------------ audit

  /** Newest first; the trail keeps the latest AUDIT_LOG_LIMIT entries. */
  appendAuditLog = (input: AuditEntryInput): Promise<void> => {
    const at = this.now();
    const entry: AuditEntry = {
      id: auditEntryId(at.getTime()),
      timestamp: at.toISOString(),
      category: input.category,
      action: input.action,
      summary: input.summary,
      entityId: input.entityId,
      amount: input.amount,
      metadata: input.metadata,
      performedBy: input.performedBy,
    };
    return this.change((current) => {
      const old = Array.isArray(current.auditLogs) ? current.auditLogs : [];
      const logs = [entry, ...old.slice(0, AUDIT_LOG_LIMIT - 1)];
      return { next: { ...current, auditLogs: logs }, result: undefined };
    }, ['auditLogs']);
  };

  // ------------------------------------------------------------ backups

  listBackups = (): Promise<string[]> => this.call<string[]>('list_backups');

  /**
   * A forced backup of the current document, which also rewrites db.json with the same
   * content. Unlike the backup that accompanies every save, the backup is the point here:
   * its failure is the failure of the operation.
   */
  createManualBackup = (): Promise<void> =>
    this.enqueue(async () => {
      if (this.readOnly) throw new DBReadOnlyError(this.readOnly.reason);
      const current = await this.current();
      // The log is folded in by the same write, so the backup holds every change.
      await this.writeSnapshot(current, true, true);
    });

  /** Installs a backup's content as the document. The completion steps run at the next load. */
  restoreBackup = async (filename: string): Promise<void> => {
    const stored = await this.call<string>('restore_backup', { filename });
    let text = stored;
    if (isEnvelope(stored)) {
      try {
        text = await decryptEnvelope(stored);
      } catch {
        throw new Error(BACKUP_DECRYPT_FAILED_MESSAGE);
      }
    }
    const parsed: unknown = JSON.parse(text);
    if (!isRecord(parsed)) throw new Error('Backup does not hold a database document');
    if (isTooNewVersion(parsed.dbVersion)) throw new Error(backupVersionTooNewMessage(parsed.dbVersion));
    const restored = { ...overlayOnDefault(parsed), dbVersion: 1 };
    // The document being replaced reaches db.json (and so the backups) first.
    await this.compact();
    await this.enqueue(async () => {
      if (this.readOnly) throw new DBReadOnlyError(this.readOnly.reason);
      await this.writeSnapshot(restored);
      this.doc = restored;
    });
  };

  /** For tests and tools: the document in memory, without loading, every member parsed. */
  peekDocument(): DatabaseDocument | null {
    return this.doc ? this.parseMembers(this.doc, null) : null;
  }
}
