// The Data API over a document held in memory, for tests that drive the pages' own rules through
// long runs of changes: the same reads, whole-member saves, batches, changes and counters as the
// store, one step at a time in call order, without the sealing and the host behind them (a change
// through the real store costs milliseconds; a model run makes hundreds of thousands).
//
// As in the store, a change function is handed a frozen view of the document, so a rule that assigns
// a member in place instead of returning the next document fails loudly.

import type { ChangeFunction, DataApi } from '../dataApi';
import { UnreadList, withSeriesOf } from '../unreadList';
import { defaultBackupSettings, defaultRestaurantSettings } from '../defaults';
import type { DatabaseDocument } from '../types';

export interface MemoryApi {
  /** Stands in for the store's `dataApi`; only what this file implements may be called. */
  api: DataApi;
  /** The document as it stands after the last step. */
  readonly doc: DatabaseDocument;
  /** Replaces the document (a test's fixture, or a state to go back to). */
  reset(doc: DatabaseDocument): void;
}

const memberOf = (name: string, prefix: string) => name.charAt(prefix.length).toLowerCase() + name.slice(prefix.length + 1);

/**
 * A member a change did not name among its reads: the store would hand it over unread, so touching
 * it fails here at once. Passing it on untouched (`{ ...doc }`) is allowed.
 */
function unnamed(key: string): unknown[] {
  const refuse = (): never => {
    throw new Error(`The change reads member ${key}, which it does not name among its reads`);
  };
  return new Proxy([], { get: refuse, has: refuse, ownKeys: refuse, getOwnPropertyDescriptor: refuse });
}

/**
 * The view a change gets, as the store would give it where the host holds the lists: members the
 * change does not name are out of reach, and a numbered list it names as a series is an
 * `UnreadList`. `back` turns the change's next document into the stored one.
 */
function viewFor(doc: DatabaseDocument, change: ChangeFunction<unknown>) {
  const d = doc as unknown as Record<string, unknown>;
  const view: Record<string, unknown> = { ...d };
  const stand = new Map<string, unknown>();
  if (change.reads) {
    const named = new Set<string>(change.reads);
    for (const [key, value] of Object.entries(d)) {
      if (named.has(key) || !Array.isArray(value) || (change.series && key in change.series)) continue;
      view[key] = unnamed(key);
      stand.set(key, view[key]);
    }
  }
  for (const [key, shape] of Object.entries(change.series ?? {})) {
    if (!shape || !Array.isArray(d[key])) continue;
    view[key] = new UnreadList(key, shape, withSeriesOf(new Map(), shape, d[key] as unknown[]));
    stand.set(key, view[key]);
  }
  const back = (next: DatabaseDocument): DatabaseDocument => {
    const out = { ...next } as unknown as Record<string, unknown>;
    for (const [key, given] of stand) {
      const after = out[key];
      if (after instanceof UnreadList && after.key === key) out[key] = [...after.added, ...(d[key] as unknown[])];
      else if (after === given) out[key] = d[key];
      else if (given instanceof UnreadList) throw new Error(`A change replaced list ${key}, which it was given only to put records in front of`);
    }
    return out as unknown as DatabaseDocument;
  };
  return { view: Object.freeze(view) as unknown as DatabaseDocument, back };
}

export function createMemoryApi(initial: DatabaseDocument): MemoryApi {
  let doc = initial;
  const counter = (key: 'bookingCounter' | 'restaurantCounter') => {
    const n = (Number(doc[key]) || 0) + 1;
    doc = { ...doc, [key]: n };
    return n;
  };
  const known: Record<string, unknown> = {
    mutate<R>(change: ChangeFunction<R>): Promise<R> {
      try {
        const { view, back } = viewFor(doc, change);
        const { next, result } = change(view);
        // A change that wrote nothing hands back the view: the document stays the very same object.
        if (next !== view) doc = back(next);
        return Promise.resolve(result);
      } catch (err) {
        return Promise.reject(err);
      }
    },
    batchUpdate(patch: Partial<DatabaseDocument>): Promise<void> {
      doc = { ...doc, ...patch };
      return Promise.resolve();
    },
    getNextBookingNumber: () => Promise.resolve(counter('bookingCounter')),
    getNextRestaurantNumber: () => Promise.resolve(counter('restaurantCounter')),
    getBookingCounter: () => Promise.resolve(Number(doc.bookingCounter) || 0),
    setBookingCounter(value: number): Promise<void> {
      doc = { ...doc, bookingCounter: value };
      return Promise.resolve();
    },
    getClosingStock: () => Promise.resolve(Number(doc.closingStock) || 0),
    getRestaurantSettings: () => Promise.resolve(doc.restaurantSettings ?? defaultRestaurantSettings()),
    getBackupSettings: () => Promise.resolve(doc.backupSettings ?? defaultBackupSettings()),
    appendAuditLog: () => Promise.resolve(),
  };
  const api = new Proxy(known, {
    get(target, name) {
      if (typeof name !== 'string') return undefined;
      if (name in target) return target[name];
      if (/^get[A-Z]/.test(name)) return () => Promise.resolve(doc[memberOf(name, 'get')]);
      if (/^save[A-Z]/.test(name)) {
        return (value: unknown) => {
          doc = { ...doc, [memberOf(name, 'save')]: value };
          return Promise.resolve();
        };
      }
      return undefined;
    },
  }) as unknown as DataApi;
  return {
    api,
    get doc() {
      return doc;
    },
    reset(next) {
      doc = next;
    },
  };
}
