// The stored text of the document: two-space indented JSON, top-level keys in their fixed
// order followed by any unknown keys in the order they were read. Inside records, keys keep
// the order in which their writer created them, which JSON.stringify already honours.
//
// Every save writes the whole document, which can be tens of megabytes, while a typical change
// replaces one member. So the text is produced member by member and the UTF-8 bytes of each
// member are remembered against the member's value: members that a change did not replace are
// the very same objects as in the last save (documents are never changed in place) and are not
// serialised again. The result is byte for byte what one JSON.stringify of the whole would give.

import { DOCUMENT_KEY_ORDER, KNOWN_KEYS, OPTIONAL_KEY_ORDER } from './defaults';
import type { DatabaseDocument } from './types';

const hasOwn = (o: object, k: string) => Object.prototype.hasOwnProperty.call(o, k);
const utf8 = new TextEncoder();

// A member's text as the parts it was made in, in order: a long list serialised a slice at a time
// is never joined into one buffer (at five years that copy alone held the page for ~100 ms).
const memberCache = new WeakMap<object, Uint8Array | Uint8Array[]>();

/**
 * A list member still in its stored form: read from disk but not parsed, because nothing has asked
 * for it yet. Written back byte for byte as it was read.
 */
export class StoredList {
  constructor(readonly bytes: Uint8Array) {}
}

/**
 * A list member the host holds (it opened db.json) and the page has not asked for yet. The page
 * never writes it: the host folds the document from its own copy.
 */
export class HostList {
  constructor(
    readonly key: string,
    readonly empty: boolean,
  ) {}
}

/** The keys in the order they are written. */
export function writtenKeys(doc: DatabaseDocument): string[] {
  const keys: string[] = [];
  for (const key of DOCUMENT_KEY_ORDER) if (hasOwn(doc, key)) keys.push(key);
  for (const key of OPTIONAL_KEY_ORDER) if (hasOwn(doc, key)) keys.push(key);
  for (const key of Object.keys(doc)) if (!KNOWN_KEYS.has(key)) keys.push(key);
  return keys;
}

/** The document as one shallow object with its keys in written order. */
export function orderTopLevel(doc: DatabaseDocument): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const key of writtenKeys(doc)) out[key] = doc[key];
  return out;
}

/**
 * Drops what is remembered about `value`, so that the next save serialises it afresh. The
 * store calls this for every value handed to a save: a caller that changed a list in place and
 * saves it again still gets its change written.
 */
export function forgetSerialized(value: unknown): void {
  if (typeof value === 'object' && value !== null) memberCache.delete(value);
}

// JSON.stringify({ k: value }, null, 2) is '{\n  "k": ' + value-at-depth-1 + '\n}'.
const WRAP_HEAD = '{\n  "k": '.length;

/** UTF-8 of the member's value as it appears at depth 1, or null when it is not written. */
function memberBytes(value: unknown): Uint8Array | Uint8Array[] | null {
  if (value instanceof StoredList) return value.bytes;
  if (value instanceof HostList) throw new Error(`member ${value.key} is held by the host and cannot be written here`);
  const cacheable = typeof value === 'object' && value !== null;
  if (cacheable) {
    const hit = memberCache.get(value);
    if (hit) return hit;
  }
  const wrapped = JSON.stringify({ k: value }, null, 2);
  if (wrapped === '{}') return null; // undefined, a function: absent values are dropped
  const bytes = utf8.encode(wrapped.slice(WRAP_HEAD, -2));
  if (cacheable) memberCache.set(value, bytes);
  return bytes;
}

/** The stored text as the pieces it is joined from: each member's head and body, then the close. */
function documentPieces(doc: DatabaseDocument): { pieces: Uint8Array[]; total: number } {
  const pieces: Uint8Array[] = [];
  let total = 0;
  let members = 0;
  for (const key of writtenKeys(doc)) {
    const body = memberBytes(doc[key]);
    if (!body) continue;
    const head = utf8.encode(`${members++ ? ',\n' : '{\n'}  ${JSON.stringify(key)}: `);
    pieces.push(head);
    total += head.length;
    for (const part of Array.isArray(body) ? body : [body]) {
      pieces.push(part);
      total += part.length;
    }
  }
  if (members === 0) return { pieces: [utf8.encode('{}')], total: 2 };
  const tail = utf8.encode('\n}');
  pieces.push(tail);
  return { pieces, total: total + tail.length };
}

/** The UTF-8 bytes of the stored text. */
export function serializeDocumentBytes(doc: DatabaseDocument): Uint8Array<ArrayBuffer> {
  const { pieces, total } = documentPieces(doc);
  const out = new Uint8Array(total);
  let at = 0;
  for (const piece of pieces) {
    out.set(piece, at);
    at += piece.length;
  }
  return out;
}

/**
 * The same bytes as separate buffers of at most `chunkBytes` each, handed to `take` in order, one
 * per turn of the page's thread: no single step copies the whole document, and each buffer can be
 * handed on (to a worker) without a copy. Resolves with the total length.
 */
