// The sortable-columns rule shared by every list with clickable headings: the first click sorts
// ascending, the next descending, the third returns to the stored order. Empty values always go
// last, numbers compare by value, texts without regard to case.

export type SortDir = 'asc' | 'desc';
export interface SortState<K extends string = string> {
  key: K;
  dir: SortDir;
}

/** The state after a click on the heading `key`. */
export function nextSort<K extends string>(current: SortState<K> | null, key: K): SortState<K> | null {
  if (!current || current.key !== key) return { key, dir: 'asc' };
  if (current.dir === 'asc') return { key, dir: 'desc' };
  return null;
}

export function isEmptySortValue(v: unknown): boolean {
  return v === null || v === undefined || v === '' || (typeof v === 'number' && Number.isNaN(v));
}

/** Ascending comparison of two non-empty values. */
export function compareSortValues(a: unknown, b: unknown): number {
  if (typeof a === 'number' && typeof b === 'number') return a - b;
  if (a instanceof Date && b instanceof Date) return a.getTime() - b.getTime();
  const sa = String(a).toLowerCase();
  const sb = String(b).toLowerCase();
  return sa < sb ? -1 : sa > sb ? 1 : 0;
}

/**
 * Rows in the order the state asks for; `null` keeps the given order. The input is not changed.
 * Empty values stay last in both directions, so flipping the direction never buries the data.
 */
export function sortRows<T, K extends string>(
  rows: readonly T[],
  state: SortState<K> | null,
  valueOf: (row: T, key: K) => unknown,
): T[] {
  if (!state) return rows.slice();
  const sign = state.dir === 'asc' ? 1 : -1;
  // Read each value once: accessors may do lookups, and sort calls the comparator n log n times.
  const keyed = rows.map((row, index) => ({ row, index, v: valueOf(row, state.key) }));
  keyed.sort((x, y) => {
    const ex = isEmptySortValue(x.v);
    const ey = isEmptySortValue(y.v);
    if (ex || ey) return ex === ey ? x.index - y.index : ex ? 1 : -1;
    return sign * compareSortValues(x.v, y.v) || x.index - y.index;
  });
  return keyed.map((k) => k.row);
}
