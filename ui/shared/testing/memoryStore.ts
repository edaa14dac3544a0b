// Test fixture for the page tests: the Data API over a plain record of document members,
// standing in for '../../store' through vi.mock, and the clean-up every page test needs.
import { cleanup } from '@testing-library/react';
import { afterEach, beforeEach, vi } from 'vitest';
import { getOpenQuestion } from '../confirm';
import { clearToasts } from '../toast';

export interface MemoryStore {
  /** The document members by name (`bookings`, `roomTypes`, …); tests seed and inspect them. */
  db: Record<string, unknown>;
  /**
   * Every write of several members, in order, including refused ones: each `batchUpdate` patch, and
   * for each `mutate` the members its change replaced (a change that replaced none writes nothing).
   */
  batches: Record<string, unknown>[];
  /** When set, `batchUpdate` and `mutate` are refused with this error and change nothing. */
  failBatch: Error | null;
  /** The module that replaces '../../store': `vi.mock('../../store', () => store.module())`. */
  module(): Record<string, unknown>;
}

const member = (name: string, prefix: string) => name.charAt(prefix.length).toLowerCase() + name.slice(prefix.length + 1);

export function createMemoryStore(): MemoryStore {
  const store: MemoryStore = {
    db: {},
    batches: [],
    failBatch: null,
    module() {
      // `getX` reads member `x`, `saveX` replaces it; any other name is missing, so a page that
      // reaches for something the fixture does not model fails loudly.
      const dataApi = new Proxy(
        {
          batchUpdate(patch: Record<string, unknown>) {
            store.batches.push(patch);
            if (store.failBatch) return Promise.reject(store.failBatch);
            Object.assign(store.db, patch);
            return Promise.resolve();
          },
          // As the store runs it: the change sees the document at its step and returns the next one.
          async mutate(change: (doc: Record<string, unknown>) => { next: Record<string, unknown>; result: unknown }) {
            const current = { ...store.db };
            const { next, result } = change(current);
            const patch: Record<string, unknown> = {};
            for (const key of Object.keys(next)) if (next[key] !== current[key]) patch[key] = next[key];
            if (Object.keys(patch).length === 0) return result;
            store.batches.push(patch);
            if (store.failBatch) throw store.failBatch;
            Object.assign(store.db, patch);
            return result;
          },
          // The store's picks out of a list, as it answers them.
          getRestaurantOrdersOfBooking(bookingId: string) {
            const orders = (store.db.restaurantOrders ?? []) as { bookingId?: unknown }[];
            return Promise.resolve(orders.filter((o) => o.bookingId === bookingId));
          },
        } as Record<string, unknown>,
        {
          get(target, name) {
            if (typeof name !== 'string') return undefined;
            if (name in target) return target[name];
            if (/^get[A-Z]/.test(name)) return () => Promise.resolve(store.db[member(name, 'get')]);
            if (/^save[A-Z]/.test(name)) {
              return (value: unknown) => {
                store.db[member(name, 'save')] = value;
                return Promise.resolve();
              };
            }
            return undefined;
          },
        },
      );
      return { displayBookingId: (b: { id: string }) => b.id, dataApi };
    },
  };
  return store;
}

/** Starts each test with an empty store, no notifications and a quiet console; unmounts after. */
export function resetBetweenTests(store: MemoryStore, seed: () => Record<string, unknown>): void {
  beforeEach(() => {
    for (const key of Object.keys(store.db)) delete store.db[key];
    Object.assign(store.db, seed());
    store.batches.length = 0;
    store.failBatch = null;
    clearToasts();
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
  });
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
    getOpenQuestion()?.answer(false);
  });
}