export async function serializeDocumentChunks(
  doc: DatabaseDocument,
  chunkBytes: number,
  take: (chunk: ArrayBuffer) => void,
  pause: () => Promise<void> = nextTurn,
): Promise<number> {
  for (const key of writtenKeys(doc)) await memberBytesInSlices(doc[key], pause);
  const { pieces, total } = documentPieces(doc);
  let piece = 0;
  let offset = 0;
  for (let done = 0; done < total; ) {
    const chunk = new Uint8Array(Math.min(chunkBytes, total - done));
    let at = 0;
    while (at < chunk.length) {
      const from = pieces[piece];
      const n = Math.min(chunk.length - at, from.length - offset);
      chunk.set(from.subarray(offset, offset + n), at);
      at += n;
      offset += n;
      if (offset === from.length) {
        piece++;
        offset = 0;
      }
    }
    // Counted before it is handed on: a buffer handed to a worker reads as empty afterwards.
    done += chunk.length;
    take(chunk.buffer);
    if (done < total) await pause();
  }
  return total;
}

// Lists longer than this are serialised a slice of records at a time, giving the page's thread back
// in between, so that writing five years of postings never holds the screen for long.
const SLICE_RECORDS = 500;

async function memberBytesInSlices(value: unknown, pause: () => Promise<void>): Promise<Uint8Array | Uint8Array[] | null> {
  if (!Array.isArray(value) || value.length <= SLICE_RECORDS || memberCache.has(value)) return memberBytes(value);
  // A list at depth 1 is "[", each record at depth 2 (its own text with every line indented four
  // more spaces; strings hold no raw line breaks), joined by ",", then "]": exactly what the
  // whole-member JSON.stringify writes.
  const parts: Uint8Array[] = [utf8.encode('[\n    ')];
  for (let from = 0; from < value.length; from += SLICE_RECORDS) {
    const texts: string[] = [];
    for (let i = from; i < Math.min(value.length, from + SLICE_RECORDS); i++) {
      const text = JSON.stringify(value[i], null, 2) ?? 'null';
      texts.push(text.replaceAll('\n', '\n    '));
    }
    const bytes = utf8.encode((from ? ',\n    ' : '') + texts.join(',\n    '));
    parts.push(bytes);
    await pause();
  }
  parts.push(utf8.encode('\n  ]'));
  memberCache.set(value, parts);
  return parts;
}

// The slices of a long parse or serialisation are bookkeeping: where the engine has a task
// scheduler they wait behind input and drawing (background priority) instead of taking turns with
// them, so a click made while the audit trail is first parsed shows at once.
type BackgroundScheduler = { postTask(task: () => void, options: { priority: 'background' }): Promise<unknown> };
export const nextTurn = (): Promise<void> => {
  const scheduler = (globalThis as { scheduler?: BackgroundScheduler }).scheduler;
  if (typeof scheduler?.postTask === 'function') return scheduler.postTask(() => undefined, { priority: 'background' }).then(() => undefined);
  return new Promise<void>((resolve) => setTimeout(resolve, 0));
};

// A parse gives the page its turn only once it has held the thread this long: a turn costs more
// than a slice, and the slices between turns still end well inside a frame's budget. The margin
// is for a processor shared with the host's own work (a compaction): the same slices then take
// longer by the clock, and a turn due at 30 ms came past 50.
const HOLD_THREAD_MS = 20;
let lastTurn = -Infinity;
const nextTurnWhenDue = (): Promise<void> => {
  if (performance.now() - lastTurn < HOLD_THREAD_MS) return Promise.resolve();
  return nextTurn().then(() => {
    lastTurn = performance.now();
  });
};

/**
 * The same bytes as serializeDocumentBytes, produced a slice at a time: long lists are serialised
 * in parts with `pause` awaited between them.
 */
export async function serializeDocumentBytesInSlices(
  doc: DatabaseDocument,
  pause: () => Promise<void> = nextTurn,
): Promise<Uint8Array<ArrayBuffer>> {
  for (const key of writtenKeys(doc)) await memberBytesInSlices(doc[key], pause);
  // Every member is remembered now; this pass only joins them.
  return serializeDocumentBytes(doc);
}

const utf8Decoder = new TextDecoder();

/** The stored text. Absent (undefined) values are dropped; null is written as null. */
export function serializeDocument(doc: DatabaseDocument): string {
  return utf8Decoder.decode(serializeDocumentBytes(doc));
}

/**
 * Remembers the stored bytes of a member just read from disk, so that the next full write (a
 * compaction) copies them instead of serialising the member again. Only for a value read from
 * exactly these bytes and not changed since.
 */
export function rememberSerialized(value: unknown, bytes: Uint8Array): void {
  if (typeof value === 'object' && value !== null) memberCache.set(value, bytes);
}

export interface StoredMember {
  key: string;
  /** The member's value as stored at depth 1 of the document text. */
  bytes: Uint8Array;
}

const NL = 0x0a;
const SP = 0x20;
const QUOTE = 0x22;

/**
 * Cuts a stored document text (as this module writes it) into its top-level members without
 * parsing them. Nested lines are indented by at least four spaces and strings hold no raw line
 * breaks, so a line break, two spaces and a quote can only start a top-level key. Text of any other
 * shape (hand-made, minified) gives null, and the caller parses it whole.
 */
