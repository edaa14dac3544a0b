// The check-out bill and everything derived from it: nights, totals, the invoice document, the
// checks made before finalising, and the one batch that finalises. Pure: the page supplies the
// clock, reads the members and writes what comes back.

import { roundRupees } from '../../books/money';
import type { Ledger, Transaction } from '../../books/ledgers';
import type { AuditDraft, Addon, Booking, DocumentChange, Guest, Room, RoomType, Service, TabOrder } from '../../books/records';
import { reading, unchanged } from '../../books/records';
import {
  buildCheckoutPostings,
  buildTabSettlement,
  replaceCheckoutPostings,
  type CheckoutFigures,
  type TabSettlementResult,
} from '../../books/stayPostings';
import { roomNumbers } from '../../books/records';
import { GST_SERIES, gstTotals, issueDocument, registerOf, storedRegister, stayLines, stayPlaceOfSupply, stayRecipient, type GstDocument, type GstLine, type GstSettings } from '../../books/gst';
import { issueOrderInvoice, outputTaxPostings, withGstLedgers } from '../../books/gstPostings';
import type { BillTo, DatabaseDocument, DocumentMember, RestaurantOrder, Transaction as StoredTransaction } from '../../store/types';
import { advanceLabel, formatDayMonYear, formatDayMonthYear, PRODUCT_NAME } from '../../documents/rules';
import { draftGstView, issuedGstView as issuedView } from '../../documents/gstView';
import type { CostLine, DocumentData, DocumentGst } from '../../documents/types';

export type SettlementMethod = 'Cash' | 'Online' | 'Bank' | 'Credit';

/** Buttons in their order; "Credit" is what the books store for Pay Later. */
export const SETTLEMENT_METHODS: { value: SettlementMethod; label: string; title?: string }[] = [
  { value: 'Cash', label: 'CASH' },
  { value: 'Online', label: 'ONLINE' },
  { value: 'Bank', label: 'BANK' },
  {
    value: 'Credit',
    label: 'PAY LATER',
    title: 'Guest leaves now and pays later. The balance is posted to Sundry Debtors.',
  },
];

const DAY_MS = 24 * 60 * 60 * 1000;

/** The chosen local date ("YYYY-MM-DD") and time ("HH:mm"); now when they do not form a valid instant. */
export function departureInstant(date: string, time: string, now: Date): Date {
  const dm = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date ?? '');
  const tm = /^(\d{1,2}):(\d{2})$/.exec(time ?? '');
  if (!dm || !tm) return now;
  const [y, mo, d] = [Number(dm[1]), Number(dm[2]), Number(dm[3])];
  const [h, mi] = [Number(tm[1]), Number(tm[2])];
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59) return now;
  const out = new Date(y, mo - 1, d, h, mi, 0, 0);
  // Reject dates the calendar rolls over (31 Feb becomes 3 Mar).
  if (Number.isNaN(out.getTime()) || out.getDate() !== d || out.getMonth() !== mo - 1) return now;
  return out;
}

/** Started 24-hour periods between arrival and departure, in either order, at least 1. */
export function countNights(checkIn: string | number | Date | undefined, departure: string | number | Date | undefined): number {
  const a = new Date(checkIn ?? NaN).getTime();
  const b = new Date(departure ?? NaN).getTime();
  if (!Number.isFinite(a) || !Number.isFinite(b)) return 1;
  return Math.max(1, Math.ceil(Math.abs(b - a) / DAY_MS));
}

export interface BillMasters {
  rooms: readonly Pick<Room, 'id' | 'number' | 'typeId'>[];
  roomTypes: readonly Pick<RoomType, 'id' | 'name' | 'price'>[];
  addons: readonly Pick<Addon, 'id' | 'name' | 'price'>[];
  services: readonly Pick<Service, 'id' | 'name' | 'price'>[];
}

