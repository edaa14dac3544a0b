// Availability of rooms per date and room type, the stays the room calendar draws, and the
// overbooking check that a registration, an edit or an extension runs before it is saved.
//
// Dates are local calendar days, counted as day numbers (days since 1 January 1970 of the local
// date), so a day is an integer and a range of nights is a half-open interval. A stay holds its
// rooms for the nights from its arrival day up to, not including, its departure day: a guest
// leaving on the 24th and another arriving on the 24th never compete for the room.

import { formatDate, MONTHS_SHORT } from '../../shared/format';
import type { Booking, Room, RoomType } from '../../books/records';

const DAY_MS = 86_400_000;

/**
 * Nights a single stay may hold. A record with a wild date (a stay checked in years ago and never
 * checked out, a typo in the year) would otherwise spread over the whole span; it still shows,
 * clipped to its last nights.
 */
export const MAX_NIGHTS = 1000;
/** Days either side of today that the counts cover; stays further away are clipped. */
const SPAN_LIMIT = 20 * 366;

// ------------------------------------------------------------------------------------------ days

/** "YYYY-MM-DD" as a day number; NaN when it does not read as a date. */
export function dayOfDate(date: string): number {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date ?? '');
  if (!m) return NaN;
  return Date.UTC(+m[1], +m[2] - 1, +m[3]) / DAY_MS;
}

/** Days since 1970-01-01 of a proleptic Gregorian date (month 1–12), in integer arithmetic. */
function daysFromCivil(y: number, m: number, d: number): number {
  y -= m <= 2 ? 1 : 0;
  const era = Math.floor(y / 400);
  const yoe = y - era * 400;
  const doy = Math.floor((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5) + d - 1;
  return era * 146097 + yoe * 365 + Math.floor(yoe / 4) - Math.floor(yoe / 100) + doy - 719468;
}

// The zone's offset from UTC per hour of UTC time: it changes at most a few times a year, and
// asking the engine for it is what makes a Date slow.
const offsetByHour = new Map<number, number>();
const digit = (s: string, i: number) => {
  const c = s.charCodeAt(i) - 48;
  return c >= 0 && c <= 9 ? c : NaN;
};

/**
 * The local calendar day of an instant; NaN for an unreadable one. The stored form
 * ("2026-12-24T08:30:00.000Z") is read by hand: the calendar reads every booking's two instants
 * when it opens, and a Date for each costs several times as much.
 */
export function dayOfInstant(value: string | number | Date | undefined): number {
  if (typeof value === 'string' && value.length === 24 && value.charCodeAt(10) === 84 && value.charCodeAt(23) === 90) {
    const y = digit(value, 0) * 1000 + digit(value, 1) * 100 + digit(value, 2) * 10 + digit(value, 3);
    const mo = digit(value, 5) * 10 + digit(value, 6);
    const d = digit(value, 8) * 10 + digit(value, 9);
    const h = digit(value, 11) * 10 + digit(value, 12);
    const mi = digit(value, 14) * 10 + digit(value, 15);
    if (mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && h <= 23 && mi <= 59) {
      const ms = daysFromCivil(y, mo, d) * DAY_MS + h * 3_600_000 + mi * 60_000;
      const hour = Math.floor(ms / 3_600_000);
      let offset = offsetByHour.get(hour);
      if (offset === undefined) {
        offset = new Date(ms).getTimezoneOffset() * 60_000;
        offsetByHour.set(hour, offset);
      }
      return Math.floor((ms - offset) / DAY_MS);
    }
  }
  if (value == null || value === '') return NaN;
  const d = value instanceof Date ? value : new Date(value);
  if (Number.isNaN(d.getTime())) return NaN;
  return Date.UTC(d.getFullYear(), d.getMonth(), d.getDate()) / DAY_MS;
}

const pad = (n: number) => String(n).padStart(2, '0');

/** A day number as "YYYY-MM-DD". */
export function dateOfDay(day: number): string {
  const d = new Date(day * DAY_MS);
  return `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())}`;
}

/** 0 for Sunday … 6 for Saturday. */
export function weekdayOfDay(day: number): number {
  return new Date(day * DAY_MS).getUTCDay();
}

const WEEKDAYS = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];