export function splitStoredMembers(text: Uint8Array): StoredMember[] | null {
  const n = text.length;
  if (n < 4 || text[0] !== 0x7b || text[n - 2] !== NL || text[n - 1] !== 0x7d) return null;
  if (n === 4) return null;
  const starts: number[] = [];
  let at = 1;
  for (;;) {
    const nl = text.indexOf(NL, at);
    if (nl < 0 || nl >= n - 2) break;
    if (text[nl + 1] === SP && text[nl + 2] === SP && text[nl + 3] === QUOTE) starts.push(nl + 3);
    at = nl + 1;
  }
  if (starts.length === 0 || starts[0] !== 4) return null;
  const members: StoredMember[] = [];
  for (let i = 0; i < starts.length; i++) {
    const keyStart = starts[i];
    const colon = text.indexOf(0x3a, keyStart); // the key's closing quote is followed by ": "
    if (colon < 0 || text[colon - 1] !== QUOTE || text[colon + 1] !== SP) return null;
    let key: unknown;
    try {
      key = JSON.parse(utf8Decoder.decode(text.subarray(keyStart, colon)));
    } catch {
      return null;
    }
    if (typeof key !== 'string') return null;
    // A member ends before ",\n  " of the next key, or before "\n}" at the end.
    const end = i + 1 < starts.length ? starts[i + 1] - 4 : n - 2;
    if (i + 1 < starts.length && text[end] !== 0x2c) return null;
    members.push({ key, bytes: text.subarray(colon + 2, end) });
  }
  return members;
}

// Slices of a stored list parsed at a time, giving the page's thread back between them. Small
// enough that a slice's text is an ordinary young string for the engine: a longer one lands in its
// large-object space, new memory from the system each time, and the load measured slower for it.
const PARSE_SLICE_BYTES = 32 * 1024;
const decodeText = new TextDecoder('utf-8', { fatal: true });

/**
 * The stored bytes of `key` in a packed text that holds that member alone (what the host hands over
 * when asked for one member), found from its head and tail without walking its lines; null for a
 * text that does not start with that key or does not end as that member would, which
 * `splitStoredMembers` then cuts. A text with further lists after it gives bytes that the list's
 * parse refuses (a top-level key line is no record), never a longer list.
 */
export function soleStoredMember(text: Uint8Array, key: string): Uint8Array | null {
  const head = utf8.encode(`{\n  ${JSON.stringify(key)}: `);
  const n = text.length;
  if (n < head.length + 2 || text[n - 2] !== NL || text[n - 1] !== 0x7d) return null;
  for (let i = 0; i < head.length; i++) if (text[i] !== head[i]) return null;
  const value = text.subarray(head.length, n - 2);
  // A list's value ends its own last line ("\n  ]"); any other value is a line of its own.
  const lastLine = value.lastIndexOf(NL);
  if (lastLine >= 0 && !(value[0] === 0x5b && lastLine === value.length - 4 && value[lastLine + 1] === SP && value[lastLine + 2] === SP && value[lastLine + 3] === 0x5d)) return null;
  return value;
}

/**
 * Parses a stored list (as this module writes it at depth 1: "[", records at depth 2 joined by
 * ",", "]") a slice of records at a time, with `pause` awaited between slices, so that five years
 * of restaurant orders never hold the screen at once. A record at depth 2 starts a line with exactly
 * four spaces after a comma; nested lines have more, and strings hold no raw line breaks. Text of
 * any other shape is parsed whole.
 */
export async function parseStoredList(bytes: Uint8Array, pause: () => Promise<void> = nextTurnWhenDue): Promise<unknown> {
  const n = bytes.length;
  const shaped =
    n > PARSE_SLICE_BYTES &&
    bytes[0] === 0x5b && bytes[1] === NL && bytes[2] === SP && bytes[3] === SP && bytes[4] === SP && bytes[5] === SP &&
    bytes[n - 4] === NL && bytes[n - 3] === SP && bytes[n - 2] === SP && bytes[n - 1] === 0x5d;
  if (!shaped) return JSON.parse(decodeText.decode(bytes));
  const out: unknown[] = [];
  const end = n - 4;
  let from = 6;
  while (from < end) {
    let cut = end;
    let probe = from + PARSE_SLICE_BYTES;
    while (probe < end) {
      const nl = bytes.indexOf(NL, probe);
      if (nl < 0 || nl >= end) break;
      if (bytes[nl - 1] === 0x2c && bytes[nl + 1] === SP && bytes[nl + 2] === SP && bytes[nl + 3] === SP && bytes[nl + 4] === SP && bytes[nl + 5] !== SP) {
        cut = nl - 1;
        break;
      }
      probe = nl + 1;
    }
    const part = JSON.parse('[' + decodeText.decode(bytes.subarray(from, cut)) + ']') as unknown[];
    for (const record of part) out.push(record);
    from = cut === end ? end : cut + 6;
    if (from < end) await pause();
  }
  return out;
}