export interface Bill {
  departure: Date;
  nights: number;
  /** R */
  roomTotal: number;
  /** S */
  extrasTotal: number;
  subtotal: number;
  /** A */
  advance: number;
  /** D */
  discount: number;
  /** Subtotal − advance − discount (+ tax with GST); negative when a refund is due. */
  net: number;
  /** With GST: the invoice lines and their tax. */
  tax?: number;
  gstLines?: GstLine[];
}

/** What a bill needs to be a tax invoice: the settings in force and the company it is billed to. */
export interface BillGst {
  settings: GstSettings;
  billTo?: BillTo;
}

const num = (v: unknown) => {
  const n = Number(v);
  return Number.isFinite(n) ? n : 0;
};

/** Masters indexed once, so that a bill over many rooms and add-ons is linear. */
export function indexMasters(m: BillMasters) {
  return {
    rooms: new Map(m.rooms.map((r) => [r.id, r])),
    roomTypes: new Map(m.roomTypes.map((t) => [t.id, t])),
    addons: new Map(m.addons.map((a) => [a.id, a])),
    services: new Map(m.services.map((s) => [s.id, s])),
  };
}
export type MasterIndex = ReturnType<typeof indexMasters>;

export function roomRate(roomId: string, idx: MasterIndex): number {
  const room = idx.rooms.get(roomId);
  return room ? num(idx.roomTypes.get(room.typeId)?.price) : 0;
}

export function computeBill(
  booking: Pick<Booking, 'roomIds' | 'checkInDate' | 'addons' | 'services' | 'advancePayment'>,
  idx: MasterIndex,
  departure: Date,
  enteredDiscount: number,
  gst?: BillGst,
): Bill {
  const nights = countNights(booking.checkInDate, departure);
  if (gst) return taxedBill(booking, idx, departure, nights, enteredDiscount, gst);
  let roomRaw = 0;
  for (const id of booking.roomIds ?? []) roomRaw += roomRate(id, idx) * nights;
  let extrasRaw = 0;
  for (const a of booking.addons ?? []) extrasRaw += num(idx.addons.get(a.addonId)?.price) * num(a.quantity);
  for (const s of booking.services ?? []) extrasRaw += num(idx.services.get(s.serviceId)?.price) * num(s.quantity);
  const discountRaw = Math.max(0, num(enteredDiscount));
  const advanceRaw = num(booking.advancePayment);
  return {
    departure,
    nights,
    roomTotal: roundRupees(roomRaw),
    extrasTotal: roundRupees(extrasRaw),
    subtotal: roundRupees(roomRaw + extrasRaw),
    advance: roundRupees(advanceRaw),
    discount: roundRupees(discountRaw),
    net: roundRupees(roomRaw + extrasRaw - advanceRaw - discountRaw),
  };
}

/**
 * The bill as a tax invoice: its lines priced room by room, the discount lowering the taxable value
 * before tax, and the tax added to what is payable. Room and extras totals are the lines' values,
 * so the books and the invoice agree to the rupee.
 */
function taxedBill(
  booking: Pick<Booking, 'roomIds' | 'checkInDate' | 'addons' | 'services' | 'advancePayment'>,
  idx: MasterIndex,
  departure: Date,
  nights: number,
  enteredDiscount: number,
  gst: BillGst,
): Bill {
  const discount = roundRupees(Math.max(0, num(enteredDiscount)));
  const interState = !!gst.billTo?.interState;
  const lines = stayLines(booking, idx, { nights, discount, slabs: gst.settings.slabs, interState });
  // The extras are the lines after the rooms, each priced as stayLines prices it.
  let extrasTotal = 0;
  for (const a of booking.addons ?? []) if (num(a.quantity) > 0) extrasTotal += roundRupees(num(idx.addons.get(a.addonId)?.price) * num(a.quantity));
  for (const sv of booking.services ?? []) if (num(sv.quantity) > 0) extrasTotal += roundRupees(num(idx.services.get(sv.serviceId)?.price) * num(sv.quantity));
  const roomTotal = lines.reduce((sum, l) => sum + l.value, 0) - extrasTotal;
  const t = gstTotals(lines, interState);
  const advance = roundRupees(num(booking.advancePayment));
  const applied = t.discount;
  return {
    departure,
    nights,
    roomTotal,
    extrasTotal,
    subtotal: roomTotal + extrasTotal,
    advance,
    discount: applied,
    net: roomTotal + extrasTotal - applied + t.tax - advance,
    tax: t.tax,
    gstLines: lines,
  };
}

