// What the Reception page and the Registration dialog write: registrations and stay changes,
// deletion of a booking, housekeeping and the stuck-room reset. Each function reads the members it
// needs, builds the new lists with the rules, and writes them through the Data API it is given, so
// tests can run it against an in-memory store.

import type { DataApi } from '../../store';
import { formatBookingId, propertyCode } from '../../store';
import { roundRupees } from '../../shared/money';
import { errorText } from '../../shared/ports';
import { deductAddonStock } from '../../inventory/rules/addonStock';
import {
  addonEntries,
  counterRollback,
  matchGuest,
  MISSING_GUEST_WARNING,
  roomsAfterDelete,
  roomsAfterSave,
  statusAfterSave,
  type GuestForm,
  type RegistrationMode,
} from '../rules/booking';
import {
  buildAdvanceReceipt,
  buildVoidRecord,
  removeBookingPostings,
  resyncAdvance,
  resyncCheckedOutLedger,
} from '../rules/postings';
import type { AuditDraft, Booking, Guest, Room, UserStamp } from '../rules/records';
import { localIso, localInstant, roomRate, startedDays } from '../rules/stay';

export type DeskApi = Pick<
  DataApi,
  | 'getBookings' | 'saveBookings' | 'getCustomers' | 'saveCustomers' | 'getRooms' | 'saveRooms'
  | 'getRoomTypes' | 'getAddons' | 'getServices' | 'getTransactions' | 'saveTransactions'
  | 'getInventory' | 'saveInventory' | 'getInventoryLogs' | 'saveInventoryLogs' | 'getGodowns'
  | 'getCompanyDetails' | 'getNextBookingNumber' | 'getBookingCounter' | 'setBookingCounter'
  | 'getVoidedBookings' | 'batchUpdate'
>;

export interface Notice {
  kind: 'warn' | 'error' | 'success';
  message: string;
  duration?: number;
}

export interface DeskEnv {
  api: DeskApi;
  audit(entry: AuditDraft): void;
  notify(n: Notice): void;
  now?: () => number;
  random?: () => number;
}

/** The stay half of the dialog, as typed. */
export interface StayForm {
  arrivalDate: string;
  arrivalTime: string;
  checkoutDate: string;
  checkoutTime: string;
  /** Empty text when left empty. */
  advance: string;
  comingFrom: string;
  goingTo: string;
  purpose: string;
  reference: string;
  males: number | string;
  females: number | string;
  children: number | string;
  /** Settlement method of the advance ("Cash", "Online", "Bank"). */
  paymentMode: string;
  /** Entered on a checked-out booking only; empty text when left empty. */
  discount: string;
  discountReason: string;
  narration: string;
}

export interface RegistrationRequest {
  /** The booking being edited; null for a new registration. */
  existing: Booking | null;
  mode: RegistrationMode;
  guest: GuestForm;
  stay: StayForm;
  roomIds: string[];
  addons: Record<string, number>;
  user: UserStamp | null;
}

export interface RegistrationResult {
  ok: boolean;
  booking?: Booking;
  /** The advance receipt should open after the dialog closes. */
  openReceipt?: boolean;
}

const whole = (v: number | string) => Math.max(0, Math.trunc(Number(v) || 0));
const amount = (v: string) => Math.max(0, Number(v) || 0);
const guestName = (name: string) => (name.trim() ? name.trim() : 'Guest');

function clock(env: DeskEnv) {
  return { now: (env.now ?? Date.now)(), random: env.random };
}

/** Saves the dialog: a new registration, or a change to an existing booking. */
export async function saveRegistration(env: DeskEnv, req: RegistrationRequest): Promise<RegistrationResult> {
  const outcome = statusAfterSave(req.existing?.status ?? null, req.mode, req.roomIds.length);
  if ('warning' in outcome) {
    env.notify({ kind: 'warn', message: outcome.warning });
    return { ok: false };
  }
  if (!req.guest.name.trim() || !req.guest.phone) {
    env.notify({ kind: 'warn', message: MISSING_GUEST_WARNING });
    return { ok: false };
  }
  return req.existing ? saveEdit(env, req, req.existing, outcome.status) : saveNew(env, req, outcome.status);
}

async function writeGuest(env: DeskEnv, form: GuestForm): Promise<Guest> {
  const customers = (await env.api.getCustomers()) ?? [];
  const { customers: next, guest } = matchGuest(customers, form, String((env.now ?? Date.now)()));
  await env.api.saveCustomers(next);
  return guest;
}

