// The room calendar as data: its rows (room types, their rooms by floor, a row of reservations
// not yet given a room), the bars of a room between two days, what a cell says on hover, focus
// and to a screen reader, and what a drag over free cells starts.

import {
  availabilityOn,
  dateOfDay,
  formatDay,
  formatNights,
  staysBetween,
  weekdayOfDay,
  type Availability,
  type Stay,
  type StayKind,
} from '../rules/availability';
import { formatRupee } from '../../books/money';
import type { Booking, Floor, Room } from '../../books/records';
import type { RegistrationStart } from '../reception/reservation';

export type CalendarRow =
  | { kind: 'type'; key: string; typeIndex: number; label: string }
  | { kind: 'floor'; key: string; label: string }
  | { kind: 'room'; key: string; typeIndex: number; room: Room }
  | { kind: 'waiting'; key: string; typeIndex: number }
  | { kind: 'untyped'; key: string };

export const ROW_HEIGHT: Record<CalendarRow['kind'], number> = { type: 30, floor: 22, room: 34, waiting: 28, untyped: 28 };

/** A stay's status in words; on screen and on paper a drawn mark (dot, diamond, ring) goes beside its colour. */
export const STAY_MARKS: Record<StayKind, { label: string }> = {
  'in-house': { label: 'In house' },
  reserved: { label: 'Reserved' },
  departed: { label: 'Checked out' },
};
export const OVERBOOKED_MARK = '!';

const byNumber = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });

/**
 * Rows grouped by room type, and within a type by floor (in the order of the floor list, floors it
 * does not know after); every type ends with its row of unassigned reservations. The floor and
 * room-search filters of the page narrow the rooms; a type with no room left is left out unless
 * reservations wait for it.
 */
export function calendarRows(
  a: Availability,
  rooms: readonly Room[],
  floors: readonly Pick<Floor, 'name'>[],
  filter: { floor: string; search: string } = { floor: 'all', search: '' },
): CalendarRow[] {
  const byId = new Map(rooms.map((r) => [r.id, r] as const));
  const floorOrder = new Map(floors.map((f, i) => [f.name, i] as const));
  const q = filter.search.trim().toLowerCase();
  const rows: CalendarRow[] = [];
  a.types.forEach((type, t) => {
    const shown = type.roomIds
      .map((id) => byId.get(id)!)
      .filter((r) => (filter.floor === 'all' || r.floor === filter.floor) && (!q || String(r.number ?? '').toLowerCase().includes(q)));
    const waits = a.waiting[t].length > 0;
    if (!shown.length && !waits) return;
    rows.push({ kind: 'type', key: `t:${type.id}`, typeIndex: t, label: type.name });
    const groups = new Map<string, Room[]>();
    for (const r of shown) {
      const list = groups.get(r.floor) ?? [];
      list.push(r);
      groups.set(r.floor, list);
    }
    const floorRank = (name: string) => floorOrder.get(name) ?? floors.length;
    for (const name of [...groups.keys()].sort((x, y) => floorRank(x) - floorRank(y))) {
      rows.push({ kind: 'floor', key: `f:${type.id}:${name}`, label: name || 'No floor' });
      for (const room of groups.get(name)!.sort((x, y) => byNumber.compare(String(x.number), String(y.number)))) {
        rows.push({ kind: 'room', key: `r:${room.id}`, typeIndex: t, room });
      }
    }
    rows.push({ kind: 'waiting', key: `w:${type.id}`, typeIndex: t });
  });
  if (a.untyped.length) rows.push({ kind: 'untyped', key: 'u' });
  return rows;
}

export const isSelectable = (r: CalendarRow) => r.kind !== 'floor';

/** The tops of the rows, and the total height, for placing and hit-testing them. */
export function rowTops(rows: readonly CalendarRow[]): { tops: number[]; height: number } {
  const tops: number[] = [];
  let y = 0;
  for (const r of rows) {
    tops.push(y);
    y += ROW_HEIGHT[r.kind];
  }
  return { tops, height: y };
}