export function figuresOf(bill: Bill): CheckoutFigures {
  return {
    roomTotal: bill.roomTotal,
    extrasTotal: bill.extrasTotal,
    advance: bill.advance,
    discount: bill.discount,
    nights: bill.nights,
    net: bill.net,
  };
}

/** Sum of the ticked tabs' balances. */
export function tickedTabsTotal(tabs: readonly TabOrder[], ticked: ReadonlySet<string>): number {
  let sum = 0;
  for (const t of tabs) if (ticked.has(t.id)) sum += num(t.balance);
  return roundRupees(sum);
}

/** Open restaurant tabs of the stay. */
export function openTabsOf(orders: readonly TabOrder[], bookingId: string): TabOrder[] {
  return orders.filter((o) => o.status === 'open' && o.bookingId === bookingId);
}

/** The warning that stops a check-out before anything is read or written, or null. */
export function checkoutWarning(bill: Bill, reason: string, method: string, tabsTotal: number): string | null {
  if (bill.discount > 0 && !reason.trim()) return 'Please enter a reason for the discount';
  if (method === 'Credit' && bill.net + tabsTotal <= 0) {
    return 'Pay Later not applicable — there is no outstanding balance for this booking.';
  }
  return null;
}

export const CREDIT_SETTLED_ERROR =
  'This booking was checked out on Pay Later and a settlement already exists for the guest. Reverse the settlement (Finance → Sundry Debtors → delete the settlement entry) before changing the payment mode.';

/**
 * A Pay Later check-out whose debt has since been settled cannot be switched to another method:
 * its debtor entry would vanish while the settlement stayed, leaving the guest in credit.
 */
export function creditSettlementBlocks(transactions: readonly Transaction[], bookingId: string, method: string): boolean {
  if (method === 'Credit') return false;
  const prior = transactions.find(
    (t) => t.metadata?.bookingId === bookingId && t.metadata?.type === 'checkout_balance' && t.paymentMode === 'Credit',
  );
  const customerId = prior?.metadata?.creditCustomerId;
  if (!customerId) return false;
  return transactions.some((t) => t.metadata?.type === 'debtor_settlement' && t.metadata?.creditCustomerId === customerId);
}

export interface CheckoutInput {
  booking: Booking;
  guest: Guest | undefined;
  bill: Bill;
  departureTime: string;
  method: SettlementMethod | string;
  discountReason: string;
  narration: string;
  tickedTabCount: number;
  now: number;
}

export interface CheckoutBatch {
  transactions: Transaction[];
  bookings: Booking[];
  rooms: Room[];
  removedCount: number;
  audit: AuditDraft;
}

/** Steps 5 to 8 of finalising: the new books, the checked-out booking and its rooms set to cleaning. */
export function buildCheckoutBatch(
  input: CheckoutInput,
  transactions: readonly Transaction[],
  bookings: readonly Booking[],
  rooms: readonly Room[],
): CheckoutBatch {
  const { booking, bill, method, now } = input;
  const reason = input.discountReason.trim();
  const narration = input.narration.trim();
  const entries = buildCheckoutPostings({
    now,
    booking,
    figures: figuresOf(bill),
    settlement: method,
    narration,
    discountReason: reason,
    guestName: input.guest?.name,
    guestPhone: input.guest?.phone || undefined,
  });
  const replaced = replaceCheckoutPostings(transactions, booking.id, entries);

  const updated: Booking = {
    ...booking,
    status: 'checked-out',
    checkOutDate: bill.departure.toISOString(),
    checkOutTime: input.departureTime,
    discount: bill.discount,
    paymentMode: method,
    totalBill: bill.net,
  };
  if (reason) updated.discountReason = reason;
  else delete updated.discountReason;
  if (narration) updated.narration = narration;
  else delete updated.narration;

  const roomIds = new Set(booking.roomIds ?? []);
  const guestName = input.guest?.name?.trim() ? input.guest.name : 'Guest';
  return {
    transactions: replaced.transactions,
    bookings: bookings.map((b) => (b.id === booking.id ? updated : b)),
    rooms: rooms.map((r) => (roomIds.has(r.id) ? { ...r, status: 'cleaning' } : r)),
    removedCount: replaced.removedCount,
    audit: {
      category: 'booking',
      action: 'checkout',
      summary: `Checked out ${booking.id} — ${guestName}`,
      entityId: booking.id,
      amount: bill.net,
      metadata: {
        paymentMode: method,
        discount: bill.discount,
        discountReason: reason,
        advance: bill.advance,
        balance: bill.net,
        narration,
        replacedPriorEntries: replaced.removedCount,
        restaurantTabsSettled: input.tickedTabCount,
      },
    },
  };
}

