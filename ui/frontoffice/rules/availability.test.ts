import {
  availabilityOn,
  availabilityRows,
  availabilitySource,
  buildAvailability,
  dayOfDate,
  dayOfInstant,
  describeOverbooking,
  overbookingCheck,
  stayOf,
  staysBetween,
  type Availability,
} from './availability';
import { buildVoidRecord } from '../../books/stayPostings';
import type { Booking } from '../../books/records';
import { localIso } from '../../books/stay';

// A small hotel: two Standard rooms and two Deluxe rooms.
const roomTypes = [{ id: 't1', name: 'Standard' }, { id: 't2', name: 'Deluxe' }];
const rooms = [
  { id: 's1', typeId: 't1' }, { id: 's2', typeId: 't1' },
  { id: 'd1', typeId: 't2' }, { id: 'd2', typeId: 't2' },
];
const TODAY = '2026-12-20';

/** A booking arriving on `from` at 14:00 and leaving on `to` at 11:00. */
function bk(id: string, status: string, from: string, to: string, extra: Partial<Booking> = {}): Booking {
  return {
    id, customerId: 'c1', roomIds: [], status, checkInDate: localIso(from, '14:00', '12:00'), checkInTime: '14:00',
    checkOutDate: localIso(to, '11:00', '11:00'), checkOutTime: '11:00', members: { males: 1, females: 0, children: 0 }, advancePayment: 0,
    ...extra,
  } as Booking;
}
const inHouse = (id: string, room: string, from: string, to: string) => bk(id, 'checked-in', from, to, { roomIds: [room] });
const reserved = (id: string, from: string, to: string, r: Partial<Booking>) => bk(id, 'advance', from, to, r);

const d = dayOfDate;
const hotel = (bookings: Booking[], today = TODAY) => buildAvailability({ bookings, rooms, roomTypes, today: d(today) });
const free = (a: Availability, type: string, day: string) => availabilityOn(a, a.types.findIndex((t) => t.id === type), d(day)).free;

function check(bookings: Booking[], candidate: Booking) {
  const a = hotel(bookings);
  const previous = a.stayById.get(candidate.id);
  const report = overbookingCheck(a, stayOf(candidate, d(TODAY))!, previous);
  return {
    shortfalls: report.shortfalls.map((s) => [s.typeId, s.from, s.to, s.short]),
    clashes: report.clashes.map((c) => [c.roomId, c.bookingId, c.from, c.to]),
  };
}