function stayFields(req: RegistrationRequest, stampIso: string) {
  const s = req.stay;
  const narration = s.narration.trim();
  return {
    checkInDate: localIso(s.arrivalDate, s.arrivalTime, '12:00'),
    checkInTime: s.arrivalTime,
    checkOutDate: localIso(s.checkoutDate, s.checkoutTime, '11:00'),
    checkOutTime: s.checkoutTime,
    members: { males: whole(s.males), females: whole(s.females), children: whole(s.children) },
    advancePayment: amount(s.advance),
    purposeOfVisit: s.purpose,
    comingFrom: s.comingFrom,
    goingTo: s.goingTo,
    referenceBy: s.reference,
    narration: narration || undefined,
    addons: addonEntries(req.addons, stampIso),
  };
}

function dropUndefined<T extends object>(o: T): T {
  for (const k of Object.keys(o) as (keyof T)[]) if (o[k] === undefined) delete o[k];
  return o;
}

async function saveNew(env: DeskEnv, req: RegistrationRequest, status: Booking['status']): Promise<RegistrationResult> {
  let reserved: number | null = null;
  let written = false;
  try {
    const guest = await writeGuest(env, req.guest);
    const company = await env.api.getCompanyDetails();
    reserved = await env.api.getNextBookingNumber();
    const { now } = clock(env);
    const stampIso = new Date(now).toISOString();
    const id = formatBookingId(reserved, new Date(now), propertyCode(company?.name));
    const fields = stayFields(req, stampIso);
    const advance = fields.advancePayment;
    const booking: Booking = dropUndefined({
      id,
      customerId: guest.id,
      roomIds: status === 'checked-in' ? req.roomIds.slice() : [],
      checkInDate: fields.checkInDate,
      checkInTime: fields.checkInTime,
      checkOutDate: fields.checkOutDate,
      checkOutTime: fields.checkOutTime,
      status,
      members: fields.members,
      advancePayment: advance,
      advancePaymentMode: advance > 0 ? req.stay.paymentMode || 'Cash' : undefined,
      advanceReceiptNo: id,
      purposeOfVisit: fields.purposeOfVisit,
      comingFrom: fields.comingFrom,
      goingTo: fields.goingTo,
      referenceBy: fields.referenceBy,
      narration: fields.narration,
      addons: fields.addons,
      services: [],
      bookingDate: stampIso,
      checkedInBy: req.user ? { id: req.user.id, displayName: req.user.displayName, username: req.user.username, role: req.user.role } : undefined,
    });
    const bookings = (await env.api.getBookings()) ?? [];
    await env.api.saveBookings([...bookings, booking]);
    written = true;

    if (status === 'checked-in') {
      const rooms = (await env.api.getRooms()) ?? [];
      const next = roomsAfterSave(rooms, { before: null, beforeRoomIds: [], after: status, roomIds: booking.roomIds });
      if (next !== rooms) await env.api.saveRooms(next);
    }
    env.audit({
      category: 'booking',
      action: 'create',
      summary: `New booking ${id} — ${guestName(guest.name)}`,
      entityId: id,
      amount: advance > 0 ? advance : undefined,
      metadata: { status, rooms: booking.roomIds, advance },
    });

    if (advance > 0) {
      try {
        const transactions = (await env.api.getTransactions()) ?? [];
        const { entry, audit } = buildAdvanceReceipt({
          ...clock(env), bookingId: id, advance, mode: booking.advancePaymentMode, guestName: guest.name, phone: guest.phone, bookingStatus: status,
        });
        await env.api.saveTransactions([entry, ...transactions]);
        env.audit(audit);
      } catch (err) {
        env.notify({ kind: 'error', message: `Booking saved but advance ledger entry failed: ${errorText(err)}`, duration: 6000 });
      }
    }
    if (Object.keys(req.addons).length) await runAddonDeduction(env, req.addons, []);
    return { ok: true, booking, openReceipt: advance > 0 };
  } catch (err) {
    env.notify({ kind: 'error', message: `Save failed: ${errorText(err)}`, duration: 8000 });
    if (reserved != null && !written) {
      try {
        const back = counterRollback(await env.api.getBookingCounter(), reserved);
        if (back != null) await env.api.setBookingCounter(back);
      } catch {
        // The number stays a gap; the failure itself has been reported above.
      }
    }
    return { ok: false };
  }
}