/** "24 Dec 2026", the list date of the house. */
export function formatDay(day: number): string {
  return formatDate(dateOfDay(day));
}

/** The parts a calendar heading shows: "Thu", "24", "Dec". */
export function dayParts(day: number): { weekday: string; date: string; month: string; year: number; first: boolean } {
  const d = new Date(day * DAY_MS);
  return { weekday: WEEKDAYS[d.getUTCDay()], date: pad(d.getUTCDate()), month: MONTHS_SHORT[d.getUTCMonth()], year: d.getUTCFullYear(), first: d.getUTCDate() === 1 };
}

/** "24 Dec 2026", or "24 Dec 2026 – 26 Dec 2026" for a run of nights [from, to). */
export function formatNights(from: number, to: number): string {
  return to - from <= 1 ? formatDay(from) : `${formatDay(from)} – ${formatDay(to - 1)}`;
}

// ------------------------------------------------------------------------------------------ stays

/** The reservation fields a booking may carry; absent on older records and on stays. */
export type ReservationFields = Pick<Booking, 'roomTypeId' | 'roomCount' | 'preassignedRoomIds'>;

export type StayKind = 'in-house' | 'reserved' | 'departed';

/** A booking as the calendar and the counts see it. */
export interface Stay {
  id: string;
  booking: Booking;
  kind: StayKind;
  /** First night (arrival day). */
  start: number;
  /** Day after the last night (departure day). */
  end: number;
  /** The departure the booking expects; `end` is later when an in-house guest has stayed past it. */
  expectedEnd: number;
  /** Rooms held: the rooms of an in-house or departed stay, the pre-assigned rooms of a reservation. */
  roomIds: string[];
  /** Room type of a reservation's rooms that are not assigned yet. */
  typeId?: string;
  /** How many rooms of `typeId` the reservation still needs beyond its pre-assigned ones. */
  unassigned: number;
}

const whole = (v: unknown) => Math.max(0, Math.trunc(Number(v) || 0));

/** Rooms a reservation asks for: its count, never fewer than it has pre-assigned. */
export function roomsWanted(b: ReservationFields): number {
  const assigned = Array.isArray(b.preassignedRoomIds) ? b.preassignedRoomIds.length : 0;
  const asked = b.roomCount == null ? (b.roomTypeId ? 1 : 0) : whole(b.roomCount);
  return Math.max(assigned, asked);
}

/**
 * How a booking holds rooms on which nights, seen from `today`; null when it holds nothing that
 * can be placed (unknown status, unreadable dates). A checked-in guest holds the room at least
 * until tomorrow, whatever departure was expected: the room is not free tonight until checked out.
 */
export function stayOf(b: Booking, today: number): Stay | null {
  const start0 = dayOfInstant(b.checkInDate);
  const expected = dayOfInstant(b.checkOutDate);
  if (!Number.isFinite(start0) || !Number.isFinite(expected)) return null;
  let kind: StayKind;
  let roomIds: string[];
  let end = Math.max(expected, start0 + 1);
  let typeId: string | undefined;
  let unassigned = 0;
  switch (b.status) {
    case 'checked-in':
      kind = 'in-house';
      roomIds = Array.isArray(b.roomIds) ? b.roomIds.slice() : [];
      end = Math.max(end, today + 1);
      break;
    case 'checked-out':
      kind = 'departed';
      roomIds = Array.isArray(b.roomIds) ? b.roomIds.slice() : [];
      break;
    case 'advance':
      kind = 'reserved';
      roomIds = Array.isArray(b.preassignedRoomIds) ? [...new Set(b.preassignedRoomIds)] : [];
      if (b.roomTypeId) {
        typeId = b.roomTypeId;
        unassigned = roomsWanted(b) - roomIds.length;
      }
      break;
    default:
      return null;
  }
  const start = Math.max(start0, end - MAX_NIGHTS);
  return { id: b.id, booking: b, kind, start, end, expectedEnd: Math.max(expected, start0 + 1), roomIds, typeId, unassigned };
}