/** The row at a height, by halving; -1 outside. */
export function rowAt(tops: readonly number[], height: number, y: number): number {
  if (y < 0 || y >= height) return -1;
  let lo = 0;
  let hi = tops.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (tops[mid] <= y) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

// ------------------------------------------------------------------------------------------ bars

export interface Bar {
  stay: Stay;
  /** First night drawn. */
  from: number;
  /** Day after the last night drawn. */
  to: number;
  /** Two bookings holding the room on one night: the later one is drawn on a second lane. */
  clash: boolean;
  lane: 0 | 1;
}

/** Bars of a room over [from, to), in arrival order. */
export function roomBars(a: Availability, roomId: string, from: number, to: number): Bar[] {
  const stays = staysBetween(a.byRoom.get(roomId), from, to);
  const bars: Bar[] = [];
  let laneEnd = -Infinity;
  for (const s of stays) {
    const clash = s.start < laneEnd;
    const bar: Bar = { stay: s, from: Math.max(s.start, from), to: Math.min(s.end, to), clash, lane: clash ? 1 : 0 };
    if (clash) {
      const prev = bars.find((b) => b.lane === 0 && b.stay.end > s.start);
      if (prev) prev.clash = true;
    } else laneEnd = s.end;
    bars.push(bar);
  }
  return bars;
}

/** Reservations without a room type or room, per day over [from, to). */
export function untypedCounts(a: Availability, from: number, to: number): number[] {
  const counts = new Array<number>(Math.max(0, to - from)).fill(0);
  for (const s of staysBetween(a.untyped, from, to)) {
    for (let d = Math.max(s.start, from); d < Math.min(s.end, to); d++) counts[d - from]++;
  }
  return counts;
}

/** Reservations of a type still waiting for rooms on a day. */
export function waitingOn(a: Availability, typeIndex: number, day: number): Stay[] {
  return staysBetween(a.waiting[typeIndex], day, day + 1);
}

/** True when some type is short of rooms that day. */
export function overbookedDay(a: Availability, day: number): boolean {
  for (let t = 0; t < a.types.length; t++) if (availabilityOn(a, t, day).free < 0) return true;
  return false;
}

// ------------------------------------------------------------------------------------------ texts

export interface CellContext {
  guestName(b: Booking): string;
  roomNumber(id: string): string;
}

const WEEKDAY_NAMES = ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday'];
export const dayLabel = (day: number) => `${WEEKDAY_NAMES[weekdayOfDay(day)]} ${formatDay(day)}`;

const plural = (n: number, one: string, many = `${one}s`) => `${n} ${n === 1 ? one : many}`;

/** What a stay's bar tells: its guest, booking, status, dates, rooms and party. */
export function stayDetails(a: Availability, s: Stay, ctx: CellContext): { title: string; lines: string[] } {
  const b = s.booking;
  const nights = s.expectedEnd - s.start;
  const lines = [`${STAY_MARKS[s.kind].label} · ${b.id}`, `${formatDay(s.start)} → ${formatDay(s.expectedEnd)} · ${plural(nights, 'night')}`];
  if (s.kind === 'in-house' && s.end > s.expectedEnd) lines.push(`Staying past the expected check-out: holds the room until checked out`);
  const rooms = s.roomIds.map(ctx.roomNumber).filter(Boolean);
  if (rooms.length) lines.push(`${s.kind === 'reserved' ? 'Pre-assigned' : 'Rooms'}: ${rooms.join(', ')}`);
  if (s.kind === 'reserved' && s.typeId) {
    const type = a.types.find((t) => t.id === s.typeId)?.name ?? 'a room type no longer on file';
    lines.push(`Asks for ${plural(rooms.length + s.unassigned, `${type} room`)}${s.unassigned ? `, ${s.unassigned} not yet assigned` : ''}`);
  }
  const m = b.members ?? { males: 0, females: 0, children: 0 };
  const guests = (Number(m.males) || 0) + (Number(m.females) || 0) + (Number(m.children) || 0);
  lines.push(`${plural(guests, 'guest')}${Number(b.advancePayment) > 0 ? ` · advance ${formatRupee(Number(b.advancePayment))}` : ''}`);
  return { title: ctx.guestName(b), lines };
}

/** A room type's day: rooms, in house, reserved (assigned + unassigned), free or short. */
export function typeDayDetails(a: Availability, typeIndex: number, day: number): { title: string; lines: string[] } {
  const v = availabilityOn(a, typeIndex, day);
  return {
    title: `${v.typeName} · ${dayLabel(day)}`,
    lines: [
      `${plural(v.rooms, 'room')}, ${v.inHouse} in house, ${v.reserved} reserved (${v.assigned} assigned + ${v.unassigned} unassigned)`,
      v.free < 0 ? `Overbooked: ${plural(-v.free, 'room')} short` : `${v.free} free`,
    ],
  };
}

export function waitingDetails(a: Availability, typeIndex: number, day: number, ctx: CellContext): { title: string; lines: string[] } | null {
  const list = waitingOn(a, typeIndex, day);
  if (!list.length) return null;
  const n = list.reduce((sum, s) => sum + s.unassigned, 0);
  return {
    title: `${a.types[typeIndex].name} · ${dayLabel(day)}`,
    lines: [`${plural(n, 'room')} reserved, not yet assigned`, ...list.map((s) => `${ctx.guestName(s.booking)} — ${plural(s.unassigned, 'room')}, ${formatNights(s.start, s.end)}`)],
  };
}

/** One sentence for a screen reader about the cell under the keyboard cursor. */
export function cellSentence(a: Availability, row: CalendarRow, day: number, ctx: CellContext): string {
  const when = dayLabel(day);
  switch (row.kind) {
    case 'type': {
      const d = typeDayDetails(a, row.typeIndex, day);
      return `${d.title}: ${d.lines.join('. ')}.`;
    }
    case 'floor':
      return row.label;
    case 'room': {
      const here = staysBetween(a.byRoom.get(row.room.id), day, day + 1);
      if (!here.length) return `Room ${row.room.number}, ${when}: free. Enter starts a registration; Shift and the arrow keys choose more nights.`;
      return `Room ${row.room.number}, ${when}: ${here
        .map((s) => `${ctx.guestName(s.booking)}, ${STAY_MARKS[s.kind].label}, ${formatNights(s.start, s.expectedEnd)}`)
        .join('; ')}. Enter opens the booking.`;
    }
    case 'waiting': {
      const d = waitingDetails(a, row.typeIndex, day, ctx);
      return d ? `Unassigned ${d.title}: ${d.lines.join('. ')}. Enter lists them.` : `Unassigned ${a.types[row.typeIndex].name}, ${when}: none.`;
    }
    case 'untyped': {
      const n = untypedCounts(a, day, day + 1)[0];
      return `Reservations without a room type, ${when}: ${n}.`;
    }
  }
}

// ------------------------------------------------------------------------------------------ registration

/** The furthest day from `anchor` towards `target` such that the room is free on every night between. */
export function freeRun(a: Availability, roomId: string, anchor: number, target: number): number {
  const step = target >= anchor ? 1 : -1;
  let reached = anchor;
  for (let d = anchor + step; step > 0 ? d <= target : d >= target; d += step) {
    if (staysBetween(a.byRoom.get(roomId), d, d + 1).length) break;
    reached = d;
  }
  return reached;
}

/**
 * What a drag over a room's free nights [from, to] (inclusive) starts: a stay from today checks
 * in at once (Direct), a later one is a reservation with the room pre-assigned (Advance).
 */
export function registrationFor(room: Pick<Room, 'id' | 'number' | 'typeId' | 'status'>, from: number, to: number, today: number): { start: RegistrationStart } | { warning: string } {
  if (from < today) return { warning: 'A stay cannot start before today' };
  const dates = { arrivalDate: dateOfDay(from), checkoutDate: dateOfDay(to + 1) };
  if (from === today) {
    if (room.status !== 'available') return { warning: `Room ${room.number} is not available today (${room.status})` };
    return { start: { mode: 'direct', ...dates, roomIds: [room.id] } };
  }
  return { start: { mode: 'advance', ...dates, reservation: { roomTypeId: room.typeId, roomCount: 1, preassigned: [room.id] } } };
}
