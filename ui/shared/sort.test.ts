import { nextSort, sortRows, type SortState } from './sort';

interface Row {
  name?: string | null;
  n?: number | null;
}
const rows: Row[] = [{ name: 'beta', n: 10 }, { name: '', n: 2 }, { name: 'Alpha', n: null }, { name: 'alpha2', n: 100 }, { name: null, n: 9 }];
const val = (r: Row, k: 'name' | 'n') => r[k];

describe('sortable-columns rule', () => {
  test('clicks cycle ascending, descending, stored order; another column starts ascending', () => {
    let s: SortState | null = null;
    s = nextSort(s, 'name');
    expect(s).toEqual({ key: 'name', dir: 'asc' });
    s = nextSort(s, 'name');
    expect(s).toEqual({ key: 'name', dir: 'desc' });
    expect(nextSort(s, 'n')).toEqual({ key: 'n', dir: 'asc' });
    expect(nextSort(s, 'name')).toBeNull();
  });

  test.each([
    ['name', 'asc', ['Alpha', 'alpha2', 'beta', '', null]],
    ['name', 'desc', ['beta', 'alpha2', 'Alpha', '', null]],
    ['n', 'asc', [2, 9, 10, 100, null]],
    ['n', 'desc', [100, 10, 9, 2, null]],
  ] as const)('%s %s: empty last, numbers by value, text ignoring case', (key, dir, expected) => {
    const out = sortRows(rows, { key, dir }, val);
    expect(out.map((r) => r[key])).toEqual(expected);
  });

  test('no sort keeps the stored order and never changes the input', () => {
    const copy = rows.slice();
    expect(sortRows(rows, null, val)).toEqual(rows);
    sortRows(rows, { key: 'n', dir: 'desc' }, val);
    expect(rows).toEqual(copy);
  });
});
