import type { Addon, Room, RoomType } from '../../shared/types';
import { commitRecord, emptyFilters, filterAndOrder, linkedStockText, newRecord } from './masters';

const types: RoomType[] = [
  { id: '1', name: 'Standard', price: 1000, features: [] },
  { id: '3', name: 'Suite', price: 5000, features: [] },
  { id: '1718000000000', name: 'Royal', price: 9000, features: [] },
];
const rooms: Room[] = [
  { id: '1718000000001', number: '101', typeId: '1', floor: '1st Floor', status: 'available' },
  { id: '1718000000002', number: '301', typeId: '3', floor: '3rd Floor', status: 'occupied' },
  { id: '1718000000003', number: '302', typeId: '3', floor: '3rd Floor', status: 'cleaning' },
  { id: '1718000000004', number: '401', typeId: 'gone', floor: '4th Floor', status: 'available' },
];
const ctx = { roomTypes: types };
const ids = (l: { id: string }[]) => l.map((r) => r.id);

describe('master tables', () => {
  test('"Newest" compares identifiers as text, so the seeded "3" sorts first', () => {
    expect(ids(filterAndOrder('types', types, emptyFilters, 'newest', null, ctx))).toEqual(['3', '1718000000000', '1']);
    expect(ids(filterAndOrder('types', types, emptyFilters, 'oldest', { key: 'price', dir: 'desc' }, ctx))).toEqual(['1', '1718000000000', '3']);
  });

  test.each([
    ['search by type name lists every room of that type', { search: 'suite' }, ['1718000000002', '1718000000003']],
    ['search by number', { search: '40' }, ['1718000000004']],
    ['floor and status combine', { floor: '3rd Floor', status: 'cleaning' }, ['1718000000003']],
    ['type filter', { type: '1' }, ['1718000000001']],
  ])('%s', (_n, f, expected) => {
    expect(ids(filterAndOrder('rooms', rooms, { ...emptyFilters, ...f }, 'order', null, ctx))).toEqual(expected);
  });

  test('the type column sorts by type name; a deleted type counts as empty', () => {
    expect(ids(filterAndOrder('rooms', rooms, emptyFilters, 'order', { key: 'typeId', dir: 'asc' }, ctx))).toEqual([
      '1718000000004', '1718000000001', '1718000000002', '1718000000003',
    ]);
  });

  test('a new room without floors goes to "1st Floor"; commit appends with a time id', () => {
    const draft = newRecord('rooms', { roomTypes: [], floors: [] }) as Room;
    expect(draft).toEqual({ id: '', number: '', typeId: '', floor: '1st Floor', status: 'available' });
    const list = commitRecord(rooms, { ...draft, number: '501' }, false, 1718999999999);
    expect(list[list.length - 1]).toEqual({ ...draft, number: '501', id: '1718999999999' });
    const edited = commitRecord(list, { ...rooms[0], number: '102' }, true);
    expect(edited[0].number).toBe('102');
    expect(edited).toHaveLength(5);
  });

  test('add-ons: "None" removes the stock link; a vanished item shows "Unknown"', () => {
    const a: Addon = { id: 'x', name: 'Towel', category: 'General', price: 50, inventoryItemId: '' };
    expect(commitRecord([a], a, true)[0]).not.toHaveProperty('inventoryItemId');
    expect(linkedStockText({ ...a, inventoryItemId: 'inv_9' }, [{ id: 'inv_1', name: 'Soap' }])).toBe('Unknown');
    expect(linkedStockText({ ...a, inventoryItemId: 'inv_1' }, [{ id: 'inv_1', name: 'Soap' }])).toBe('Soap');
    expect(linkedStockText(a, [])).toBe('—');
  });
});