// ------------------------------------------------------------------------------------------ counts

/** A room type as the counts see it; rooms whose type no longer exists share one line. */
export interface TypeLine {
  id: string;
  name: string;
  /** Rooms of this type, in the order of the room list. */
  roomIds: string[];
}

/** Name of the line for rooms whose room type is missing. */
export const NO_TYPE_NAME = 'No room type';

export interface Availability {
  today: number;
  /** The counts leave out stays that ended before this day (the whole history when -Infinity). */
  since: number;
  types: TypeLine[];
  /** room id → index into `types`. */
  typeOfRoom: Map<string, number>;
  /** First day the counts cover. */
  from: number;
  /** Day after the last day the counts cover. */
  to: number;
  /** Per type index, per day from `from`: rooms held by guests in house (or, for past days, who were). */
  inHouse: Int32Array[];
  /** Per type index, per day: pre-assigned rooms of reservations. */
  assigned: Int32Array[];
  /** Per type index, per day: rooms reservations asked for that are not assigned yet. */
  unassigned: Int32Array[];
  stays: Stay[];
  stayById: Map<string, Stay>;
  /** Stays per room, sorted by arrival, with the longest stay's length for range look-ups. */
  byRoom: Map<string, { stays: Stay[]; longest: number }>;
  /** Reservations with unassigned rooms, per type index, sorted by arrival. */
  waiting: Stay[][];
  /** Reservations that hold neither a room type nor a room (older records), sorted by arrival. */
  untyped: Stay[];
}

export interface AvailabilityInput {
  bookings: readonly Booking[];
  rooms: readonly Pick<Room, 'id' | 'typeId'>[];
  roomTypes: readonly Pick<RoomType, 'id' | 'name'>[];
  today: number;
  /**
   * Leave out stays checked out before this day. Years of history are most of the bookings and none
   * of what today's availability depends on; the calendar reads them only when it is taken there.
   */
  since?: number;
}

/** Builds the counts once per change of the bookings or rooms; every look-up after is cheap. */
export function buildAvailability(input: AvailabilityInput): Availability {
  const reader = stayReader(input);
  reader.read(input.bookings.length);
  return countStays(input, reader.stays);
}

/**
 * Reads the bookings into stays a slice at a time: with years of history the reading is most of
 * the work (most bookings are checked out long ago and only looked at to be skipped), and it can be
 * done before anyone asks.
 */
function stayReader({ bookings, today, since = -Infinity }: AvailabilityInput) {
  const stays: Stay[] = [];
  let next = 0;
  // Stored instants compare as text: a departure before local midnight of `since` is skipped unread.
  const sinceIso = Number.isFinite(since) ? new Date(Date.parse(`${dateOfDay(since)}T00:00:00`)).toISOString() : '';
  return {
    stays,
    done: () => next >= bookings.length,
    /** Reads up to `count` more bookings. */
    read(count: number) {
      const end = Math.min(bookings.length, next + count);
      for (let i = next; i < end; i++) {
        const b = bookings[i];
        if (sinceIso && b.status === 'checked-out') {
          const out = b.checkOutDate;
          if (typeof out === 'string' && out.length === 24 && out.charCodeAt(23) === 90 && out < sinceIso) continue;
        }
        const s = stayOf(b, today);
        if (s) stays.push(s);
      }
      next = end;
    },
  };
}

