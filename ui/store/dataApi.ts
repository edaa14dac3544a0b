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
  logKeptAsideNotice,
  recordNotTakenBack,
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
import { applyPostingSteps, applyTransactionSteps, completeDocument, roundBookings, isTooNewVersion, overlayOnDefault, transactionStepsMayChange } from './migrate';
import { UnreadList, seriesKey, type SeriesShape } from './unreadList';
import {
  HostList,
  StoredList,
  forgetSerialized,
  nextTurn,
  parseStoredList,
  rememberSerialized,
  serializeDocumentBytesInSlices,
  serializeDocumentChunks,
  soleStoredMember,
  splitStoredMembers,
} from './serialize';
import type {
  Addon,
  AuditEntry,
  AuditEntryInput,
  BackupSettings,
  Booking,
  CompanyDetails,
  ConfigReport,
  DayCloseState,
  Customer,
  DatabaseDocument,
  DbFileStat,
  DocumentMember,
  DocumentPatch,
  FinancialYear,
  Floor,
  Godown,
  GstDocument,
  GstSettings,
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
export type ChangeFunction<R = void> = ((current: DatabaseDocument) => { next: DatabaseDocument; result: R }) & {
  /** The members the change reads or replaces, when it says so (all of them otherwise). */
  reads?: readonly DocumentMember[];
  /**
   * List members the change only puts new records in front of, numbered in a series: where the host
   * holds one unread, the change gets an `UnreadList` for it (the series' last numbers and what the
   * change added), and the list is not read whole.
   */
  series?: Readonly<Partial<Record<DocumentMember, SeriesShape>>>;
};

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
  /** A list member longer than this crosses from the host in parts of about this length. */
  partBytes?: number;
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
const READ_WHEN_ASKED = new Set(['transactions', 'restaurantOrders', 'restaurantStockLogs', 'inventoryLogs', 'auditLogs', 'gstInvoices']);

// A list member longer than this crosses from the host in parts of about this length (a tenth of a
// second or so to cross, and about as long to read).
const PART_BYTES = 4 * 1024 * 1024;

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

/**
 * parseOpened for the members the host hands over at the start, long lists a slice of records at a
 * time: five or ten years of bookings must not hold the start screen in one turn.
 */
async function parseOpenedInSlices(plain: Uint8Array): Promise<{ parsed: Record<string, unknown>; stored: Map<string, Uint8Array> }> {
  const members = splitStoredMembers(plain);
  if (!members) return parseOpened(plain);
  const parsed: Record<string, unknown> = {};
  const stored = new Map<string, Uint8Array>();
  for (const m of members) {
    const value = m.bytes[0] === OPEN_BRACKET ? await parseStoredList(m.bytes) : JSON.parse(utf8Text.decode(m.bytes));
    Object.defineProperty(parsed, m.key, { value, enumerable: true, writable: true, configurable: true });
    stored.set(m.key, m.bytes);
  }
  return { parsed, stored };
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

/** What the host says of db.json when it opened it itself (db_open). */
interface HostOpened {
  opened: boolean;
  reason?: string;
  snapshot: string;
  applied: number;
  logBytes: number;
  dirty: boolean;
  misfit: { record: number; reason: string } | null;
  members: { key: string; bytes: number }[];
}

/** The change log as read at load. */
interface LogContent {
  records: ChangeRecord[];
  /** Lines that did not open as records (a torn last line, damage). */
  unreadable: number;
  bytes: number;
  /** The snapshot the newest record extends: the db.json (and its backup) the log belongs to. */
  newestBase: string | null;
}

const DEFAULT_KINDS: Record<string, 'list' | 'other'> = (() => {
  const kinds: Record<string, 'list' | 'other'> = {};
  for (const [k, v] of Object.entries(createDefaultDocument())) kinds[k] = Array.isArray(v) ? 'list' : 'other';
  // Members a new document does not carry until GST is configured.
  kinds.gstSettings = 'other';
  kinds.gstInvoices = 'list';
  return kinds;
})();

/** What kind of value each member of the document keeps, for checking records at replay. */
const memberKind = (key: string): 'list' | 'other' | undefined =>
  Object.prototype.hasOwnProperty.call(DEFAULT_KINDS, key) ? DEFAULT_KINDS[key] : undefined;

// In development and tests every member the store holds is frozen, deeply: a page that changes a
// record in place (and hands back a new list around it) is caught at once, where in production the
// identity diff would log nothing and the change would be gone after a restart.
const GUARD_RECORDS = (() => {
  try {
    const env = (import.meta as unknown as { env?: Record<string, unknown> }).env;
    return !!env && (env.DEV === true || env.MODE === 'test');
  } catch {
    return false;
  }
})();

function deepFreeze(value: unknown): void {
  const stack: unknown[] = [value];
  while (stack.length) {
    const v = stack.pop();
    if (typeof v !== 'object' || v === null || Object.isFrozen(v) || ArrayBuffer.isView(v) || v instanceof StoredList) continue;
    Object.freeze(v);
    if (Array.isArray(v)) {
      for (let i = 0; i < v.length; i++) stack.push(v[i]);
    } else {
      for (const key of Object.keys(v)) stack.push((v as Record<string, unknown>)[key]);
    }
  }
}

/** Freezes the document's members (never the document object: members parsed later replace theirs). */
function guardDocument(doc: DatabaseDocument, keys?: Iterable<string>): void {
  if (!GUARD_RECORDS) return;
  const d = doc as unknown as Record<string, unknown>;
  for (const key of keys ?? Object.keys(d)) deepFreeze(d[key]);
}

/** Two records alike field by field (and their metadata likewise): what the posting steps may change. */
function sameRecord(a: Record<string, unknown>, b: Record<string, unknown>): boolean {
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
  for (const k of keys) {
    if (a[k] === b[k]) continue;
    if (k !== 'metadata' || !isRecord(a[k]) || !isRecord(b[k])) return false;
    const ma = a[k] as Record<string, unknown>;
    const mb = b[k] as Record<string, unknown>;
    const mk = new Set([...Object.keys(ma), ...Object.keys(mb)]);
    for (const m of mk) if (ma[m] !== mb[m]) return false;
  }
  return true;
}

/**
 * The document with the load's posting steps (voucher numbers among them) taken, as new lists in
 * which every record the steps left alone is the very record it was; `doc` itself when they change
 * nothing. The steps work on copies: the document in memory is never changed in place.
 */
function withPostingsNumbered(doc: DatabaseDocument): DatabaseDocument {
  if (!Array.isArray(doc.transactions) || !transactionStepsMayChange(doc)) return doc;
  const original = new Map<unknown, Record<string, unknown>>();
  const copyList = (list: unknown) =>
    Array.isArray(list)
      ? list.map((r: unknown) => {
          if (!isRecord(r)) return r;
          const copy = { ...r, ...(isRecord(r.metadata) ? { metadata: { ...r.metadata } } : {}) };
          original.set(copy, r);
          return copy;
        })
      : list;
  const work = { ...doc, transactions: copyList(doc.transactions), bookings: copyList(doc.bookings) } as DatabaseDocument;
  if (!applyTransactionSteps(work)) return doc;
  const keep = (list: unknown) =>
    Array.isArray(list)
      ? list.map((r: unknown) => {
          const was = original.get(r);
          return was && sameRecord(r as Record<string, unknown>, was) ? was : r;
        })
      : list;
  return { ...doc, transactions: keep(work.transactions), bookings: keep(work.bookings) } as DatabaseDocument;
}

/** What the host says when it has folded the log into a new db.json (db_fold_commit). */
interface HostFolded {
  snapshot: string;
  seq: number;
  logBytes: number;
  backup?: string | null;
  backupError?: string;
  logError?: string;
}

const seriesShapeKey = (shape: SeriesShape) => JSON.stringify([shape.group, shape.field]);

const hasHostMembers = (doc: DatabaseDocument) => Object.values(doc).some((v) => v instanceof HostList);

/** The members of `doc` the page has read (every one but those still held in their stored form), packed. */
async function packReadMembers(doc: DatabaseDocument): Promise<Uint8Array<ArrayBuffer>> {
  const read: Record<string, unknown> = {};
  for (const [k, v] of Object.entries(doc)) if (!(v instanceof StoredList) && !(v instanceof HostList)) read[k] = v;
  return serializeDocumentBytesInSlices(read as unknown as DatabaseDocument);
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
  private readonly partBytes: number;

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
  // The series counted of each unread list this session, by the shape they were counted by.
  private readonly series = new WeakMap<HostList, Map<string, ReadonlyMap<string, number>>>();
  // A compaction running beside the queue: the document it writes, the snapshot that document
  // extends, and what every change made since did (to be logged again against the new snapshot).
  private background: {
    base: string;
    doc: DatabaseDocument;
    tail: MemberOp[][];
    cancelled: boolean;
    // The host's compaction job, once it was asked for one.
    begun?: Promise<number>;
  } | null = null;
  // When db.json last got its backup (every db.json the store writes has one of the same bytes), and
  // the timer that folds the log, and so takes the next backup, once the backup interval has passed.
  private lastBackupAt = 0;
  private cadenceTimer: ReturnType<typeof setTimeout> | null = null;
  // A fold that failed (its backup or its write) is tried again no sooner than this.
  private foldRetryAt = 0;
  // The host opened db.json itself and holds the document's members: it folds the log from them,
  // and the page asks it for the members it has not read yet.
  private native = false;

  private readonly problemListeners = new Set<(text: string) => void>();

  /**
   * Tells `listener` of storage problems that no change of the user's own fails with: a fold of the
   * change log (and so the automatic backup) that could not be made. Nothing is lost by them; the
   * user should still hear of it. Returns the unsubscribe.
   */
  onStorageProblem(listener: (text: string) => void): () => void {
    this.problemListeners.add(listener);
    return () => this.problemListeners.delete(listener);
  }

  private problem(text: string): void {
    for (const listener of this.problemListeners) {
      try {
        listener(text);
      } catch {
        /* a listener's failure is its own */
      }
    }
  }

  constructor(options: DataApiOptions = {}) {
    this.host = options.invoke ?? ((cmd, args) => hostInvoke(cmd, args));
    this.now = options.now ?? (() => new Date());
    this.partBytes = options.partBytes ?? PART_BYTES;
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
    const opened = await this.openInHost();
    if (opened) return this.completeLoad(opened.parsed, opened.stored, opened.replay, null);
    this.native = false;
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

    // The log is read first: if db.json must be recovered from a backup, the backup the log extends
    // is the one that loses nothing.
    const log = await this.readLog();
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
        const found = await this.scanBackups(log.newestBase);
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
        const found = await this.scanBackups(log.newestBase);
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
    const replay = await this.replayLog(parsed, snapshot, log);
    mark('replay');
    this.snapshotId = snapshot;
    for (const [key, value] of asRead) if (parsed[key] !== value) storedBytes.delete(key);
    return this.completeLoad(parsed, storedBytes, replay, backupName);
  }

  /**
   * db.json opened by the host, its log replayed there: the page receives the members the first
   * screens read, and the history members stay in the host until something asks for them. Null when
   * the host cannot open it (none, plain text, another installation's key, damage): the page then
   * reads the file itself and recovers as it always has.
   */
  private async openInHost(): Promise<{
    parsed: Record<string, unknown>;
    stored: Map<string, Uint8Array>;
    replay: { applied: number; bytes: number; dirty: boolean; misfit?: { record: number; reason: string } };
  } | null> {
    let info: HostOpened;
    try {
      info = await this.call<HostOpened>('db_open');
    } catch {
      return null;
    }
    if (!info || info.opened !== true) return null;
    mark('read');
    const now = info.members.filter((m) => !READ_WHEN_ASKED.has(m.key));
    let parsed: Record<string, unknown>;
    let stored: Map<string, Uint8Array>;
    try {
      ({ parsed, stored } = await this.readOpenedMembers(now));
    } catch (e) {
      diag.warn('[db-init] The members the host opened could not be read; reading db.json here instead:', e);
      return null;
    }
    for (const m of info.members) {
      if (!READ_WHEN_ASKED.has(m.key)) continue;
      Object.defineProperty(parsed, m.key, {
        value: new HostList(m.key, m.bytes <= 2),
        enumerable: true,
        writable: true,
        configurable: true,
      });
    }
    mark('parse');
    this.native = true;
    this.snapshotId = info.snapshot;
    return {
      parsed,
      stored,
      replay: {
        applied: info.applied,
        bytes: info.logBytes,
        dirty: info.dirty,
        misfit: info.misfit ?? undefined,
      },
    };
  }

  /**
   * The members the first screens read, from the host. A long list crosses in parts of about
   * `partBytes`, each asked for once the one before it has crossed: a part crosses on the fetch
   * worker's thread while this one reads the part before, instead of all crossing and then all
   * being read. Parts come without the stored layout, so those lists keep no stored bytes (a whole
   * write serialises them).
   */
  private async readOpenedMembers(
    members: { key: string; bytes: number }[],
  ): Promise<{ parsed: Record<string, unknown>; stored: Map<string, Uint8Array> }> {
    // Only members that are lists in every document are asked for in parts.
    const inParts = (m: { key: string; bytes: number }) => m.bytes > this.partBytes && DEFAULT_KINDS[m.key] === 'list';
    const whole = this.call<Uint8Array>('db_members', { keys: members.filter((m) => !inParts(m)).map((m) => m.key) });
    let previous: Promise<unknown> = whole.catch(() => undefined);
    const parts: { key: string; bytes: Promise<Uint8Array> }[] = [];
    for (const m of members) {
      if (!inParts(m)) continue;
      const count = Math.ceil(m.bytes / this.partBytes);
      for (let part = 0; part < count; part++) {
        const bytes = previous.then(() => this.call<Uint8Array>('db_member_part', { key: m.key, part, parts: count }));
        previous = bytes.catch(() => undefined);
        parts.push({ key: m.key, bytes });
      }
    }
    // Every answer is awaited, so that none fails unheard after an earlier one failed.
    void Promise.allSettled([whole, ...parts.map((p) => p.bytes)]);

    const first = await parseOpenedInSlices(await whole);
    const lists = new Map<string, unknown[]>();
    for (const { key, bytes } of parts) {
      const part = await parseStoredList(await bytes);
      if (!Array.isArray(part)) throw new Error(`a part of ${key} is not a list`);
      const list = lists.get(key) ?? [];
      for (const record of part) list.push(record);
      lists.set(key, list);
    }
    mark('open');
    // In the document's own order, as one read would have given them.
    const parsed: Record<string, unknown> = {};
    for (const m of members) {
      const value = lists.has(m.key) ? lists.get(m.key) : first.parsed[m.key];
      if (value === undefined && !Object.prototype.hasOwnProperty.call(first.parsed, m.key)) continue;
      Object.defineProperty(parsed, m.key, { value, enumerable: true, writable: true, configurable: true });
    }
    return { parsed, stored: first.stored };
  }

  /** The load's common end: completion of older shapes, notices, and the write it may owe. */
  private async completeLoad(
    parsed: Record<string, unknown>,
    storedBytes: Map<string, Uint8Array>,
    replay: { applied: number; bytes: number; dirty: boolean; misfit?: { record: number; reason: string } },
    backupName: string | null,
  ): Promise<DatabaseDocument> {
    if (isTooNewVersion(parsed.dbVersion)) {
      this.failLoad('version_too_new', new DBLoadError('version', versionTooNewMessage(parsed.dbVersion)));
    }
    const asRead = new Map(Object.entries(parsed));
    this.snapshotOwed = false;
    this.logSeq = replay.applied;
    this.logBytes = replay.bytes;

    const working = overlayOnDefault(parsed);
    // A member in its stored form is a list: the completion sees an empty one in its place (it only
    // asks whether these members are lists), and the stored form goes back afterwards.
    const w = working as unknown as Record<string, unknown>;
    const held = new Map<string, StoredList | HostList>();
    for (const [key, value] of Object.entries(w)) {
      if (value instanceof StoredList || value instanceof HostList) {
        held.set(key, value);
        w[key] = [];
        parsed[key] = w[key];
      }
    }
    let changed = await completeDocument(working, parsed, { now: this.now() });
    for (const [key, value] of held) {
      if (Array.isArray(w[key]) && (w[key] as unknown[]).length === 0) {
        w[key] = value;
        parsed[key] = value;
      }
    }
    this.doc = working;
    this.readOnly = null;
    const notices: string[] = [];
    if (backupName != null) {
      notices.push(recoveryNotice(backupName));
      // What came from the backup replaces the damaged file.
      changed = true;
    }
    if (replay.misfit) notices.push(await this.keepLogAside(replay.misfit));
    this.notice = notices.length ? notices.join('\n\n') : null;
    // Postings still in their stored form have their own steps when first read; the bookings'
    // step is taken now, as it would have been beside them.
    const pending = working.transactions as unknown;
    const postingsLater = pending instanceof StoredList || pending instanceof HostList;
    const postingsChanged = postingsLater
      ? !(pending instanceof StoredList ? isEmptyStoredList(pending) : (pending as HostList).empty) && roundBookings(working.bookings)
      : applyTransactionSteps(working);
    if (postingsChanged) changed = true;
    for (const [key, bytes] of storedBytes) {
      if (COMPLETED_IN_PLACE.has(key)) continue;
      if (postingsChanged && (key === 'transactions' || key === 'bookings')) continue;
      const value = (working as unknown as Record<string, unknown>)[key];
      if (value === asRead.get(key) && !(value instanceof StoredList)) rememberSerialized(value, bytes);
    }
    guardDocument(working);
    mark('complete');
    // Not through the queue: the load is what the queue's first step would wait for. Until this
    // write succeeds, db.json does not hold what memory holds: a change record would not apply to
    // it, so the next change writes the whole document instead.
    if (changed || (replay.dirty && !this.native)) {
      this.snapshotOwed = true;
      await this.writeSnapshot(working);
      mark('written');
    } else if (replay.dirty) {
      // A log with unreadable or foreign records is folded away now, before new records follow them.
      await this.writeSnapshot(working);
      mark('written');
    }
    this.lastBackupAt = this.now().getTime();
    return working;
  }

  /**
   * Keeps the log as it stands in a file beside it for support, when a record of it did not fit, and
   * says so in words for the user. The log itself is folded away by the load's write.
   */
  private async keepLogAside(misfit: { record: number; reason: string }): Promise<string> {
    diag.warn(`[db-log] Change record ${misfit.record} does not fit (${misfit.reason}); the replay stopped there`);
    try {
      const kept = await this.call<{ name: string; path: string }>('log_keep_aside');
      return logKeptAsideNotice(misfit.record, misfit.reason, kept.name);
    } catch (e) {
      diag.warn('[db-log] log_keep_aside failed:', e);
      return logKeptAsideNotice(misfit.record, misfit.reason, null, errorText(e));
    }
  }

  /** The change log's records, decoded; unreadable lines are counted and left out with a log line. */
  private async readLog(): Promise<LogContent> {
    let text: string;
    try {
      text = await this.call<string>('log_read');
    } catch (e) {
      // Not fatal: db.json alone is a consistent (if older) document; the next compaction rewrites
      // it, and the log stays on disk for support until then.
      diag.warn('[db-log] log_read failed:', e);
      return { records: [], unreadable: 0, bytes: 0, newestBase: null };
    }
    if (typeof text !== 'string' || text.length === 0) return { records: [], unreadable: 0, bytes: 0, newestBase: null };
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
    const newestBase = records.length ? records[records.length - 1].base : null;
    return { records, unreadable, bytes: text.length, newestBase };
  }

  /** Applies the change log to the parsed snapshot. */
  private async replayLog(
    parsed: Record<string, unknown>,
    snapshot: string,
    log: LogContent,
  ): Promise<{ applied: number; bytes: number; dirty: boolean; misfit?: { record: number; reason: string } }> {
    if (log.records.length === 0) return { applied: 0, bytes: log.bytes, dirty: log.unreadable > 0 };
    for (const record of log.records) {
      if (record.base !== snapshot) continue;
      for (const op of record.ops) {
        if (op && typeof op.k === 'string') parsed[op.k] = parsedMember(parsed[op.k]);
      }
    }
    const outcome = replayRecords(parsed, snapshot, log.records, memberKind);
    for (const why of outcome.skipped) diag.warn(`[db-log] Not applied: ${why}`);
    if (outcome.applied) diag.info(`[db-log] Replayed ${outcome.applied} change records`);
    return {
      applied: outcome.applied,
      bytes: log.bytes,
      dirty: log.unreadable > 0 || outcome.skipped.length > 0,
      misfit: outcome.misfit,
    };
  }

  /** The newest backup that opens, parses and is not of a newer version. */
  async recoverFromBackups(): Promise<{ text: string; name: string } | null> {
    const found = await this.scanBackups();
    return found ? { text: found.text, name: found.name } : null;
  }

  private async scanBackups(preferredSnapshot: string | null = null): Promise<RecoveredBackup | null> {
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
    if (preferredSnapshot) {
      // Every db.json the store writes has a backup of the very same bytes; the one the change log
      // extends comes first, so that the log replays onto it and nothing acknowledged is lost. (A
      // newer backup can exist whose db.json never took its place: a compaction cut short.)
      for (let i = 0; i < names.length; i++) {
        let id: string | null = null;
        try {
          id = await this.call<string | null>('backup_snapshot', { filename: names[i] });
        } catch {
          continue;
        }
        if (id === preferredSnapshot) {
          names = [names[i], ...names.slice(0, i), ...names.slice(i + 1)];
          break;
        }
      }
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
  mutate<R>(change: ChangeFunction<R>, reads: readonly DocumentMember[] | null = change.reads ?? null): Promise<R> {
    // Without `reads` a change function may read any member: every one is parsed before it runs.
    return this.change(change, reads, change.series ?? null);
  }

  /** `reads` names the members the change reads or replaces; null for any. */
  private change<R>(change: StoreChange<R>, reads: readonly string[] | null, series: ChangeFunction['series'] | null = null): Promise<R> {
    const step = async (): Promise<R> => {
      if (this.readOnly) throw new DBReadOnlyError(this.readOnly.reason);
      const doc = await this.current();
      const unread = new Map<string, SeriesShape>();
      for (const [key, shape] of Object.entries(series ?? {})) if (shape && doc[key as DocumentMember] instanceof HostList) unread.set(key, shape);
      // A series list the host does not hold is read like any other.
      const parse = reads && series ? [...reads, ...Object.keys(series).filter((k) => !unread.has(k))] : reads;
      const current = await this.parseMembersInSlices(doc, parse, unread);
      const view = await this.withUnreadLists(current, unread);
      // Under the guard the change function gets a frozen view: assigning a member of the document
      // itself (instead of returning a new one) would slip past the log as surely as a changed record.
      const proposed = change(GUARD_RECORDS ? (Object.freeze({ ...view }) as DatabaseDocument) : view);
      const { result, whole } = proposed;
      const { next, added } = await this.takeUnreadLists(current, proposed.next, unread);
      await this.record(current, next, whole, added);
      this.doc = next;
      if (GUARD_RECORDS) {
        const n = next as unknown as Record<string, unknown>;
        const c = current as unknown as Record<string, unknown>;
        guardDocument(next, Object.keys(n).filter((k) => n[k] !== c[k] || (whole ?? []).includes(k)));
      }
      return result;
    };
    return this.enqueue(step);
  }

  /** The load's steps for postings read after it (repairs of older postings, voucher numbers). */
  private completePostings(doc: DatabaseDocument): void {
    if (!applyPostingSteps(doc)) return;
    forgetSerialized(doc.transactions);
    this.snapshotOwed = true;
  }

  /** A member the host holds, asked of it and parsed a slice at a time. */
  private async fetchMember(value: HostList): Promise<unknown> {
    const packed = await this.call<Uint8Array>('db_members', { keys: [value.key] });
    // The transfer's arrival is a task of its own; finding the member and parsing it take later turns.
    await nextTurn();
    const bytes = soleStoredMember(packed, value.key) ?? splitStoredMembers(packed)?.find((m) => m.key === value.key)?.bytes;
    if (!bytes) throw new Error(`The host did not hand over member ${value.key}`);
    const parsed = await parseStoredList(bytes);
    rememberSerialized(parsed, bytes);
    return parsed;
  }

  /** The document as a change gets it: each list of `unread` an `UnreadList` with its series counted. */
  private async withUnreadLists(doc: DatabaseDocument, unread: ReadonlyMap<string, SeriesShape>): Promise<DatabaseDocument> {
    if (unread.size === 0) return doc;
    const view = { ...doc } as unknown as Record<string, unknown>;
    for (const [key, shape] of unread) view[key] = new UnreadList(key, shape, await this.seriesOf(view[key] as HostList, shape));
    return view as unknown as DatabaseDocument;
  }

  /**
   * The next document with each unread list the change was given put back as the host's list, and the
   * records the change put in front of it. Where the snapshot is to be written whole (no log to carry
   * the insertion), such a list is read after all and the records go in front of it here.
   */
  private async takeUnreadLists(
    current: DatabaseDocument,
    proposed: DatabaseDocument,
    unread: ReadonlyMap<string, SeriesShape>,
  ): Promise<{ next: DatabaseDocument; added: Map<string, readonly unknown[]> }> {
    const added = new Map<string, readonly unknown[]>();
    if (unread.size === 0) return { next: proposed, added };
    const c = current as unknown as Record<string, unknown>;
    const next = { ...proposed } as unknown as Record<string, unknown>;
    const whole = this.snapshotId == null || this.snapshotOwed;
    for (const key of unread.keys()) {
      const held = c[key] as HostList;
      const after = next[key];
      if (!(after instanceof UnreadList) || after.key !== key) {
        throw new Error(`A change replaced list ${key}, which it was given only to put records in front of`);
      }
      if (after.added.length === 0) {
        next[key] = held;
      } else if (whole) {
        next[key] = [...after.added, ...((await this.fetchMember(held)) as unknown[])];
      } else {
        const list = new HostList(key, false);
        this.series.set(list, new Map([[seriesShapeKey(after.shape), after.seriesAfter()]]));
        next[key] = list;
        added.set(key, after.added);
      }
    }
    return { next: next as unknown as DatabaseDocument, added };
  }

  /** The last number of each series of an unread list, as the host counts them (once a session). */
  private async seriesOf(list: HostList, shape: SeriesShape): Promise<ReadonlyMap<string, number>> {
    const known = this.series.get(list)?.get(seriesShapeKey(shape));
    if (known) return known;
    const rows: unknown = JSON.parse(
      utf8Text.decode(await this.call<Uint8Array>('db_member_series', { key: list.key, group: shape.group, field: shape.field })),
    );
    const greatest = new Map<string, number>();
    for (const row of Array.isArray(rows) ? rows : []) {
      if (!Array.isArray(row) || row.length !== shape.group.length + 1) continue;
      const n = row[row.length - 1];
      if (typeof n === 'number') greatest.set(seriesKey(row.slice(0, -1)), n);
    }
    const byShape = this.series.get(list) ?? new Map<string, ReadonlyMap<string, number>>();
    byShape.set(seriesShapeKey(shape), greatest);
    this.series.set(list, byShape);
    return greatest;
  }

  private async parseMembersInSlices(doc: DatabaseDocument, keys: readonly string[] | null, skip: ReadonlyMap<string, unknown> = new Map()): Promise<DatabaseDocument> {
    const d = doc as unknown as Record<string, unknown>;
    for (const key of keys ?? Object.keys(d)) {
      if (skip.has(key)) continue;
      const value = d[key];
      if (!(value instanceof StoredList) && !(value instanceof HostList)) continue;
      const parsed = value instanceof HostList ? await this.fetchMember(value) : await parsedMemberInSlices(value);
      // Another reader may have finished first; either parse is the same content.
      if (d[key] === value) {
        d[key] = parsed;
        if (key === 'transactions') this.completePostings(doc);
        guardDocument(doc, [key]);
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
  private async record(
    current: DatabaseDocument,
    next: DatabaseDocument,
    whole: string[] = [],
    added: ReadonlyMap<string, readonly unknown[]> = new Map(),
  ): Promise<void> {
    if (this.snapshotId == null || this.snapshotOwed) {
      // No snapshot to extend yet (a document installed without a load), or none that matches
      // memory: write one.
      await this.writeSnapshot(next);
      return;
    }
    // An unread list the change put records in front of is logged as that insertion.
    const c = current as unknown as Record<string, unknown>;
    const compared = added.size ? ({ ...next, ...Object.fromEntries([...added.keys()].map((k) => [k, c[k]])) } as DatabaseDocument) : next;
    const ops = changeOps(current, compared, whole);
    const unreadEdits: MemberOp[] = [...added].map(([k, records]) => ({ k, edits: [[0, 0, [...records]]] }));
    ops.push(...unreadEdits);
    if (ops.length === 0) return;
    const record: ChangeRecord = { v: 1, base: this.snapshotId, seq: this.logSeq + 1, ops };
    const sealed = await encryptEnvelope(JSON.stringify(record));
    const args: Record<string, unknown> = { data: sealed };
    // The host's copy of those lists follows the record once it is in the log.
    if (unreadEdits.length) Object.assign(args, { seq: record.seq, unreadEdits: JSON.stringify(unreadEdits) });
    let reply: { size?: number } | null;
    try {
      reply = await this.call<{ size?: number } | null>('log_append', args);
    } catch (e) {
      // The host cuts a failed append back off the log, so the sequence stays as it was. Where it
      // could not (or the failure says nothing of it), the refused record may still be in the log:
      // nothing more may follow it there, and the next change writes the whole document, which
      // leaves that record behind for good (it names the old snapshot).
      if (recordNotTakenBack(e)) this.snapshotOwed = true;
      throw e;
    }
    markDurable();
    this.logSeq = record.seq;
    this.logBytes = typeof reply?.size === 'number' ? reply.size : this.logBytes + sealed.length + 1;
    if (this.background) this.background.tail.push(ops);
    else this.scheduleFold(next);
  }

  /**
   * Folds the log into db.json (and so takes a backup) when it has grown past its bound, or when the
   * backup interval has passed since the last backup; otherwise sets a timer for the moment it will
   * have. The first change after a backup is thereby in a backup at most one interval later.
   */
  private scheduleFold(doc: DatabaseDocument): void {
    if (this.background || this.logSeq === 0 || this.readOnly) return;
    const now = this.now().getTime();
    const interval = Math.max(1, throttleSecondsFor(doc)) * 1000;
    const due = Math.max(this.lastBackupAt + interval, this.foldRetryAt);
    if (now >= this.foldRetryAt && (now >= due || this.logBytes > LOG_COMPACT_BYTES)) {
      this.clearCadenceTimer();
      void this.compactInBackground();
      return;
    }
    if (this.cadenceTimer) return;
    this.cadenceTimer = setTimeout(() => {
      this.cadenceTimer = null;
      if (this.doc) this.scheduleFold(this.doc);
    }, Math.max(0, due - now));
    (this.cadenceTimer as { unref?: () => void }).unref?.();
  }

  private clearCadenceTimer(): void {
    if (this.cadenceTimer) clearTimeout(this.cadenceTimer);
    this.cadenceTimer = null;
  }

  /**
   * Folds the log into db.json without holding up changes. Where the host holds the document, it
   * does the work on a thread of its own. Otherwise the document as it stands is captured at a step
   * of the queue, serialised a slice at a time, sealed, and handed to the host in slices that
   * interleave with the changes' own records. Either way only the commit is a step of the queue, and
   * the changes made meanwhile are logged again against the new snapshot. Resolves when it is done
   * (or was given up: the log still holds everything then).
   */
  compactInBackground(): Promise<void> {
    if (this.background) return Promise.resolve();
    let job: NonNullable<DataApi['background']> | null = null;
    const run = async () => {
      await this.enqueue(async () => {
        if (this.readOnly || !this.doc || this.snapshotId == null || this.logSeq === 0 || this.background) return;
        this.clearCadenceTimer();
        job = { base: this.snapshotId, doc: this.doc, tail: [], cancelled: false };
        this.background = job;
      });
      if (!job) return;
      const current = job as NonNullable<DataApi['background']>;
      try {
        if (this.native) {
          // The host writes the new db.json from the members it holds and the log's records, on a
          // thread of its own; the commit seals the records logged meanwhile against it.
          if (current.cancelled || this.snapshotOwed) return;
          current.begun = this.call<{ job: number }>('db_fold_begin', { through: this.logSeq }).then((r) => r.job);
          const hostJob = await current.begun;
          await this.waitForHost(hostJob);
          await this.enqueue(async () => {
            if (current.cancelled || this.background !== current || this.snapshotOwed) return;
            const reply = await this.call<HostFolded>('db_fold_commit', {
              job: hostJob,
              upTo: this.logSeq,
              backup: true,
              requireBackup: true,
              force: true,
              throttleSeconds: throttleSecondsFor(current.doc),
            });
            this.adoptFold(reply);
          });
          return;
        }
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
          // The commit proves the stage is this very envelope before it renames anything, and
          // takes the backup first: without one, db.json stays as it was and the log keeps all.
          const reply = await this.call<{ backup?: string | null; logError?: string } | null>('db_stage_commit', {
            log,
            length: sealed.slices.reduce((n, slice) => n + slice.length, 0),
            snapshot: base,
            backup: true,
            requireBackup: true,
            force: true,
            throttleSeconds: throttleSecondsFor(current.doc),
          });
          this.snapshotId = base;
          this.snapshotOwed = false;
          this.logSeq = seq;
          this.logBytes = log.length;
          this.lastBackupAt = this.now().getTime();
          if (reply?.logError != null) diag.warn('[db-log] the new log was left beside the old one:', reply.logError);
        });
      } catch (e) {
        diag.warn('[db-log] compaction failed; the log keeps every change:', e);
        if (!current.cancelled) {
          this.problem(errorText(e));
          this.foldFailed(current.doc);
        }
      } finally {
        if (this.background === current) this.background = null;
      }
    };
    return run();
  }

  /** A fold that failed is tried again one backup interval later, not at every change. */
  private foldFailed(doc: DatabaseDocument): void {
    this.foldRetryAt = this.now().getTime() + Math.max(60, throttleSecondsFor(doc)) * 1000;
    this.clearCadenceTimer();
    this.scheduleFold(doc);
  }

  /**
   * Folds the change log into db.json: one queue step that writes the whole document with its
   * backup (byte for byte the new db.json) and then removes the log. Nothing to fold, nothing
   * written. Without the backup nothing is written either: the log keeps every change. Changes
   * queued behind it wait for it.
   */
  compact(): Promise<void> {
    if (this.compactionQueued) return this.compactionQueued;
    const p = this.enqueue(async () => {
      this.compactionQueued = null;
      if (this.readOnly || !this.doc || (this.logSeq === 0 && !this.snapshotOwed)) return;
      try {
        // Owed, the write makes db.json match memory at last: it is a change, not only a fold.
        await this.writeSnapshot(this.doc, { fold: !this.snapshotOwed });
      } catch (e) {
        this.problem(errorText(e));
        this.foldFailed(this.doc);
        throw e;
      }
    });
    this.compactionQueued = p;
    return p;
  }

  /**
   * Serialises, seals and writes db.json with a backup of the very same bytes, and starts a new
   * change log against it. `fold`: the write only folds the log, so it happens only with its backup
   * (the log keeps everything otherwise); `requireBackup`: the backup is the point, its failure is
   * the failure. Otherwise (the write is itself the change) a failed backup is only logged.
   */
  private async writeSnapshot(
    doc: DatabaseDocument,
    options: { fold?: boolean; requireBackup?: boolean; whole?: boolean } = {},
  ): Promise<void> {
    if (this.native && !options.whole) {
      await this.foldInHost(doc, options);
      return;
    }
    // A compaction running beside the queue would now install an older document: give it up.
    await this.settleBackground();
    const sealed = await sealBytes(await serializeDocumentBytesInSlices(doc));
    // The host turns the bytes into the envelope text and writes it twice: the backup, then db.json.
    // The page never builds the Base64 of the whole document.
    const reply = await this.call<{ backup?: string | null; backupError?: string; opened?: boolean } | null>('write_db_sealed', {
      bytes: sealed,
      backup: true,
      requireBackup: !!(options.fold || options.requireBackup),
      force: true,
      throttleSeconds: throttleSecondsFor(doc),
    });
    this.snapshotId = snapshotIdOfSealed(sealed);
    this.snapshotOwed = false;
    this.logSeq = 0;
    this.logBytes = 0;
    // The host keeps what it wrote, and folds the log from it from now on.
    this.native = reply?.opened === true && !hasHostMembers(doc);
    this.clearCadenceTimer();
    const backupError = reply?.backupError;
    if (backupError == null) this.lastBackupAt = this.now().getTime();
    try {
      await this.call('log_reset');
    } catch (e) {
      // Harmless: the records left behind name the old snapshot and are never applied to this one.
      diag.warn('[db-log] log_reset failed:', e);
    }
    if (backupError != null) diag.warn('Backup creation failed (continuing with main write):', backupError);
  }

  /**
   * The host folds the log into a new db.json from the members it holds, on a thread of its own, and
   * takes the backup of the very file. Only when memory does not follow from db.json and the log (a
   * whole write owed) does the page hand over the members it has read.
   */
  private async foldInHost(doc: DatabaseDocument, options: { fold?: boolean; requireBackup?: boolean }): Promise<void> {
    await this.settleBackground();
    const through = this.logSeq;
    // A step of the queue: no change waits beside it, so the device may write the stage as it goes.
    const args: Record<string, unknown> = { through, writeback: true };
    if (this.snapshotOwed) args.members = await packReadMembers(doc);
    const begun = await this.call<{ job: number }>('db_fold_begin', args);
    await this.waitForHost(begun.job);
    const reply = await this.call<HostFolded>('db_fold_commit', {
      job: begun.job,
      upTo: this.logSeq,
      backup: true,
      requireBackup: !!(options.fold || options.requireBackup),
      force: true,
      throttleSeconds: throttleSecondsFor(doc),
    });
    this.adoptFold(reply);
  }

  private adoptFold(reply: HostFolded): void {
    this.snapshotId = reply.snapshot;
    this.snapshotOwed = false;
    this.logSeq = reply.seq;
    this.logBytes = reply.logBytes;
    this.clearCadenceTimer();
    if (reply.backupError == null) this.lastBackupAt = this.now().getTime();
    else diag.warn('Backup creation failed (continuing with main write):', reply.backupError);
    if (reply.logError != null) diag.warn('[db-log] the new log was left beside the old one:', reply.logError);
  }

  /** Waits for the host's compaction `job` to be written; its failure is the failure. */
  private async waitForHost(job: number): Promise<void> {
    for (let wait = 5; ; wait = Math.min(wait * 2, 50)) {
      const state = await this.call<{ done: boolean; error: string | null }>('db_fold_state', { job });
      if (state.done) {
        if (state.error) throw state.error;
        return;
      }
      await new Promise((r) => setTimeout(r, wait));
    }
  }

  /**
   * Gives up a compaction running beside the queue, because a step of the queue is about to replace
   * db.json itself; a host compaction is first let finish writing, so that the host takes the next.
   */
  private async settleBackground(): Promise<void> {
    const job = this.background;
    if (!job) return;
    job.cancelled = true;
    this.background = null;
    if (!job.begun) return;
    try {
      await this.waitForHost(await job.begun);
    } catch {
      /* its failure is of no account now */
    }
  }

  /** Writes `doc` as the new db.json (with its backup) and starts a new change log. */
  persistDocument(doc: DatabaseDocument, force = false, requireBackup = false): Promise<void> {
    void force; // every db.json the store writes now has its backup; kept for callers' sake
    return this.writeSnapshot(doc, { requireBackup });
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
      this.clearCadenceTimer();
      // The numbering is a change like any other: a record of the postings it numbered, then the fold.
      const next = withPostingsNumbered(doc);
      if (next !== doc) {
        await this.record(doc, next);
        this.doc = next;
        guardDocument(next, ['transactions', 'bookings']);
      }
      if (this.logSeq > 0 || this.snapshotOwed) await this.writeSnapshot(next, { fold: !this.snapshotOwed });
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
  /** The restaurant orders charged to booking `bookingId`, in list order: the years of other orders stay unread. */
  getRestaurantOrdersOfBooking = (bookingId: string): Promise<RestaurantOrder[]> =>
    this.listWhere<RestaurantOrder>('restaurantOrders', 'bookingId', { equals: bookingId });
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
  /** The closed business days and the lock setting; nothing closed and the lock off when none are stored. */
  getDayClose = async (): Promise<DayCloseState> => {
    const stored = await this.read('dayClose');
    return { lockClosedDays: stored?.lockClosedDays === true, closedDays: Array.isArray(stored?.closedDays) ? stored.closedDays : [] };
  };
  saveDayClose = (v: DayCloseState) => this.replace('dayClose', v);
  getAuditLogs = (): Promise<AuditEntry[]> => this.readList('auditLogs');
  /** Null while GST has never been configured. */
  getGstSettings = async (): Promise<GstSettings | null> => (await this.read('gstSettings')) ?? null;
  saveGstSettings = (v: GstSettings) => this.replace('gstSettings', v);
  getGstInvoices = async (): Promise<GstDocument[]> => (await this.readList('gstInvoices')) ?? [];
  /** The register's documents dated in `month` (YYYY-MM), in register order. */
  getGstDocumentsOfMonth = (month: string): Promise<GstDocument[]> => this.listWhere<GstDocument>('gstInvoices', 'date', { prefix: month });
  /** The register's document of that number, if any. */
  getGstDocument = async (number: string): Promise<GstDocument | null> =>
    (await this.listWhere<GstDocument>('gstInvoices', 'number', { equals: number }))[0] ?? null;

  /**
   * The records of list member `key` whose string field `field` starts with `match.prefix` (or is
   * `match.equals`), in list order. While the host still holds the member as it opened it (a change
   * reads a member before it replaces it, so no change has touched it since), the host picks them
   * out and only they cross the bridge; a list the page has read is searched where it lies.
   */
  private async listWhere<T>(key: DocumentMember, field: string, match: { prefix: string } | { equals: string }): Promise<T[]> {
    const fits = (r: unknown) => {
      const v = isRecord(r) ? r[field] : undefined;
      return typeof v === 'string' && ('prefix' in match ? v.startsWith(match.prefix) : v === match.equals);
    };
    const held = (await this.current())[key] as unknown;
    if (held instanceof HostList) {
      try {
        const found: unknown = JSON.parse(utf8Text.decode(await this.call<Uint8Array>('db_member_where', { key, field, ...match })));
        if (!Array.isArray(found)) throw new Error('not a list');
        const list = found.filter(fits) as T[];
        if (GUARD_RECORDS) deepFreeze(list);
        return list;
      } catch (e) {
        diag.warn(`[db] The host could not search ${key}; reading it whole instead:`, e);
      }
    }
    const list = (await this.readList(key)) as unknown;
    return Array.isArray(list) ? (list.filter(fits) as T[]) : [];
  }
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
      await this.writeSnapshot(current, { requireBackup: true });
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
      await this.writeSnapshot(restored, { whole: true });
      this.doc = restored;
    });
  };

  /** For tests and tools: the document in memory, without loading, every member parsed. */
  async peekDocument(): Promise<DatabaseDocument | null> {
    return this.doc ? this.parseMembersInSlices(this.doc, null) : null;
  }
}