export type CheckoutOutcome =
  | { kind: 'blocked' }
  | {
      kind: 'done';
      batch: CheckoutBatch;
      tabs: TabSettlementResult | null;
      /** The stay's tax invoice, when GST is on. */
      invoice?: GstDocument | null;
      /** The invoices of ticked tabs that were opened under GST. */
      tabInvoices?: GstDocument[];
    };

/** What a check-out needs to number its documents; absent when there is nothing GST about it. */
export interface CheckoutGst {
  /** The settings in force; null when GST is off and only tabs opened under GST are invoiced. */
  settings: GstSettings | null;
  /** Settings for the tabs' invoices (those stored, even when GST has since been switched off). */
  tabSettings: GstSettings | null;
  billTo?: BillTo;
}

/**
 * Finalising as one change of the store (steps 4 to 9): the checks and the new books are made from the
 * records as they stand at that step, so a stay checked out or deleted meanwhile, a settlement
 * recorded meanwhile or a tab paid meanwhile is seen. Ticked tabs are paid in the same write: a
 * guest never leaves with the room bill settled and the tab still open, or the other way round.
 * A stay that is gone or no longer in house refuses the change with the reason.
 *
 * With GST its documents are numbered in the same write: the stay's tax invoice (while GST is on)
 * and the invoice of each ticked tab that was opened under GST. A number is thus used only by a
 * check-out that is saved, and no two bills get the same one.
 */