/** The counts over stays read from the bookings. */
function countStays({ rooms, roomTypes, today, since = -Infinity }: AvailabilityInput, stays: Stay[]): Availability {
  const types: TypeLine[] = roomTypes.map((t) => ({ id: t.id, name: t.name, roomIds: [] }));
  const typeIndex = new Map(types.map((t, i) => [t.id, i] as const));
  const typeOfRoom = new Map<string, number>();
  let noType = -1;
  for (const r of rooms) {
    let i = typeIndex.get(r.typeId);
    if (i === undefined) {
      if (noType < 0) {
        noType = types.length;
        types.push({ id: '', name: NO_TYPE_NAME, roomIds: [] });
      }
      i = noType;
    }
    types[i].roomIds.push(r.id);
    typeOfRoom.set(r.id, i);
  }

  const stayById = new Map<string, Stay>();
  let from = today;
  let to = today + 1;
  for (const s of stays) {
    stayById.set(s.id, s);
    if (s.start < from) from = s.start;
    if (s.end > to) to = s.end;
  }
  from = Math.max(from, today - SPAN_LIMIT, since);
  to = Math.min(to, today + SPAN_LIMIT);
  const len = to - from;
  const inHouse = types.map(() => new Int32Array(len));
  const assigned = types.map(() => new Int32Array(len));
  const unassigned = types.map(() => new Int32Array(len));
  const add = (arr: Int32Array, a: number, b: number, n: number) => {
    const lo = Math.max(a, from) - from;
    const hi = Math.min(b, to) - from;
    for (let d = lo; d < hi; d++) arr[d] += n;
  };

  const byRoom = new Map<string, { stays: Stay[]; longest: number }>();
  const waiting: Stay[][] = types.map(() => []);
  const untyped: Stay[] = [];
  for (const s of stays) {
    const counts = s.kind === 'reserved' ? assigned : inHouse;
    for (const id of s.roomIds) {
      const t = typeOfRoom.get(id);
      if (t === undefined) continue;
      add(counts[t], s.start, s.end, 1);
      let list = byRoom.get(id);
      if (!list) byRoom.set(id, (list = { stays: [], longest: 0 }));
      list.stays.push(s);
      list.longest = Math.max(list.longest, s.end - s.start);
    }
    if (s.kind !== 'reserved') continue;
    const t = s.typeId ? typeIndex.get(s.typeId) : undefined;
    if (t !== undefined && s.unassigned > 0) {
      add(unassigned[t], s.start, s.end, s.unassigned);
      waiting[t].push(s);
    } else if (!s.roomIds.some((id) => typeOfRoom.has(id)) && (t === undefined || s.unassigned <= 0)) {
      untyped.push(s);
    }
  }
  const byStart = (a: Stay, b: Stay) => a.start - b.start || a.end - b.end;
  for (const list of byRoom.values()) list.stays.sort(byStart);
  for (const list of waiting) list.sort(byStart);
  untyped.sort(byStart);
  return { today, since, types, typeOfRoom, from, to, inHouse, assigned, unassigned, stays, stayById, byRoom, waiting, untyped };
}

/** Days of history the first build reads; older stays are read when the calendar is taken there. */
export const RECENT_DAYS = 92;

/** Bookings read between two looks at the clock while preparing. */
const PREPARE_SLICE = 2048;

export interface AvailabilitySource {
  /** Counts from `RECENT_DAYS` ago on: enough for today's and every later day's availability. */
  recent(): Availability;
  /** Counts over the whole history. */
  full(): Availability;
  hasFull(): boolean;
  /**
   * Builds `recent` ahead of its first use, a slice of the bookings at a time for as long as
   * `more()` says there is time; true once it is built. What is left is read on first use.
   */
  prepare(more: () => boolean): boolean;
}

/** Builds on first use (or while preparing) and keeps each build; the full one then answers for the recent one too. */
export function availabilitySource(input: Omit<AvailabilityInput, 'since'>): AvailabilitySource {
  const recentInput = { ...input, since: input.today - RECENT_DAYS };
  let reader: ReturnType<typeof stayReader> | null = null;
  let recent: Availability | null = null;
  let full: Availability | null = null;
  const buildRecent = (more: () => boolean) => {
    reader ??= stayReader(recentInput);
    while (!reader.done()) {
      reader.read(PREPARE_SLICE);
      if (!reader.done() && !more()) return null;
    }
    recent = countStays(recentInput, reader.stays);
    reader = null;
    return recent;
  };
  return {
    recent: () => full ?? recent ?? buildRecent(() => true)!,
    full: () => (full ??= buildAvailability(input)),
    hasFull: () => full !== null,
    prepare: (more) => full !== null || recent !== null || buildRecent(more) !== null,
  };
}