describe('availability per day and room type', () => {
  test.each([
    {
      name: 'back-to-back stays on one room share the changeover day',
      bookings: [inHouse('A', 's1', '2026-12-19', '2026-12-22'), reserved('B', '2026-12-22', '2026-12-24', { roomTypeId: 't1', preassignedRoomIds: ['s1'] })],
      free: [['t1', '2026-12-21', 1], ['t1', '2026-12-22', 1], ['t1', '2026-12-23', 1], ['t1', '2026-12-24', 2]],
    },
    {
      name: 'an unassigned reservation holds a room of its type, not a particular room',
      bookings: [reserved('R', '2026-12-24', '2026-12-26', { roomTypeId: 't2', roomCount: 2 })],
      free: [['t2', '2026-12-23', 2], ['t2', '2026-12-24', 0], ['t2', '2026-12-25', 0], ['t1', '2026-12-24', 2]],
    },
    {
      name: 'a guest past the expected check-out still holds the room tonight, not tomorrow',
      bookings: [inHouse('A', 'd1', '2026-12-15', '2026-12-18')],
      free: [['t2', '2026-12-19', 1], ['t2', '2026-12-20', 1], ['t2', '2026-12-21', 2]],
    },
    {
      name: 'older reservations with no room type or room hold nothing; checked-out stays count in the past only',
      bookings: [reserved('OLD', '2026-12-20', '2026-12-23', {}), bk('GONE', 'checked-out', '2026-12-17', '2026-12-19', { roomIds: ['s2'] })],
      free: [['t1', '2026-12-18', 1], ['t1', '2026-12-19', 2], ['t1', '2026-12-21', 2], ['t2', '2026-12-21', 2]],
    },
  ])('$name', ({ bookings, free: expected }) => {
    const a = hotel(bookings);
    expect(expected.map(([type, day]) => [type, day, free(a, type as string, day as string)])).toEqual(expected);
  });

  test('a deleted booking gives its nights back and its restored copy takes them again', () => {
    const booking = reserved('261201-SBI-0007', '2026-12-24', '2026-12-26', { roomTypeId: 't2', roomCount: 1, preassignedRoomIds: ['d2'] });
    const others = [inHouse('A', 'd1', '2026-12-19', '2026-12-27')];
    const voided = buildVoidRecord({ now: 1, booking, removedCount: 0 });
    expect(free(hotel([...others, booking]), 't2', '2026-12-24')).toBe(0);
    expect(free(hotel(others), 't2', '2026-12-24')).toBe(1);
    const restored = hotel([...others, voided.originalBooking]);
    expect(free(restored, 't2', '2026-12-24')).toBe(0);
    expect(check([...others, voided.originalBooking], reserved('NEW', '2026-12-25', '2026-12-26', { roomTypeId: 't2' })).shortfalls).toEqual([
      ['t2', d('2026-12-25'), d('2026-12-26'), 1],
    ]);
  });

  test('leaving out the history before a day changes no count from that day on', () => {
    const bookings = [
      bk('OLDER', 'checked-out', '2026-12-10', '2026-12-12', { roomIds: ['s1'] }),
      bk('GONE', 'checked-out', '2026-12-16', '2026-12-19', { roomIds: ['s2'] }),
      inHouse('A', 'd1', '2026-11-01', '2026-12-22'),
      reserved('R', '2026-12-21', '2026-12-26', { roomTypeId: 't1', roomCount: 2 }),
    ];
    const full = hotel(bookings);
    const recent = buildAvailability({ bookings, rooms, roomTypes, today: d(TODAY), since: d('2026-12-18') });
    expect(recent.stays.map((x) => x.id)).toEqual(['GONE', 'A', 'R']);
    expect(recent.from).toBe(d('2026-12-18'));
    for (let day = d('2026-12-18'); day < d('2026-12-27'); day++) {
      for (const t of [0, 1]) expect(availabilityOn(recent, t, day)).toEqual(availabilityOn(full, t, day));
    }
  });

  test('prepared a slice at a time, stopped and finished on first use, it counts as if built at once', () => {
    const history = Array.from({ length: 5000 }, (_, i) => bk(`H${i}`, 'checked-out', '2025-01-01', '2025-01-03', { roomIds: ['s1'] }));
    const bookings = [
      ...history,
      inHouse('A', 'd1', '2026-12-19', '2026-12-22'),
      reserved('R', '2026-12-21', '2026-12-26', { roomTypeId: 't1', roomCount: 2 }),
    ];
    const input = { bookings, rooms, roomTypes, today: d(TODAY) };
    const atOnce = availabilitySource(input).recent();
    expect(atOnce.stays.map((x) => x.id)).toEqual(['A', 'R']);

    const idle = availabilitySource(input);
    let slices = 0;
    expect(idle.prepare(() => ++slices < 2)).toBe(false);
    expect(idle.prepare(() => true)).toBe(true);
    expect(idle.recent()).toEqual(atOnce);

    const interrupted = availabilitySource(input);
    expect(interrupted.prepare(() => false)).toBe(false);
    expect(interrupted.recent()).toEqual(atOnce);
    expect(interrupted.prepare(() => false)).toBe(true);
  });

  test('rooms whose type was deleted are counted on a line of their own', () => {
    const a = buildAvailability({ bookings: [], rooms: [...rooms, { id: 'x', typeId: 'gone' }], roomTypes, today: d(TODAY) });
    expect(a.types.map((t) => [t.name, t.roomIds.length])).toEqual([['Standard', 2], ['Deluxe', 2], ['No room type', 1]]);
  });
});

