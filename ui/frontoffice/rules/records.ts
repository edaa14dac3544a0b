// Record shapes the front office reads and writes. Kept structural so that the store's own
// document types (which describe the same JSON) can be passed in without conversion.

import type { Customer } from '../../store';

export type {
  Addon,
  Booking,
  BookingAddon,
  BookingService,
  BookingStatus,
  Floor,
  PerformedBy as UserStamp,
  Room,
  RoomStatus,
  RoomType,
  Service,
  SettlementMethod,
  VoidRecord,
} from '../../store';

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