export interface DayAvailability {
  day: number;
  typeId: string;
  typeName: string;
  rooms: number;
  inHouse: number;
  assigned: number;
  unassigned: number;
  /** Assigned plus unassigned. */
  reserved: number;
  /** Rooms minus in house minus reserved; below 0 when the type is overbooked that day. */
  free: number;
}

const countOn = (arr: Int32Array, a: Availability, day: number) => (day >= a.from && day < a.to ? arr[day - a.from] : 0);

export function availabilityOn(a: Availability, typeIndex: number, day: number): DayAvailability {
  const t = a.types[typeIndex];
  const inHouse = countOn(a.inHouse[typeIndex], a, day);
  const assigned = countOn(a.assigned[typeIndex], a, day);
  const unassigned = countOn(a.unassigned[typeIndex], a, day);
  const reserved = assigned + unassigned;
  return { day, typeId: t.id, typeName: t.name, rooms: t.roomIds.length, inHouse, assigned, unassigned, reserved, free: t.roomIds.length - inHouse - reserved };
}

/** Stays of a list sorted by arrival that hold a night in [from, to). */
export function staysBetween(list: { stays: Stay[]; longest: number } | Stay[] | undefined, from: number, to: number): Stay[] {
  if (!list) return [];
  const stays = Array.isArray(list) ? list : list.stays;
  const longest = Array.isArray(list) ? Infinity : list.longest;
  // First stay arriving on or after `to`: everything from there on starts too late.
  let lo = 0;
  let hi = stays.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (stays[mid].start < to) lo = mid + 1;
    else hi = mid;
  }
  const out: Stay[] = [];
  for (let i = lo - 1; i >= 0; i--) {
    const s = stays[i];
    if (s.start + longest <= from) break;
    if (s.end > from) out.push(s);
  }
  return out.reverse();
}

/** The stays holding a room on a day (more than one is a clash). */
export function staysInRoom(a: Availability, roomId: string, day: number): Stay[] {
  return staysBetween(a.byRoom.get(roomId), day, day + 1);
}

// ------------------------------------------------------------------------------------------ the check

export interface Shortfall {
  /** First night of a run of nights with the same shortage. */
  from: number;
  /** Day after the last night of the run. */
  to: number;
  typeId: string;
  typeName: string;
  rooms: number;
  /** Rooms needed on those nights with the change. */
  needed: number;
  short: number;
}

export interface RoomClash {
  roomId: string;
  from: number;
  to: number;
  /** The other booking holding the room on those nights. */
  bookingId: string;
}

export interface OverbookingReport {
  shortfalls: Shortfall[];
  clashes: RoomClash[];
}

function demandOn(s: Stay | null | undefined, typeIndex: number, day: number, typeOfRoom: Map<string, number>, typeId: string): number {
  if (!s || day < s.start || day >= s.end) return 0;
  let n = 0;
  for (const id of s.roomIds) if (typeOfRoom.get(id) === typeIndex) n++;
  if (s.typeId === typeId && s.kind === 'reserved') n += s.unassigned;
  return n;
}

/**
 * What saving `candidate` would overbook: the nights on which it needs more rooms of a type than it
 * held before (`previous`, the stored booking, when editing) and the type then has fewer rooms than
 * are needed; and the rooms it takes on nights another booking already holds them. A change that
 * adds nothing (a new phone number, a shorter stay) is never warned about, even in a full house.
 */