describe('the overbooking check', () => {
  const fullDeluxe = [
    inHouse('A', 'd1', '2026-12-19', '2026-12-23'),
    reserved('B', '2026-12-22', '2026-12-25', { roomTypeId: 't2', roomCount: 1, preassignedRoomIds: ['d2'] }),
  ];
  test.each([
    {
      name: 'a check-in on the day the last guest leaves is not an overbooking',
      bookings: [inHouse('A', 'd1', '2026-12-19', '2026-12-22'), inHouse('A2', 'd2', '2026-12-19', '2026-12-22')],
      candidate: reserved('N', '2026-12-22', '2026-12-24', { roomTypeId: 't2', roomCount: 2, preassignedRoomIds: ['d1'] }),
      shortfalls: [],
      clashes: [],
    },
    {
      name: 'an unassigned reservation tips the type over only on the nights it overlaps',
      bookings: fullDeluxe,
      candidate: reserved('N', '2026-12-21', '2026-12-24', { roomTypeId: 't2', roomCount: 1 }),
      shortfalls: [['t2', d('2026-12-22'), d('2026-12-23'), 1]],
      clashes: [],
    },
    {
      name: 'a stay extended into a day its room is pre-assigned for clashes with that reservation',
      bookings: [inHouse('A', 'd1', '2026-12-19', '2026-12-22'), reserved('B', '2026-12-22', '2026-12-25', { roomTypeId: 't2', preassignedRoomIds: ['d1'] })],
      candidate: inHouse('A', 'd1', '2026-12-19', '2026-12-24'),
      shortfalls: [],
      clashes: [['d1', 'B', d('2026-12-22'), d('2026-12-24')]],
    },
    {
      name: 'the same extension in a full house is also short of a room on those nights',
      bookings: [...fullDeluxe.slice(0, 1), reserved('B', '2026-12-23', '2026-12-25', { roomTypeId: 't2', roomCount: 2 })],
      candidate: inHouse('A', 'd1', '2026-12-19', '2026-12-25'),
      shortfalls: [['t2', d('2026-12-23'), d('2026-12-25'), 1]],
      clashes: [],
    },
    {
      name: 'an edit that adds no night or room is not warned about, even in a full house',
      bookings: [...fullDeluxe, reserved('C', '2026-12-22', '2026-12-23', { roomTypeId: 't2' })],
      candidate: reserved('C', '2026-12-22', '2026-12-23', { roomTypeId: 't2', roomCount: 1 }),
      shortfalls: [],
      clashes: [],
    },
    {
      name: 'a shortage that changes size is reported as separate runs',
      bookings: [...fullDeluxe],
      candidate: reserved('N', '2026-12-20', '2026-12-24', { roomTypeId: 't2', roomCount: 2 }),
      shortfalls: [['t2', d('2026-12-20'), d('2026-12-22'), 1], ['t2', d('2026-12-22'), d('2026-12-23'), 2], ['t2', d('2026-12-23'), d('2026-12-24'), 1]],
      clashes: [],
    },
  ])('$name', ({ bookings, candidate, shortfalls, clashes }) => {
    expect(check(bookings, candidate)).toEqual({ shortfalls, clashes });
  });

  test('the warning names the type, the shortage, the nights and the other booking', () => {
    const a = hotel(fullDeluxe);
    const candidate = stayOf(reserved('N', '2026-12-22', '2026-12-24', { roomTypeId: 't2', preassignedRoomIds: ['d2'] }), d(TODAY))!;
    expect(describeOverbooking(overbookingCheck(a, candidate), (id) => ({ d2: '202' })[id] ?? id)).toEqual([
      'Deluxe: 1 room short on 22 Dec 2026 (3 needed, 2 in the hotel)',
      'Room 202 is already held by B on 22 Dec 2026 – 23 Dec 2026',
    ]);
  });
});

describe('look-ups for the calendar and the export', () => {
  test('stays of a room between two days, long stays included', () => {
    const a = hotel([
      bk('LONG', 'checked-out', '2026-10-01', '2026-12-01', { roomIds: ['s1'] }),
      bk('P', 'checked-out', '2026-12-01', '2026-12-03', { roomIds: ['s1'] }),
      reserved('F', '2026-12-28', '2026-12-30', { preassignedRoomIds: ['s1'] }),
    ]);
    const ids = (from: string, to: string) => staysBetween(a.byRoom.get('s1'), d(from), d(to)).map((s) => s.id);
    expect(ids('2026-11-30', '2026-12-02')).toEqual(['LONG', 'P']);
    expect(ids('2026-12-03', '2026-12-28')).toEqual([]);
    expect(ids('2026-12-29', '2027-01-05')).toEqual(['F']);
  });

  test('the availability table has a row per day and type with the overbooking as a number', () => {
    const a = hotel([reserved('R', '2026-12-24', '2026-12-25', { roomTypeId: 't2', roomCount: 3 })]);
    expect(availabilityRows(a, d('2026-12-24'), d('2026-12-25'))).toEqual([
      { Date: '24 Dec 2026', 'Room Type': 'Standard', Rooms: 2, 'In House': 0, 'Reserved (Assigned)': 0, 'Reserved (Unassigned)': 0, Reserved: 0, Free: 2, 'Overbooked By': 0 },
      { Date: '24 Dec 2026', 'Room Type': 'Deluxe', Rooms: 2, 'In House': 0, 'Reserved (Assigned)': 0, 'Reserved (Unassigned)': 3, Reserved: 3, Free: 0, 'Overbooked By': 1 },
    ]);
  });
});

describe('days', () => {
  test.each([
    ['2026-12-24T08:30:00.000Z'], ['2026-12-23T20:00:00.000Z'], ['2024-02-29T23:59:00.000Z'], ['1999-12-31T18:30:00.000Z'],
    ['2026-03-29T01:30:00.000Z'], ['2026-10-25T00:30:00.000Z'],
  ])('the stored instant %s falls on the local day a Date gives', (iso) => {
    const local = new Date(iso);
    expect(dayOfInstant(iso)).toBe(dayOfDate(`${local.getFullYear()}-${String(local.getMonth() + 1).padStart(2, '0')}-${String(local.getDate()).padStart(2, '0')}`));
  });

  test.each([['2026-12-24T08:30:00Z'], ['2026-12-24T14:00:00+05:30'], [new Date(2026, 11, 24, 1)], ['not a date'], ['2026-13-24T08:30:00.000Z']])(
    'other forms are read through a Date: %s',
    (value) => {
      const d = new Date(value as string);
      expect(dayOfInstant(value as string)).toEqual(Number.isNaN(d.getTime()) ? NaN : Date.UTC(d.getFullYear(), d.getMonth(), d.getDate()) / 86_400_000);
    },
  );
});
