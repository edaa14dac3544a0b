// Property master tables: search, filters and order of the Admin page's four master tabs.
import type { Addon, Floor, Room, RoomType, StockItemLite } from '../../shared/types';

export type MasterTab = 'types' | 'floors' | 'rooms' | 'addons';
export type MasterRecord = RoomType | Floor | Room | Addon;
export type OrderChoice = 'order' | 'newest' | 'oldest';
export type ColumnSort = { key: string; dir: 'asc' | 'desc' } | null;

export interface MasterFilters {
  search: string;
  floor: string; // '' = all
  type: string; // type id, '' = all
  status: string; // '' = any
  category: string; // '' = all
}

export const emptyFilters: MasterFilters = { search: '', floor: '', type: '', status: '', category: '' };

export interface MasterContext {
  roomTypes: readonly RoomType[];
}

function typeName(ctx: MasterContext, id: string): string {
  return ctx.roomTypes.find((t) => t.id === id)?.name ?? '';
}

export function matchesMaster(tab: MasterTab, r: MasterRecord, f: MasterFilters, ctx: MasterContext): boolean {
  const q = f.search.trim().toLowerCase();
  switch (tab) {
    case 'types':
    case 'floors':
      return !q || ((r as RoomType).name ?? '').toLowerCase().includes(q);
    case 'rooms': {
      const room = r as Room;
      if (f.floor && room.floor !== f.floor) return false;
      if (f.type && room.typeId !== f.type) return false;
      if (f.status && room.status !== f.status) return false;
      return !q || (room.number ?? '').toLowerCase().includes(q) || typeName(ctx, room.typeId).toLowerCase().includes(q);
    }
    case 'addons': {
      const a = r as Addon;
      if (f.category && a.category !== f.category) return false;
      return !q || (a.name ?? '').toLowerCase().includes(q) || (a.category ?? '').toLowerCase().includes(q);
    }
  }
}

/** The value a sortable column compares; on Rooms the type column compares type names. */
export function masterSortValue(tab: MasterTab, r: MasterRecord, key: string, ctx: MasterContext): unknown {
  if (tab === 'rooms' && key === 'typeId') return typeName(ctx, (r as Room).typeId);
  return (r as unknown as Record<string, unknown>)[key];
}

/** Stored values compared as stored: numbers as numbers, text by character codes. */
export function compareStored(a: unknown, b: unknown): number {
  if (typeof a === 'number' && typeof b === 'number') return a - b;
  const sa = a === undefined || a === null ? '' : String(a);
  const sb = b === undefined || b === null ? '' : String(b);
  return sa < sb ? -1 : sa > sb ? 1 : 0;
}

export function orderMasters<T extends MasterRecord>(
  tab: MasterTab,
  rows: readonly T[],
  order: OrderChoice,
  sort: ColumnSort,
  ctx: MasterContext,
): T[] {
  const out = rows.slice();
  if (order === 'newest' || order === 'oldest') {
    const sign = order === 'newest' ? -1 : 1;
    return out.sort((a, b) => sign * compareStored(String(a.id), String(b.id)));
  }
  if (!sort) return out;
  const sign = sort.dir === 'asc' ? 1 : -1;
  const keyed = out.map((row) => ({ row, v: masterSortValue(tab, row, sort.key, ctx) }));
  keyed.sort((x, y) => sign * compareStored(x.v, y.v));
  return keyed.map((k) => k.row);
}

export function filterAndOrder<T extends MasterRecord>(
  tab: MasterTab,
  rows: readonly T[],
  f: MasterFilters,
  order: OrderChoice,
  sort: ColumnSort,
  ctx: MasterContext,
): T[] {
  return orderMasters(
    tab,
    rows.filter((r) => matchesMaster(tab, r, f, ctx)),
    order,
    sort,
    ctx,
  );
}

/** Add-on categories in order of first appearance. */
export function addonCategories(addons: readonly Addon[]): string[] {
  const seen = new Set<string>();
  for (const a of addons) if (a.category !== undefined && a.category !== '') seen.add(a.category);
  return [...seen];
}

export function linkedStockText(a: Addon, stock: readonly StockItemLite[]): string {
  if (!a.inventoryItemId) return '—';
  return stock.find((s) => s.id === a.inventoryItemId)?.name ?? 'Unknown';
}

/** Starting values of the item form. */
export function newRecord(tab: MasterTab, ctx: { roomTypes: readonly RoomType[]; floors: readonly Floor[] }): MasterRecord {
  switch (tab) {
    case 'types':
      return { id: '', name: '', price: 0, features: [] };
    case 'rooms':
      return {
        id: '',
        number: '',
        typeId: ctx.roomTypes[0]?.id ?? '',
        floor: ctx.floors[0]?.name ?? '1st Floor',
        status: 'available',
      };
    case 'addons':
      return { id: '', name: '', category: 'General', price: 0, inventoryItemId: '' };
    case 'floors':
      return { id: '', name: '', description: '' };
  }
}

/**
 * What a room's form must ask again because the stored choice no longer exists (a floor or room
 * type deleted since): the stale value is shown as missing and the form is not committed until a
 * present one is chosen.
 */
export function staleRoomChoices(
  r: Pick<Room, 'floor' | 'typeId'>,
  ctx: { roomTypes: readonly RoomType[]; floors: readonly Floor[] },
): { floor: boolean; typeId: boolean } {
  return {
    floor: ctx.floors.length > 0 && !ctx.floors.some((f) => f.name === r.floor),
    typeId: !ctx.roomTypes.some((t) => t.id === r.typeId),
  };
}

export const STALE_FLOOR_WARNING = 'Choose a floor: the stored one no longer exists';
export const STALE_TYPE_WARNING = 'Choose a room type: the stored one no longer exists';

/** The list after the form was committed: replaced in place when editing, appended when adding. */
export function commitRecord<T extends MasterRecord>(list: readonly T[], draft: T, editing: boolean, now = Date.now()): T[] {
  const clean = { ...draft } as T & { inventoryItemId?: string };
  if ('inventoryItemId' in clean && !clean.inventoryItemId) delete clean.inventoryItemId;
  if (editing) return list.map((r) => (r.id === draft.id ? clean : r));
  return [...list, { ...clean, id: String(now) }];
}

/** Export rows: every stored field of the rows as shown. */
export function masterExportRows(rows: readonly MasterRecord[]): Record<string, unknown>[] {
  return rows.map((r) => ({ ...(r as unknown as Record<string, unknown>) }));
}