export function overbookingCheck(a: Availability, candidate: Stay, previous?: Stay | null): OverbookingReport {
  const shortfalls: Shortfall[] = [];
  const touched = new Set<number>();
  for (const id of candidate.roomIds) {
    const t = a.typeOfRoom.get(id);
    if (t !== undefined) touched.add(t);
  }
  const wanted = candidate.typeId ? a.types.findIndex((t) => t.id === candidate.typeId) : -1;
  if (wanted >= 0 && candidate.unassigned > 0) touched.add(wanted);

  for (const t of [...touched].sort((x, y) => x - y)) {
    const line = a.types[t];
    let run: Shortfall | null = null;
    for (let day = candidate.start; day < candidate.end; day++) {
      const after = demandOn(candidate, t, day, a.typeOfRoom, line.id);
      const before = demandOn(previous, t, day, a.typeOfRoom, line.id);
      let short = 0;
      let needed = 0;
      if (after > before) {
        const now = availabilityOn(a, t, day);
        needed = now.inHouse + now.reserved - before + after;
        short = needed - now.rooms;
      }
      if (short > 0 && run && run.to === day && run.short === short && run.needed === needed) {
        run.to = day + 1;
      } else if (short > 0) {
        run = { from: day, to: day + 1, typeId: line.id, typeName: line.name, rooms: line.roomIds.length, needed, short };
        shortfalls.push(run);
      }
    }
  }

  const clashes: RoomClash[] = [];
  for (const roomId of candidate.roomIds) {
    if (!a.typeOfRoom.has(roomId)) continue;
    for (const other of staysBetween(a.byRoom.get(roomId), candidate.start, candidate.end)) {
      if (other.id === candidate.id) continue;
      let from = Math.max(other.start, candidate.start);
      let to = Math.min(other.end, candidate.end);
      // Only the nights the change newly takes: a clash the booking already had is not news.
      if (previous && previous.roomIds.includes(roomId)) {
        if (from >= previous.start && to <= previous.end) continue;
        if (from < previous.start && to > previous.start) to = Math.min(to, previous.start);
        else if (from < previous.end && to > previous.end) from = Math.max(from, previous.end);
      }
      if (from < to) clashes.push({ roomId, from, to, bookingId: other.id });
    }
  }
  return { shortfalls, clashes };
}

/**
 * The fewest rooms of a type free on any night of [from, to), leaving out what `own` holds (the
 * stored booking being edited); null for an empty range.
 */
export function fewestFree(a: Availability, typeIndex: number, from: number, to: number, own?: Stay | null): number | null {
  let fewest: number | null = null;
  const typeId = a.types[typeIndex]?.id;
  if (typeId === undefined) return null;
  for (let day = from; day < to; day++) {
    const free = availabilityOn(a, typeIndex, day).free + demandOn(own, typeIndex, day, a.typeOfRoom, typeId);
    if (fewest === null || free < fewest) fewest = free;
  }
  return fewest;
}

export const isOverbooked = (r: OverbookingReport) => r.shortfalls.length > 0 || r.clashes.length > 0;

/** The report as lines for the warning and the audit trail. */
export function describeOverbooking(r: OverbookingReport, roomNumber: (id: string) => string): string[] {
  const lines = r.shortfalls.map(
    (s) => `${s.typeName}: ${s.short} ${s.short === 1 ? 'room' : 'rooms'} short on ${formatNights(s.from, s.to)} (${s.needed} needed, ${s.rooms} in the hotel)`,
  );
  for (const c of r.clashes) lines.push(`Room ${roomNumber(c.roomId)} is already held by ${c.bookingId} on ${formatNights(c.from, c.to)}`);
  return lines;
}

// ------------------------------------------------------------------------------------------ table

export const AVAILABILITY_FIELDS = [
  'Date', 'Room Type', 'Rooms', 'In House', 'Reserved (Assigned)', 'Reserved (Unassigned)', 'Reserved', 'Free', 'Overbooked By',
] as const;

/** One row per day and room type over [from, to), for the table export. */
export function availabilityRows(a: Availability, from: number, to: number): Record<(typeof AVAILABILITY_FIELDS)[number], string | number>[] {
  const rows: Record<(typeof AVAILABILITY_FIELDS)[number], string | number>[] = [];
  for (let day = from; day < to; day++) {
    for (let t = 0; t < a.types.length; t++) {
      const v = availabilityOn(a, t, day);
      rows.push({
        Date: formatDay(day),
        'Room Type': v.typeName,
        Rooms: v.rooms,
        'In House': v.inHouse,
        'Reserved (Assigned)': v.assigned,
        'Reserved (Unassigned)': v.unassigned,
        Reserved: v.reserved,
        Free: Math.max(0, v.free),
        'Overbooked By': Math.max(0, -v.free),
      });
    }
  }
  return rows;
}
