// The hotel's figures for one business day (the night audit) and their trends over days and
// months. Money figures are movements of the system ledgers over the day's postings, by the same
// balance rule every statement applies, so a day's room revenue added up over a year is the Room
// Revenue of that year's profit and loss. A business day is the local calendar day, as the Day
// Book's date range counts it; rooms sold count the nights guests held rooms.

import {
  DISCOUNT_ALLOWED,
  FNB_REVENUE,
  RESTAURANT_AR,
  RESTAURANT_TAX,
  ROOM_REVENUE,
  SUNDRY_DEBTORS,
  counterLedger,
  ledgerBalances,
  type Ledger,
  type LedgerGroup,
  type Transaction,
} from './ledgers';
import { systemLedgers } from '../store/defaults';
import { collectGuestCredit } from './guestCredit';
import { roundRupees } from './money';
import type { Booking, Room } from './records';
import { addDays, localDateOf, localInstant } from './stay';

// ---------------------------------------------------------------------------------------------
// Postings by time

/** A posting with its instant parsed (milliseconds; NaN when unreadable). */
export interface TimedPosting {
  tx: Transaction;
  time: number;
}

/**
 * Postings newest first with their instants parsed: the Day Book's index has this shape, so the
 * Finance page hands over the index it already keeps and no date is parsed twice.
 */
export type PostingTimeline = readonly TimedPosting[];

/** A timeline built from plain postings (for callers without the Day Book's index). */
export function timelineOf(transactions: readonly Transaction[]): TimedPosting[] {
  return transactions.map((tx) => ({ tx, time: Date.parse(tx.date) })).sort((a, b) => (b.time || 0) - (a.time || 0));
}