export function checkoutChange(input: CheckoutInput & { tickedTabIds: ReadonlySet<string>; gst?: CheckoutGst }): DocumentChange<CheckoutOutcome> {
  const reads: DocumentMember[] = ['transactions', 'bookings', 'rooms', 'ledgers'];
  if (input.tickedTabIds.size) reads.push('restaurantOrders');
  // Numbering an invoice needs only the register's last numbers: it is not read whole for it.
  return reading<CheckoutOutcome>((doc) => {
    // The store describes older shapes loosely; the postings builders want the full entry.
    const transactions = (doc.transactions ?? []) as unknown as Transaction[];
    if (creditSettlementBlocks(transactions, input.booking.id, input.method)) return unchanged(doc, { kind: 'blocked' as const });
    const bookings = (doc.bookings ?? []) as Booking[];
    const current = bookings.find((b) => b.id === input.booking.id);
    if (!current) throw new Error(`Booking ${input.booking.id} no longer exists`);
    if (current.status !== 'checked-in') throw new Error(`Booking ${input.booking.id} is no longer checked in`);
    const gst = input.gst;
    const billTo = gst ? cleanBillTo(gst.billTo) : undefined;
    let stay = current;
    if (gst) {
      stay = { ...current };
      if (billTo) stay.billTo = billTo;
      else delete stay.billTo;
    }
    const batch = buildCheckoutBatch({ ...input, booking: stay }, transactions, bookings, (doc.rooms ?? []) as Room[]);

    const before = registerOf(doc);
    let register = before;
    let invoice: GstDocument | null = null;
    let taxEntries: Transaction[] = [];
    let checkedOut = batch.bookings;
    if (gst?.settings && input.bill.gstLines) {
      const issued = issueDocument(
        register,
        {
          kind: 'invoice',
          source: 'stay',
          bookingId: current.id,
          recipient: stayRecipient(billTo, input.guest),
          interState: !!billTo?.interState,
          placeOfSupply: stayPlaceOfSupply(gst.settings, billTo),
          lines: input.bill.gstLines,
        },
        gst.settings,
        input.now,
      );
      invoice = issued.doc;
      register = issued.register;
      taxEntries = outputTaxPostings({
        doc: invoice,
        now: input.now,
        mode: String(input.method),
        bookingId: current.id,
        receiptNo: current.id,
        debtor: { customerId: current.customerId, name: input.guest?.name?.trim() || 'Guest', phone: input.guest?.phone || undefined },
      });
      const number = invoice.number;
      checkedOut = checkedOut.map((b) => (b.id === current.id ? { ...b, gstInvoiceNo: number } : b));
    }

    let tabs: TabSettlementResult | null = null;
    let tabEntries: Transaction[] = [];
    const tabInvoices: GstDocument[] = [];
    let orders = doc.restaurantOrders;
    if (input.tickedTabIds.size) {
      const list = (doc.restaurantOrders ?? []) as unknown as TabOrder[];
      const chosen = list.filter((o) => input.tickedTabIds.has(o.id) && o.status === 'open');
      tabs = buildTabSettlement({
        now: input.now,
        bookingId: current.id,
        settlement: input.method,
        orders: chosen,
        guest: { customerId: current.customerId, name: input.guest?.name, phone: input.guest?.phone || undefined },
      });
      tabEntries = [...tabs.entries];
      const paid = new Map<string, RestaurantOrder>();
      let k = 10;
      for (const o of tabs.paidOrders as unknown as RestaurantOrder[]) {
        let settled = o;
        if (o.gstRate != null && gst?.tabSettings) {
          const inv = issueOrderInvoice(register, o, gst.tabSettings, input.now + k++, {
            recipientName: input.guest?.name?.trim() || 'Guest',
            mode: 'Journal',
          });
          register = inv.register;
          tabInvoices.push(inv.doc);
          tabEntries.push(...inv.entries);
          settled = inv.order;
        }
        paid.set(o.id, settled);
      }
      orders = (doc.restaurantOrders ?? []).map((o) => paid.get(o.id) ?? o);
    }
    const next: DatabaseDocument = {
      ...doc,
      transactions: [...tabEntries, ...taxEntries, ...batch.transactions] as StoredTransaction[],
      bookings: checkedOut,
      rooms: batch.rooms,
      restaurantOrders: orders,
    };
    if (register !== before) {
      next.gstInvoices = storedRegister(register);
      const ledgers = withGstLedgers((doc.ledgers ?? []) as Ledger[]);
      if (ledgers) next.ledgers = ledgers as DatabaseDocument['ledgers'];
    }
    const done = { kind: 'done' as const, batch: { ...batch, bookings: checkedOut }, tabs };
    return { next, result: gst ? { ...done, invoice, tabInvoices } : done };
  }, reads, input.gst ? { gstInvoices: GST_SERIES } : undefined);
}

export interface InvoiceInput {
  booking: Booking;
  guest: Guest | undefined;
  bill: Bill;
  idx: MasterIndex;
  reference: string;
  typedDate: string;
  departureTime: string;
  method: string;
  discountReason: string;
  narration: string;
  signedInName?: string;
  today: Date;
  /** With GST: the settings, the company billed, and the invoice once it is issued. */
  gst?: BillGst & { issued?: GstDocument };
}

export function identityText(guest: Pick<Guest, 'idProofType' | 'idProofNo'> | undefined): string | undefined {
  if (!guest?.idProofNo) return undefined;
  return [guest.idProofType || 'Aadhaar', guest.idProofNo].join(': ');
}