async function saveEdit(
  env: DeskEnv,
  req: RegistrationRequest,
  before: Booking,
  status: Booking['status'],
): Promise<RegistrationResult> {
  let saved: Booking;
  let guest: Guest;
  try {
    guest = await writeGuest(env, req.guest);
    const stampIso = new Date(clock(env).now).toISOString();
    const fields = stayFields(req, stampIso);
    const advance = fields.advancePayment;
    const wasCheckedOut = before.status === 'checked-out';
    const next: Booking = {
      ...before,
      customerId: guest.id,
      roomIds: req.roomIds.slice(),
      checkInDate: fields.checkInDate,
      checkInTime: fields.checkInTime,
      checkOutDate: fields.checkOutDate,
      checkOutTime: fields.checkOutTime,
      status,
      members: fields.members,
      advancePayment: advance,
      advancePaymentMode: advance > 0 ? before.advancePaymentMode || req.stay.paymentMode || 'Cash' : before.advancePaymentMode,
      purposeOfVisit: fields.purposeOfVisit,
      comingFrom: fields.comingFrom,
      goingTo: fields.goingTo,
      referenceBy: fields.referenceBy,
      narration: fields.narration,
      addons: fields.addons,
    };
    if (wasCheckedOut) {
      next.discount = amount(req.stay.discount);
      next.discountReason = req.stay.discountReason.trim() || undefined;
    }
    saved = dropUndefined(next);
    const bookings = (await env.api.getBookings()) ?? [];
    await env.api.saveBookings(bookings.map((b) => (b.id === before.id ? saved : b)));

    const rooms = (await env.api.getRooms()) ?? [];
    const roomsNext = roomsAfterSave(rooms, { before: before.status, beforeRoomIds: before.roomIds ?? [], after: status, roomIds: saved.roomIds });
    if (roomsNext !== rooms) await env.api.saveRooms(roomsNext);
    env.audit({
      category: 'booking',
      action: 'update',
      summary: `Booking ${saved.id} updated — ${guestName(guest.name)}`,
      entityId: saved.id,
      metadata: { status, rooms: saved.roomIds },
    });
  } catch (err) {
    env.notify({ kind: 'error', message: `Save failed: ${errorText(err)}`, duration: 8000 });
    return { ok: false };
  }

  if (before.status === 'advance' || status === 'advance') {
    try {
      const transactions = (await env.api.getTransactions()) ?? [];
      const r = resyncAdvance(transactions, { ...clock(env), booking: saved, guestName: guest.name, phone: guest.phone });
      await env.api.saveTransactions(r.transactions);
      env.audit(r.audit);
    } catch (err) {
      env.notify({ kind: 'error', message: `Booking saved but advance ledger sync failed: ${errorText(err)}`, duration: 6000 });
    }
  }

  if (before.status === 'checked-out') {
    try {
      const [transactions, rooms, roomTypes, addons, services] = await Promise.all([
        env.api.getTransactions(), env.api.getRooms(), env.api.getRoomTypes(), env.api.getAddons(), env.api.getServices(),
      ]);
      const catalog = { rooms: rooms ?? [], roomTypes: roomTypes ?? [] };
      const s = req.stay;
      const nights = startedDays(
        localInstant(s.arrivalDate, s.arrivalTime, '12:00').getTime(),
        localInstant(s.checkoutDate, s.checkoutTime, '11:00').getTime(),
      );
      let roomTotal = 0;
      for (const id of req.roomIds) roomTotal += roomRate(id, catalog) * nights;
      let extras = 0;
      for (const [id, q] of Object.entries(req.addons)) extras += (Number((addons ?? []).find((a) => a.id === id)?.price) || 0) * q;
      for (const sv of saved.services ?? []) extras += (Number((services ?? []).find((x) => x.id === sv.serviceId)?.price) || 0) * (Number(sv.quantity) || 0);
      const discount = s.discount.trim() === '' ? Number(before.discount) || 0 : amount(s.discount);
      const r = resyncCheckedOutLedger(transactions ?? [], {
        ...clock(env),
        booking: saved,
        previousCheckOutDate: before.checkOutDate,
        nights,
        roomTotal,
        extrasTotal: extras,
        advance: saved.advancePayment,
        discount,
        discountReason: s.discountReason.trim() || before.discountReason,
        guestName: guest.name,
        guestPhone: guest.phone,
      });
      await env.api.saveTransactions(r.transactions);
      env.audit(r.audit);
      env.notify({ kind: 'success', message: `Ledger re-synced — ${r.entries.length} entries refreshed from booking` });
    } catch (err) {
      env.notify({ kind: 'error', message: `Booking saved but ledger re-sync failed: ${errorText(err)}`, duration: 6000 });
    }
  }

  try {
    await runAddonDeduction(env, req.addons, before.addons ?? []);
  } catch (err) {
    env.notify({ kind: 'error', message: `Save failed: ${errorText(err)}`, duration: 8000 });
    return { ok: false, booking: saved };
  }
  const openReceipt = roundRupees(saved.advancePayment) > 0 && (status === 'advance' || status === 'checked-in');
  return { ok: true, booking: saved, openReceipt };
}

