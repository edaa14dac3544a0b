// Record shapes the front office reads and writes. Kept structural so that the store's own
// document types (which describe the same JSON) can be passed in without conversion.

export type BookingStatus = 'advance' | 'checked-in' | 'checked-out';
export type SettlementMethod = 'Cash' | 'Online' | 'Bank' | 'Credit';
export type AdvanceMode = 'Cash' | 'Online' | 'Bank';

export interface UserStamp {
  id: string;
  displayName: string;
  username: string;
  role: string;
}

export interface BookingAddon {
  addonId: string;
  quantity: number;
  date: string;
}

export interface BookingService {
  serviceId: string;
  quantity: number;
}

export interface Booking {
  id: string;
  customerId: string;
  roomIds: string[];
  checkInDate: string;
  checkInTime?: string;
  checkOutDate: string;
  checkOutTime?: string;
  status: BookingStatus | string;
  members: { males: number; females: number; children: number };
  advancePayment: number;
  advancePaymentMode?: string;
  advanceReceiptNo?: string;
  purposeOfVisit?: string;
  comingFrom?: string;
  goingTo?: string;
  referenceBy?: string;
  narration?: string;
  addons?: BookingAddon[];
  services?: BookingService[];
  bookingDate?: string;
  checkedInBy?: UserStamp;
  discount?: number;
  discountReason?: string;
  paymentMode?: string;
  totalBill?: number;
}

export interface Guest {
  id: string;
  name: string;
  phone: string;
  email?: string;
  idProofType?: string;
  idProofNo?: string;
  idProofImage?: string;
  address?: string;
  pincode?: string;
  vehicleNo?: string;
}

export interface VoidRecord {
  id: string;
  bookingId: string;
  deletedAt: string;
  originalBooking: Booking;
  originalCustomer?: Guest;
  deletedTransactionCount: number;
  resolved?: true;
  resolvedAction?: string;
  resolvedAt?: string;
  manualStub?: { guestName: string; amount?: number; note: string; recordedAt: string };
}

export type RoomStatus = 'available' | 'occupied' | 'cleaning' | 'maintenance';

export interface Room {
  id: string;
  number: string;
  typeId: string;
  floor: string;
  status: RoomStatus | string;
  maintenanceNote?: string;
}

export interface RoomType {
  id: string;
  name: string;
  price: number;
  features?: string[];
}

export interface Floor {
  id: string;
  name: string;
  description?: string;
}

export interface Addon {
  id: string;
  name: string;
  category?: string;
  price: number;
  inventoryItemId?: string;
}

export interface Service {
  id: string;
  name: string;
  price: number;
}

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
