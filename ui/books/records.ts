// Record shapes the desk, the stores and the restaurant share, and the audit entry a page hands to the
// recorder. Kept structural so that the store's own document types (which describe the same JSON)
// can be passed in without conversion.

import type { Booking, Customer, DatabaseDocument, DocumentMember, Room } from '../store/types';
import type { SeriesShape } from '../store/unreadList';

export type {
  Addon,
  Booking,
  BookingAddon,
  BookingService,
  BookingStatus,
  ClosedDay,
  DayCloseState,
  Floor,
  FormCReport,
  PerformedBy as UserStamp,
  Room,
  RoomStatus,
  RoomType,
  Service,
  SettlementMethod,
  VoidRecord,
} from '../store/types';

/**
 * A change as the store's `mutate` runs it: given the document as it stands at that step of the
 * queue, the next document and what to report. Rules that must see what was saved meanwhile (a tab
 * paid in another window, a ledger linked by a purchase) are written as these, so the records they
 * check are the ones they replace. Throwing refuses the change and writes nothing.
 */
export type DocumentChange<R> = ((current: DatabaseDocument) => { next: DatabaseDocument; result: R }) & {
  reads?: readonly DocumentMember[];
  series?: Readonly<Partial<Record<DocumentMember, SeriesShape>>>;
};

/**
 * A change that names the members it reads or replaces (the store then reads no other), and the
 * lists it only puts numbered records in front of (handed to it unread where the host holds them).
 */
export function reading<R>(
  change: (current: DatabaseDocument) => { next: DatabaseDocument; result: R },
  reads: readonly DocumentMember[],
  series?: Readonly<Partial<Record<DocumentMember, SeriesShape>>>,
): DocumentChange<R> {
  return Object.assign(change, series ? { reads, series } : { reads });
}

/** The document unchanged, with a result: a change that decided to write nothing. */
export const unchanged = <R>(current: DatabaseDocument, result: R) => ({ next: current, result });

/** A guest record (the document's `customers`). */
export type Guest = Customer;
export type AdvanceMode = 'Cash' | 'Online' | 'Bank';

/** The part of a restaurant order that a check-out settles. */
export interface TabOrder {
  id: string;
  reference: string;
  status: string;
  total: number;
  balance: number;
  amountPaid?: number;
  settledAt?: string;
  payments?: { id: string; date: string; amount: number; mode: string; note?: string }[];
  [key: string]: unknown;
}

/** An audit entry as the page hands it to the Audit recorder. */
export interface AuditDraft {
  category: 'booking' | 'transaction' | 'ledger' | 'inventory' | 'customer' | 'system';
  action: 'create' | 'update' | 'delete' | 'checkout' | 'restore' | 'config' | 'other';
  summary: string;
  entityId?: string;
  amount?: number;
  metadata?: Record<string, unknown>;
}

/** An audit entry the Finance page records after a save of the books. */
export interface PendingAudit {
  category: 'transaction' | 'inventory' | 'system';
  action: 'create' | 'update' | 'delete';
  summary: string;
  entityId?: string;
  amount?: number;
  metadata?: Record<string, unknown>;
}

/** The numbers of a booking's rooms, in booking order; rooms no longer known are left out. */
export function roomNumbers(b: Pick<Booking, 'roomIds'>, rooms: ReadonlyMap<string, Pick<Room, 'number'>>): string[] {
  return (b.roomIds ?? []).map((id) => rooms.get(id)?.number).filter((n): n is string => n != null && n !== '');
}