async function runAddonDeduction(env: DeskEnv, chosen: Record<string, number>, previous: NonNullable<Booking['addons']>) {
  const [inventory, logs, transactions, godowns, addons] = await Promise.all([
    env.api.getInventory(), env.api.getInventoryLogs(), env.api.getTransactions(), env.api.getGodowns(), env.api.getAddons(),
  ]);
  const r = deductAddonStock({
    inventory: inventory ?? [], logs: logs ?? [], transactions: transactions ?? [], godowns: godowns ?? [], addons: addons ?? [],
    chosen, previous, ...clock(env),
  });
  if (!r.changed) return;
  await env.api.saveInventory(r.inventory);
  await env.api.saveInventoryLogs(r.logs);
  if (r.newEntries.length) await env.api.saveTransactions(r.transactions);
}

// ---------------------------------------------------------------------------------------------

/**
 * Deletes a booking with its ledger entries; a checked-in stay frees its rooms. With `voidRecord`
 * (the passkey path) the number is kept as an open gap in the Void records and the deletion is
 * audited. Everything is written in one step, so a failure leaves nothing half-deleted.
 */
export async function deleteBooking(
  env: DeskEnv,
  booking: Booking,
  options: { voidRecord: boolean; guest?: Guest },
): Promise<{ removedTransactions: number }> {
  const [bookings, rooms, transactions] = await Promise.all([env.api.getBookings(), env.api.getRooms(), env.api.getTransactions()]);
  const removed = removeBookingPostings(transactions ?? [], booking.id);
  const patch: Parameters<DeskApi['batchUpdate']>[0] = {
    bookings: (bookings ?? []).filter((b) => b.id !== booking.id),
    rooms: roomsAfterDelete(rooms ?? [], booking),
    transactions: removed.transactions,
  };
  if (options.voidRecord) {
    const voids = (await env.api.getVoidedBookings()) ?? [];
    patch.voidedBookings = [buildVoidRecord({ ...clock(env), booking, customer: options.guest, removedCount: removed.removedCount }), ...voids];
  }
  await env.api.batchUpdate(patch);
  if (options.voidRecord) {
    env.audit({
      category: 'booking',
      action: 'delete',
      summary: `Deleted booking ${booking.id} — ${guestName(options.guest?.name ?? '')}`,
      entityId: booking.id,
      metadata: { removedTransactions: removed.removedCount, status: booking.status },
    });
  }
  return { removedTransactions: removed.removedCount };
}

/** Housekeeping: a note flags the room for maintenance, no note makes it available. */
export async function applyHousekeeping(env: DeskEnv, room: Room, note: string): Promise<void> {
  const trimmed = note.trim();
  const rooms = (await env.api.getRooms()) ?? [];
  const next = rooms.map((r) => {
    if (r.id !== room.id) return r;
    if (trimmed) return { ...r, status: 'maintenance', maintenanceNote: trimmed };
    const { maintenanceNote: _dropped, ...rest } = r;
    return { ...rest, status: 'available' };
  });
  await env.api.saveRooms(next);
  env.audit({
    category: 'system',
    action: 'other',
    summary: trimmed ? `Room ${room.number} flagged for maintenance — ${trimmed}` : `Room ${room.number} marked clean & available`,
    entityId: room.id,
    metadata: { roomId: room.id, roomNumber: room.number, note: trimmed },
  });
}

/** Resets an occupied room that no checked-in booking holds. */
export async function resetStuckRoom(env: DeskEnv, room: Room, last: Booking | undefined): Promise<void> {
  const rooms = (await env.api.getRooms()) ?? [];
  await env.api.saveRooms(rooms.map((r) => (r.id === room.id ? { ...r, status: 'available' } : r)));
  env.audit({
    category: 'system',
    action: 'update',
    summary: `Repaired stuck room ${room.number} — reset OCCUPIED → AVAILABLE (no active booking found)`,
    entityId: room.id,
    metadata: { roomId: room.id, roomNumber: room.number, lastBookingId: last?.id, lastBookingStatus: last?.status },
  });
}