/** First position whose instant lies before `limit` (unreadable instants count as earliest). */
function firstBefore(timeline: PostingTimeline, limit: number): number {
  let lo = 0;
  let hi = timeline.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (timeline[mid].time >= limit) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/** The postings from `from` (inclusive) to `to` (exclusive), newest first. */
export function postingsBetween(timeline: PostingTimeline, from: number, to: number): PostingTimeline {
  return timeline.slice(firstBefore(timeline, to), firstBefore(timeline, from));
}

/** Local midnight at the start of a business day ("YYYY-MM-DD"). */
export function dayStart(day: string): number {
  return localInstant(day, '00:00', '00:00').getTime();
}

/** Every business day from `from` to `to`, both included. */
export function daysBetween(from: string, to: string): string[] {
  const out: string[] = [];
  for (let d = from; d <= to && out.length < 4000; d = addDays(d, 1)) out.push(d);
  return out;
}

/** Local business day of a stored instant; empty text when it does not parse. */
export function dayOfInstant(iso: string | undefined): string {
  const d = new Date(iso ?? '');
  return Number.isNaN(d.getTime()) ? '' : localDateOf(d);
}

// ---------------------------------------------------------------------------------------------
// Money of a day

export interface Books {
  ledgers: readonly Ledger[];
  groups: readonly LedgerGroup[];
}

const MONEY_LEDGERS = [ROOM_REVENUE, FNB_REVENUE, DISCOUNT_ALLOWED] as const;

/** The system ledgers a day's money is read from; a deleted one counts with its factory group. */
function moneyLedgers(books: Books): Ledger[] {
  const factory = systemLedgers();
  return MONEY_LEDGERS.map((id) => books.ledgers.find((l) => l.id === id) ?? factory.find((l) => l.id === id)!);
}

/** Movement of each ledger over the postings: its balance less the opening balance it always carries. */
function movements(postings: readonly Transaction[], ledgers: readonly Ledger[], books: Books): Map<string, number> {
  const balances = ledgerBalances(ledgers, postings, books.groups);
  const out = new Map<string, number>();
  for (const l of ledgers) {
    const b = balances.get(l.id)!;
    out.set(l.id, b.netBal - b.opening);
  }
  return out;
}

export interface DayMoney {
  roomRevenue: number;
  restaurantRevenue: number;
  discounts: { room: number; restaurant: number; total: number };
}

function dayMoney(postings: readonly Transaction[], books: Books, ledgers = moneyLedgers(books)): DayMoney {
  const all = movements(postings, ledgers, books);
  const restaurantDiscounts = postings.filter((t) => t.ledgerId === DISCOUNT_ALLOWED && t.metadata?.type === 'restaurant_discount');
  const restaurant = movements(restaurantDiscounts, ledgers, books).get(DISCOUNT_ALLOWED) ?? 0;
  const total = all.get(DISCOUNT_ALLOWED) ?? 0;
  return {
    roomRevenue: all.get(ROOM_REVENUE) ?? 0,
    restaurantRevenue: all.get(FNB_REVENUE) ?? 0,
    discounts: { room: total - restaurant, restaurant, total },
  };
}

/** Ledgers whose postings are money between the hotel and its guests. */
const GUEST_LEDGERS = new Set<string>([ROOM_REVENUE, FNB_REVENUE, DISCOUNT_ALLOWED, RESTAURANT_AR, RESTAURANT_TAX, SUNDRY_DEBTORS]);

export const COLLECTION_MODES = ['Cash', 'Online', 'Bank', 'Credit'] as const;
export type CollectionMode = (typeof COLLECTION_MODES)[number];

/** The column a payment mode is collected under; none for Journal and unknown modes. */
function collectionMode(paymentMode: string | undefined): CollectionMode | null {
  switch (paymentMode) {
    case 'Cash':
    case 'Petty Cash':
      return 'Cash';
    case 'Online':
    case 'Bank':
    case 'Credit':
      return paymentMode;
    default:
      return null;
  }
}

/**
 * Money taken from guests by payment mode: for each guest posting, what it does to the ledger its
 * mode implies (a receipt credited to Room Revenue in Cash debits Cash in Hand, a discount or a
 * refund in that mode credits it back). Pay Later check-outs show under Credit. Expenses and
 * purchases paid out of the same cash are not collections and are left out.
 */
export function collections(postings: readonly Transaction[]): Record<CollectionMode, number> {
  const out: Record<CollectionMode, number> = { Cash: 0, Online: 0, Bank: 0, Credit: 0 };
  for (const t of postings) {
    const mode = collectionMode(t.paymentMode);
    if (!mode) continue;
    const own = String(t.ledgerId ?? '');
    if (!GUEST_LEDGERS.has(own) && t.metadata?.type !== 'restaurant_refund') continue;
    const amount = Number(t.amount) || 0;
    // A posting to the counter ledger itself moves it directly; any other moves it on the opposite side.
    const debitsCounter = own === counterLedger(t.paymentMode) ? !!t.isDebit : !t.isDebit;
    out[mode] += debitsCounter ? amount : -amount;
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Rooms and stays

/** A housekeeping entry of the audit trail: a room flagged for maintenance, or made available again. */
export interface HousekeepingEntry {
  timestamp: string;
  category?: string;
  action?: string;
  metadata?: Record<string, unknown>;
}

/** Per room, the instants at which it went out of order (true) or back into service (false), oldest first. */
export type RoomHistory = Map<string, { at: number; outOfOrder: boolean }[]>;

export function roomHistory(entries: readonly HousekeepingEntry[]): RoomHistory {
  const out: RoomHistory = new Map();
  for (const e of entries) {
    const m = e.metadata;
    if (e.category !== 'system' || e.action !== 'other' || !m || typeof m.roomId !== 'string' || !('note' in m)) continue;
    const at = Date.parse(e.timestamp);
    if (Number.isNaN(at)) continue;
    let list = out.get(m.roomId);
    if (!list) out.set(m.roomId, (list = []));
    list.push({ at, outOfOrder: typeof m.note === 'string' && m.note.trim() !== '' });
  }
  for (const list of out.values()) list.sort((a, b) => a.at - b.at);
  return out;
}

export interface OutOfOrderRoom {
  roomId: string;
  number: string;
  note: string;
}

/**
 * Rooms out of order at the end of a business day. From today on a room's own status says it; for
 * a past day the housekeeping trail does (the last flag or release before the day ended), and a
 * room with no such entry by then counts as in service.
 */
export function roomsOutOfOrder(rooms: readonly Room[], history: RoomHistory, day: string, today: string): OutOfOrderRoom[] {
  const out: OutOfOrderRoom[] = [];
  const end = dayStart(addDays(day, 1));
  for (const r of rooms) {
    let flagged: boolean;
    if (day >= today) flagged = r.status === 'maintenance';
    else {
      const list = history.get(r.id);
      let last: boolean | undefined;
      if (list) for (const h of list) if (h.at < end) last = h.outOfOrder;
      flagged = last ?? false;
    }
    if (flagged) out.push({ roomId: r.id, number: String(r.number ?? ''), note: day >= today ? String(r.maintenanceNote ?? '') : '' });
  }
  return out;
}

/** A stay as the day's lists show it. */
export interface StayLine {
  bookingId: string;
  customerId: string;
  guestName: string;
  status: string;
  arrivalDay: string;
  departureDay: string;
  rooms: string[];
  guests: number;
  advance: number;
}

interface StayNights {
  booking: Booking;
  arrival: string;
  departure: string;
  /** First day after the last night held. */
  until: string;
}

const arrived = (b: Booking) => b.status === 'checked-in' || b.status === 'checked-out';

/**
 * The nights a stay held its rooms: from the arrival day up to the departure day. A stay leaving
 * on its arrival day holds that one night (it is billed one); a guest still in house holds every
 * night up to today whatever departure was expected.
 */
function stayNights(b: Booking, today: string): StayNights | null {
  const arrival = dayOfInstant(b.checkInDate);
  if (!arrival) return null;
  const departure = dayOfInstant(b.checkOutDate) || arrival;
  let until = departure > arrival ? departure : addDays(arrival, 1);
  if (b.status === 'checked-in' && until <= today) until = addDays(today, 1);
  return { booking: b, arrival, departure, until };
}

const partySize = (b: Booking) =>
  (Number(b.members?.males) || 0) + (Number(b.members?.females) || 0) + (Number(b.members?.children) || 0);

export interface StayIndex {
  /** Stays that arrived (checked in or out), with their nights. */
  stays: StayNights[];
  reservations: Booking[];
}

const stayIndexes = new WeakMap<readonly Booking[], { today: string; index: StayIndex }>();

/**
 * The stays of a list of bookings, kept per list: reopening a view over the same bookings reads no
 * date again. Years of bookings are a long read: it pauses every few thousand.
 */
export function* indexStaysSteps(bookings: readonly Booking[], today: string): Generator<void, StayIndex, void> {
  const kept = stayIndexes.get(bookings);
  if (kept && kept.today === today) return kept.index;
  const stays: StayNights[] = [];
  const reservations: Booking[] = [];
  for (let i = 0; i < bookings.length; i++) {
    if (i % STEP_RECORDS === STEP_RECORDS - 1) yield;
    const b = bookings[i];
    if (b.status === 'advance') reservations.push(b);
    else if (arrived(b)) {
      const n = stayNights(b, today);
      if (n) stays.push(n);
    }
  }
  const index = { stays, reservations };
  stayIndexes.set(bookings, { today, index });
  return index;
}

export const indexStays = (bookings: readonly Booking[], today: string) => finish(indexStaysSteps(bookings, today));

/** Distinct known rooms held on each night from `from` to `to`. */
function* roomsSoldByDay(index: StayIndex, from: string, to: string, known: ReadonlySet<string>): Generator<void, Map<string, number>, void> {
  // Nights are walked by position in the list of days: a year of stays costs no date arithmetic.
  const days = daysBetween(from, to);
  const position = new Map(days.map((d, i) => [d, i] as const));
  const sets: (Set<string> | undefined)[] = new Array(days.length);
  let seen = 0;
  for (const s of index.stays) {
    if (++seen % STEP_RECORDS === 0) yield;
    if (s.until <= from || s.arrival > to) continue;
    const rooms = (s.booking.roomIds ?? []).filter((id) => known.has(id));
    if (!rooms.length) continue;
    for (let i = s.arrival < from ? 0 : position.get(s.arrival) ?? days.length; i < days.length && days[i] < s.until; i++) {
      const set = (sets[i] ??= new Set());
      for (const id of rooms) set.add(id);
    }
  }
  const out = new Map<string, number>();
  days.forEach((d, i) => out.set(d, sets[i]?.size ?? 0));
  return out;
}

// ---------------------------------------------------------------------------------------------
// The day's figures

export interface DayInput extends Books {
  rooms: readonly Room[];
  bookings: readonly Booking[];
  timeline: PostingTimeline;
  /** Housekeeping history of the rooms (from the audit trail). */
  history: RoomHistory;
  /** Guest names by record id. */
  guestNames: ReadonlyMap<string, string>;
  /** The local date today: guests in house hold their rooms up to it. */
  today: string;
  /** Prepared stays; built from the bookings when absent. */
  stays?: StayIndex;
}

export interface DayFigures extends DayMoney {
  day: string;
  totalRooms: number;
  outOfOrder: OutOfOrderRoom[];
  roomsAvailable: number;
  roomsSold: number;
  /** Percent of rooms available that were sold; 0 when none was available. */
  occupancy: number;
  /** Room revenue per room sold; 0 when none was sold. */
  adr: number;
  /** Room revenue per room available; 0 when none was available. */
  revpar: number;
  collections: Record<CollectionMode, number>;
  /** Cash, Online and Bank together: money actually received. */
  collected: number;
  /** What guests owed from Pay Later check-outs at the end of the day, and how many owed. */
  guestCredit: { outstanding: number; guests: number };
  arrivals: StayLine[];
  departures: StayLine[];
  /** Stays still checked in whose departure was due by the day. */
  dueOut: StayLine[];
  inHouse: { stays: number; guests: number };
  /** Reservations not arrived by the day: arrival on or before it, still "advance". */
  noShows: StayLine[];
}

export const ratio = (part: number, whole: number) => (whole > 0 ? part / whole : 0);

function stayLine(b: Booking, arrival: string, departure: string, rooms: ReadonlyMap<string, string>, names: ReadonlyMap<string, string>): StayLine {
  return {
    bookingId: b.id,
    customerId: b.customerId,
    guestName: names.get(b.customerId) ?? 'Unknown Guest',
    status: String(b.status),
    arrivalDay: arrival,
    departureDay: departure,
    rooms: (b.roomIds ?? []).map((id) => rooms.get(id) ?? '').filter(Boolean),
    guests: partySize(b),
    advance: roundRupees(Number(b.advancePayment) || 0),
  };
}

// The postings that carry a Pay Later guest, newest first, picked out once per timeline: every
// day's outstanding credit is then a search and a short walk instead of a pass over the whole book.
const creditLists = new WeakMap<PostingTimeline, PostingTimeline>();

function* creditPostings(timeline: PostingTimeline): Generator<void, PostingTimeline, void> {
  const kept = creditLists.get(timeline);
  if (kept) return kept;
  const list: TimedPosting[] = [];
  for (let i = 0; i < timeline.length; i++) {
    if (i % STEP_POSTINGS === STEP_POSTINGS - 1) yield;
    if (timeline[i].tx.metadata?.creditCustomerId) list.push(timeline[i]);
  }
  creditLists.set(timeline, list);
  return list;
}

/** Outstanding Pay Later credit at the end of the day, over the Pay Later postings up to then. */
function creditAt(list: PostingTimeline, end: number): { outstanding: number; guests: number } {
  const picked: Transaction[] = [];
  for (let i = firstBefore(list, end); i < list.length; i++) picked.push(list[i].tx);
  let outstanding = 0;
  let guests = 0;
  for (const a of collectGuestCredit(picked)) {
    const owed = roundRupees(a.outstanding);
    if (owed > 0) {
      outstanding += owed;
      guests += 1;
    }
  }
  return { outstanding, guests };
}

/**
 * The day's figures, pausing while the stays and the Pay Later postings are first read (both are
 * kept for the next day asked); the day's own work is short.
 */
export function* dayFiguresSteps(input: DayInput, day: string): Generator<void, DayFigures, void> {
  const index = input.stays ?? (yield* indexStaysSteps(input.bookings, input.today));
  const credit = yield* creditPostings(input.timeline);
  const start = dayStart(day);
  const end = dayStart(addDays(day, 1));
  const postings = postingsBetween(input.timeline, start, end).map((p) => p.tx);
  const money = dayMoney(postings, input);
  const known = new Set(input.rooms.map((r) => r.id));
  const roomNumbers = new Map(input.rooms.map((r) => [r.id, String(r.number ?? '')] as const));
  const outOfOrder = roomsOutOfOrder(input.rooms, input.history, day, input.today);
  const roomsAvailable = Math.max(0, input.rooms.length - outOfOrder.length);

  const held = new Set<string>();
  const arrivals: StayLine[] = [];
  const departures: StayLine[] = [];
  const dueOut: StayLine[] = [];
  let inHouseStays = 0;
  let inHouseGuests = 0;
  for (const s of index.stays) {
    const b = s.booking;
    const line = () => stayLine(b, s.arrival, s.departure, roomNumbers, input.guestNames);
    if (s.arrival === day) arrivals.push(line());
    if (b.status === 'checked-out' && s.departure === day) departures.push(line());
    if (b.status === 'checked-in' && s.arrival <= day && s.departure <= day) dueOut.push(line());
    if (s.arrival <= day && day < s.until) {
      inHouseStays += 1;
      inHouseGuests += partySize(b);
      for (const id of b.roomIds ?? []) if (known.has(id)) held.add(id);
    }
  }
  const noShows = index.reservations
    .map((b) => ({ b, arrival: dayOfInstant(b.checkInDate) }))
    .filter(({ arrival }) => arrival && arrival <= day)
    .map(({ b, arrival }) => stayLine(b, arrival, dayOfInstant(b.checkOutDate), roomNumbers, input.guestNames))
    .sort((a, b) => a.arrivalDay.localeCompare(b.arrivalDay));

  const roomsSold = held.size;
  const byMode = collections(postings);
  return {
    day,
    totalRooms: input.rooms.length,
    outOfOrder,
    roomsAvailable,
    roomsSold,
    occupancy: ratio(roomsSold, roomsAvailable) * 100,
    adr: ratio(money.roomRevenue, roomsSold),
    revpar: ratio(money.roomRevenue, roomsAvailable),
    ...money,
    collections: byMode,
    collected: byMode.Cash + byMode.Online + byMode.Bank,
    guestCredit: creditAt(credit, end),
    arrivals,
    departures,
    dueOut,
    inHouse: { stays: inHouseStays, guests: inHouseGuests },
    noShows,
  };
}

// ---------------------------------------------------------------------------------------------
// Trends

/** Figures of one period (a day or a month): the sums and the rates made from them. */
export interface TrendPoint {
  /** "YYYY-MM-DD" for a day, "YYYY-MM" for a month. */
  key: string;
  roomsSold: number;
  roomsAvailable: number;
  occupancy: number;
  adr: number;
  revpar: number;
  roomRevenue: number;
  restaurantRevenue: number;
  revenue: number;
}

function point(key: string, roomsSold: number, roomsAvailable: number, roomRevenue: number, restaurantRevenue: number): TrendPoint {
  return {
    key,
    roomsSold,
    roomsAvailable,
    occupancy: ratio(roomsSold, roomsAvailable) * 100,
    adr: ratio(roomRevenue, roomsSold),
    revpar: ratio(roomRevenue, roomsAvailable),
    roomRevenue,
    restaurantRevenue,
    revenue: roomRevenue + restaurantRevenue,
  };
}

export type TrendInput = Omit<DayInput, 'guestNames'>;

/** Rooms not out of order on the day. */
const roomsAvailableOn = (input: TrendInput, day: string) =>
  Math.max(0, input.rooms.length - roomsOutOfOrder(input.rooms, input.history, day, input.today).length);

/** The money of the postings from the start of `from` to the end of `to`. */
function moneyBetween(input: TrendInput, from: string, to: string, ledgers: Ledger[]): DayMoney {
  const postings = postingsBetween(input.timeline, dayStart(from), dayStart(addDays(to, 1))).map((p) => p.tx);
  return dayMoney(postings, input, ledgers);
}

/** What either trend counts from: rooms sold night by night, and the ledgers its money is read from. */
function* trendBasis(input: TrendInput, from: string, to: string): Generator<void, { sold: Map<string, number>; ledgers: Ledger[] }, void> {
  yield;
  const index = input.stays ?? (yield* indexStaysSteps(input.bookings, input.today));
  const sold = yield* roomsSoldByDay(index, from, to, new Set(input.rooms.map((r) => r.id)));
  return { sold, ledgers: moneyLedgers(input) };
}

/**
 * One point per business day from `from` to `to`, a day per step: the screen runs the steps between
 * frames. Nothing is done before the first pause, so a caller may start it in a busy moment.
 */
export function* dailyTrendSteps(input: TrendInput, from: string, to: string): Generator<void, TrendPoint[], void> {
  if (from > to) return [];
  const { sold, ledgers } = yield* trendBasis(input, from, to);
  const out: TrendPoint[] = [];
  for (const day of daysBetween(from, to)) {
    yield;
    const money = moneyBetween(input, day, day, ledgers);
    out.push(point(day, sold.get(day) ?? 0, roomsAvailableOn(input, day), money.roomRevenue, money.restaurantRevenue));
  }
  return out;
}

/**
 * One point per calendar month from the month of `from` to the month of `to`, each counting only
 * the days between them (the last month runs to `to`: month to date), a month per step. Rooms are
 * counted night by night; the money is read over the month's postings at once, which is the sum
 * of its days' (a ledger's movement adds up over postings).
 */
export function* monthlyTrendSteps(input: TrendInput, from: string, to: string): Generator<void, TrendPoint[], void> {
  if (from > to) return [];
  const { sold, ledgers } = yield* trendBasis(input, from, to);
  const out: TrendPoint[] = [];
  for (let first = from; first <= to; ) {
    yield;
    const [y, m] = first.split('-').map(Number);
    const monthEnd = `${first.slice(0, 8)}${String(new Date(y, m, 0).getDate()).padStart(2, '0')}`;
    const last = monthEnd < to ? monthEnd : to;
    let roomsSold = 0;
    let available = 0;
    for (const day of daysBetween(first, last)) {
      roomsSold += sold.get(day) ?? 0;
      available += roomsAvailableOn(input, day);
    }
    const money = moneyBetween(input, first, last, ledgers);
    out.push(point(first.slice(0, 7), roomsSold, available, money.roomRevenue, money.restaurantRevenue));
    first = addDays(last, 1);
  }
  return out;
}

/** Records read between pauses (a few milliseconds' worth on a slow machine). */
const STEP_RECORDS = 2000;
const STEP_POSTINGS = 20_000;

function finish<T>(steps: Generator<void, T, void>): T {
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
  }
}

export const dayFigures = (input: DayInput, day: string) => finish(dayFiguresSteps(input, day));
export const dailyTrend = (input: TrendInput, from: string, to: string) => finish(dailyTrendSteps(input, from, to));
export const monthlyTrend = (input: TrendInput, from: string, to: string) => finish(monthlyTrendSteps(input, from, to));

/** The financial year ("YYYY-MM-DD" bounds) that holds a day: 1 April to 31 March. */
export function financialYearOf(day: string): { startDate: string; endDate: string; label: string } {
  const y = Number(day.slice(0, 4));
  const start = day.slice(5) >= '04-01' ? y : y - 1;
  return { startDate: `${start}-04-01`, endDate: `${start + 1}-03-31`, label: `${start}-${String(start + 1).slice(-2)}` };
}