/** The GST particulars of a stay's bill: the invoice as issued, or the draft of what it will be. */
export function stayGstView(booking: Pick<Booking, 'billTo'>, guest: Guest | undefined, bill: Bill, gst: BillGst & { issued?: GstDocument }): DocumentGst {
  if (gst.issued) return issuedView(gst.issued);
  const billTo = gst.billTo ?? booking.billTo;
  return draftGstView({
    supplierGstin: gst.settings.gstin,
    supplierState: gst.settings.stateCode,
    placeOfSupply: stayPlaceOfSupply(gst.settings, billTo),
    interState: !!billTo?.interState,
    recipient: stayRecipient(billTo, guest),
    lines: bill.gstLines ?? [],
    note: 'Draft — the invoice number is given when the check-out is finalised',
  });
}

/** The tax invoice as the check-out prints it. Tabs are not part of it. */
export function buildInvoiceData(input: InvoiceInput): DocumentData {
  const { booking, bill, idx } = input;
  if (input.gst && bill.gstLines) return gstInvoiceData(input, input.gst);
  const costs: CostLine[] = [{ label: `Room Accomodation(${bill.nights} Nights)`, amount: bill.roomTotal }];
  for (const a of booking.addons ?? []) {
    const qty = num(a.quantity);
    if (qty <= 0) continue;
    const addon = idx.addons.get(a.addonId);
    costs.push({ label: [addon?.name || 'Addon', String(qty)].join(' × '), amount: roundRupees(num(addon?.price) * qty) });
  }
  if (bill.discount > 0) {
    const reason = input.discountReason.trim();
    costs.push({ label: reason ? `Discount — ${reason}` : 'Discount', amount: bill.discount, isDiscount: true });
  }
  if (bill.advance > 0) {
    costs.push({ ...advanceLabel(booking), amount: bill.advance, isAdjustment: true });
  }
  return { ...invoiceFrame(input), costs, total: bill.net };
}

/** With GST the lines, discount and tax are the invoice's; what is settled against it follows. */
function gstInvoiceData(input: InvoiceInput, gst: BillGst & { issued?: GstDocument }): DocumentData {
  const { booking, bill } = input;
  const costs: CostLine[] = [];
  if (bill.advance > 0) costs.push({ ...advanceLabel(booking), amount: bill.advance, isAdjustment: true });
  return { ...invoiceFrame(input), costs, total: bill.net, gst: stayGstView(booking, input.guest, bill, gst) };
}

/** Everything of the check-out document but its money. */
function invoiceFrame(input: InvoiceInput): Omit<DocumentData, 'costs' | 'total'> {
  const { booking, guest, bill, idx } = input;
  const rooms = roomNumbers(booking, idx.rooms);
  return {
    type: 'invoice',
    hotelName: PRODUCT_NAME,
    reference: input.reference,
    date: formatDayMonthYear(input.today),
    customer: {
      name: guest?.name || 'Guest',
      phone: guest?.phone || 'N/A',
      address: guest?.address || undefined,
      idProof: identityText(guest),
    },
    stay: {
      rooms,
      arrival: formatDayMonYear(booking.checkInDate),
      checkout: formatDayMonYear(bill.departure) || input.typedDate || '—',
      arrivalTime: booking.checkInTime || 'N/A',
      checkoutTime: input.departureTime,
      nights: bill.nights,
      members: booking.members,
      purpose: booking.purposeOfVisit || undefined,
    },
    paymentMode: String(input.method).toUpperCase(),
    narration: input.narration.trim() || booking.narration || undefined,
    receptionistName: booking.checkedInBy?.displayName || input.signedInName || undefined,
    receiptNo: booking.id,
  };
}

/** The company as stored on the booking: trimmed, absent when no name is given. */
export function cleanBillTo(b: BillTo | undefined): BillTo | undefined {
  const name = b?.name?.trim();
  if (!b || !name) return undefined;
  const out: BillTo = { name };
  if (b.address?.trim()) out.address = b.address.trim();
  if (b.gstin?.trim()) out.gstin = b.gstin.trim();
  if (b.interState) out.interState = true;
  return out;
}
