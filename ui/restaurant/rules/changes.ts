// Every change the Restaurant page writes, each as one change of the store: the records it checks and
// replaces are those standing at its step of the queue, never the page's copy. A tab paid in another
// window, a ledger linked to a kitchen item by a purchase, a dish removed meanwhile — each is seen,
// and nothing saved since the page last read is written back over.
//
// A change that finds nothing to do returns the document unchanged with its reason; one that must
// not go ahead throws, and the store writes nothing.

import type {
  Booking,
  Customer,
  DatabaseDocument,
  DocumentMember,
  GstDocument,
  Ledger,
  LedgerGroup,
  MenuItem,
  OrderLine,
  RestaurantOrder,
  RestaurantStockItem,
  RestaurantStockLog,
  Transaction,
} from '../../store/types';
import type { Transaction as BookEntry } from '../../books/ledgers';
import { reading, unchanged, type DocumentChange } from '../../books/records';
import { addLinesToOrder, applyPayment, buildOrder, replaceOrder, tabProblem, voidOrder, type CustomerKind, type PaymentType } from '../../books/orders';
import { addOnPostings, gstAddOnPostings, orderPostings, paymentPosting, refundPostings } from '../../books/orderPostings';
import { GST_SERIES, creditNoteDraft, findDocument, issueDocument, registerOf, resolveGstSettings, storedRegister } from '../../books/gst';
import { issueOrderInvoice, withGstLedgers } from '../../books/gstPostings';
import { voidOrderMembers } from '../../books/orderVoid';
import { deductStock, kitchenMovement, reverseOrderStock, saveStockItem, type Movement, type MovementKind, type StockItemForm } from '../../books/kitchenStock';
import { resolveCustomer } from './orders';
import { addNamed, countUsing, moveNamed, renameNamed, saveMenuItem, type MenuItemForm, type Named } from './menu';

const list = <T>(v: unknown): T[] => (Array.isArray(v) ? (v as T[]) : []);
// The store's transaction shape is the books' entry described loosely.
const entries = (doc: DatabaseDocument) => list<BookEntry>(doc.transactions);
const asStored = (txs: BookEntry[]) => txs as unknown as Transaction[];
// GST as the document holds it: null while it was never configured.
const gstSettingsOf = (doc: DatabaseDocument) => (doc.gstSettings ? resolveGstSettings(doc.gstSettings) : null);

// ---------------------------------------------------------------------------------------------
// Orders

export interface PlaceOrderInput {
  now: number;
  reference: string;
  kind: CustomerKind;
  paymentType: PaymentType;
  bookingId?: string;
  /** A guest picked from the look-up. */
  guestId?: string;
  name: string;
  phone: string;
  email: string;
  tableNo?: string;
  lines: OrderLine[];
  discount: number;
  mode: string;
  waiterName?: string;
  /** The restaurant's GST rate when GST is on: the order is taxed at it and invoiced when paid. */
  gstRate?: number;
}

/**
 * Places an order: the order, its kitchen stock, its postings and, for a new walk-in, the guest. A
 * bill paid at once under GST is a tax invoice at once: its number is taken in the same change.
 */
export function placeOrderChange(i: PlaceOrderInput): DocumentChange<{ order: RestaurantOrder; created?: Customer }> {
  return reading<{ order: RestaurantOrder; created?: Customer }>((doc) => {
    const booking = i.kind === 'inside' ? list<Booking>(doc.bookings).find((b) => b.id === i.bookingId) : undefined;
    if (i.kind === 'inside' && !booking) throw new Error('Booking not found');
    const customers = list<Customer>(doc.customers);
    const who = resolveCustomer({
      kind: i.kind,
      bookingCustomerId: booking?.customerId,
      guestId: i.guestId,
      name: i.name,
      phone: i.phone,
      email: i.email,
      customers,
      now: i.now,
    });
    const order = buildOrder({
      now: i.now,
      reference: i.reference,
      kind: i.kind,
      paymentType: i.paymentType,
      customerId: who.customerId,
      bookingId: booking?.id,
      tableNo: i.tableNo,
      lines: i.lines,
      discount: i.discount,
      mode: i.mode,
      waiterName: i.waiterName,
      gstRate: i.gstRate,
    });
    const taken = deductStock({
      lines: i.lines,
      menuItems: list<MenuItem>(doc.menuItems),
      stock: list<RestaurantStockItem>(doc.restaurantStock),
      label: `Order ${i.reference}`,
      orderId: order.id,
      orderRef: i.reference,
      now: i.now,
    });
    let placed = order;
    let invoiceEntries: BookEntry[] = [];
    const settings = gstSettingsOf(doc);
    const next: DatabaseDocument = { ...doc };
    if (i.gstRate != null && i.paymentType === 'prepaid' && settings) {
      const recipientName = who.created?.name || customers.find((c) => c.id === who.customerId)?.name || i.name.trim();
      const inv = issueOrderInvoice(registerOf(doc), order, settings, i.now, { recipientName, mode: i.mode });
      placed = inv.order;
      invoiceEntries = inv.entries;
      next.gstInvoices = storedRegister(inv.register);
      const ledgers = withGstLedgers(list<Ledger>(doc.ledgers));
      if (ledgers) next.ledgers = ledgers;
    }
    next.restaurantStock = taken.stock;
    next.restaurantStockLogs = [...taken.logs, ...list<RestaurantStockLog>(doc.restaurantStockLogs)];
    next.transactions = asStored([...invoiceEntries, ...orderPostings(order, i.now), ...taken.transactions, ...entries(doc)]);
    next.restaurantOrders = [placed, ...list<RestaurantOrder>(doc.restaurantOrders)];
    if (who.created) next.customers = [who.created, ...customers];
    return { next, result: { order: placed, created: who.created } };
  }, PLACE_ORDER_READS, { gstInvoices: GST_SERIES });
}

const PLACE_ORDER_READS: readonly DocumentMember[] = [
  'bookings',
  'customers',
  'menuItems',
  'restaurantStock',
  'restaurantStockLogs',
  'restaurantOrders',
  'transactions',
  'ledgers',
  'gstSettings',
];

/** Adds lines to a tab that is still open; a tab gone or closed meanwhile refuses with the reason. */
export function addToTabChange(orderId: string, reference: string, lines: OrderLine[], now: number): DocumentChange<RestaurantOrder> {
  return (doc) => {
    const orders = list<RestaurantOrder>(doc.restaurantOrders);
    const current = orders.find((o) => o.id === orderId);
    const problem = tabProblem(current, reference);
    if (problem || !current) throw new Error(problem ?? `Tab ${reference} no longer exists`);
    const taken = deductStock({
      lines,
      menuItems: list<MenuItem>(doc.menuItems),
      stock: list<RestaurantStockItem>(doc.restaurantStock),
      label: `Tab ${current.reference} (added)`,
      orderId: current.id,
      orderRef: current.reference,
      now,
    });
    const next = addLinesToOrder(current, lines);
    // A tab opened under GST owes its tax with its invoice, when it is settled.
    const postings = current.gstRate != null ? gstAddOnPostings(current, next, lines, now) : addOnPostings(current, lines, now);
    return {
      next: {
        ...doc,
        restaurantStock: taken.stock,
        restaurantStockLogs: [...taken.logs, ...list<RestaurantStockLog>(doc.restaurantStockLogs)],
        transactions: asStored([...postings, ...taken.transactions, ...entries(doc)]),
        restaurantOrders: replaceOrder(orders, next),
      },
      result: next,
    };
  };
}

export type PaymentOutcome =
  | { kind: 'missing'; message: string }
  | { kind: 'closed'; message: string }
  | { kind: 'recorded'; order: RestaurantOrder; settled: boolean; paymentId: string };

/**
 * A payment on a tab, in whole rupees as typed; a tab gone or closed meanwhile takes nothing. The
 * payment that settles a tab opened under GST also issues its tax invoice, so the number belongs to
 * a tab that is paid.
 */
export function tabPaymentChange(orderId: string, reference: string, amount: number, mode: string, now: number): DocumentChange<PaymentOutcome> {
  return reading<PaymentOutcome>((doc) => {
    const orders = list<RestaurantOrder>(doc.restaurantOrders);
    const current = orders.find((o) => o.id === orderId);
    if (!current) return unchanged(doc, { kind: 'missing' as const, message: `Tab ${reference} no longer exists` });
    if (current.status !== 'open') return unchanged(doc, { kind: 'closed' as const, message: `Tab ${reference} is already ${current.status}` });
    const r = applyPayment(current, amount, mode, now);
    const posted: BookEntry[] = [paymentPosting(current, r.payment, now)];
    let paid = r.order;
    const next: DatabaseDocument = { ...doc };
    const settings = current.gstRate != null && r.settled ? gstSettingsOf(doc) : null;
    if (settings) {
      const customer = list<Customer>(doc.customers).find((c) => c.id === current.customerId);
      const inv = issueOrderInvoice(registerOf(doc), r.order, settings, now + 1, { recipientName: customer?.name || 'Walk-in Guest', mode: 'Journal' });
      posted.push(...inv.entries);
      paid = inv.order;
      next.gstInvoices = storedRegister(inv.register);
      const ledgers = withGstLedgers(list<Ledger>(doc.ledgers));
      if (ledgers) next.ledgers = ledgers;
    }
    next.transactions = asStored([...posted, ...entries(doc)]);
    next.restaurantOrders = replaceOrder(orders, paid);
    return { next, result: { kind: 'recorded' as const, order: paid, settled: r.settled, paymentId: r.payment.id } };
  }, ['restaurantOrders', 'customers', 'transactions', 'ledgers', 'gstSettings'], { gstInvoices: GST_SERIES });
}

/**
 * Voids a tab: stock back, every posting that names it gone. Only an open tab: one paid meanwhile
 * (in another window, or with a check-out) keeps its receipts and is refunded instead.
 */
export function voidTabChange(orderId: string, reference: string, now: number): DocumentChange<RestaurantOrder> {
  return (doc) => {
    const problem = tabProblem(list<RestaurantOrder>(doc.restaurantOrders).find((o) => o.id === orderId), reference);
    if (problem) throw new Error(problem);
    const v = voidOrderMembers({
      orderId,
      reason: 'Manual void',
      orders: list<RestaurantOrder>(doc.restaurantOrders),
      stock: list<RestaurantStockItem>(doc.restaurantStock),
      logs: list<RestaurantStockLog>(doc.restaurantStockLogs),
      transactions: entries(doc),
      now,
    });
    if (!v) throw new Error(`Tab ${reference} no longer exists`);
    return {
      next: {
        ...doc,
        restaurantStock: v.restaurantStock,
        restaurantStockLogs: v.restaurantStockLogs,
        transactions: asStored(v.transactions),
        restaurantOrders: v.restaurantOrders,
      },
      result: v.order,
    };
  };
}

export const NOTHING_PAID = 'Nothing paid yet — use Void instead';

/**
 * Refunds a paid order: stock back, its postings undone, the money paid out as a Payment voucher.
 * Only once: a second refund from a history that was not yet refreshed would put the stock back
 * again and pay out twice. An order with a tax invoice gets a credit note for the whole of it,
 * numbered in the same change; the undoing of its postings takes the tax back off the output tax
 * ledgers.
 */
export function refundChange(orderId: string, reference: string, now: number): DocumentChange<{ order: RestaurantOrder; creditNote: GstDocument | null }> {
  return (doc) => {
    const orders = list<RestaurantOrder>(doc.restaurantOrders);
    const current = orders.find((o) => o.id === orderId);
    if (!current) throw new Error(`Order ${reference} no longer exists`);
    if (current.status !== 'paid') throw new Error(`Order ${reference} is already ${current.status}`);
    if (!(Number(current.amountPaid) > 0)) throw new Error(NOTHING_PAID);
    const back = reverseOrderStock(current, list<RestaurantStockItem>(doc.restaurantStock), list<RestaurantStockLog>(doc.restaurantStockLogs), entries(doc), now);
    const refunded = voidOrder(current, 'Refunded', now);
    const register = doc.gstInvoices ?? [];
    const invoice = current.gstInvoiceNo ? findDocument(register, current.gstInvoiceNo) : undefined;
    const settings = invoice?.status === 'issued' ? gstSettingsOf(doc) : null;
    const note = invoice && settings ? issueDocument(register, creditNoteDraft(invoice), settings, now) : null;
    return {
      next: {
        ...doc,
        ...(note ? { gstInvoices: note.register } : {}),
        restaurantStock: back.stock,
        restaurantStockLogs: back.logs,
        transactions: asStored([...refundPostings(back.transactions, current, now), ...back.transactions]),
        restaurantOrders: replaceOrder(orders, refunded),
      },
      result: { order: refunded, creditNote: note?.doc ?? null },
    };
  };
}

// ---------------------------------------------------------------------------------------------
// Kitchen stock

const gone = (what: string) => new Error(`${what} no longer exists`);

export interface MovementRequest {
  itemId: string;
  kind: MovementKind;
  quantityText: string;
  priceText: string;
  note: string;
  now: number;
}

/** Buy, use or adjust, on the item as it stands; a first purchase with a value links a new ledger. */
export function kitchenMovementChange(m: MovementRequest): DocumentChange<{ warning: string } | Movement> {
  return (doc) => {
    const stock = list<RestaurantStockItem>(doc.restaurantStock);
    const item = stock.find((s) => s.id === m.itemId);
    if (!item) throw gone('This stock item');
    const r = kitchenMovement({
      item,
      kind: m.kind,
      quantityText: m.quantityText,
      priceText: m.kind === 'purchase' ? m.priceText : '',
      note: m.note,
      ledgers: list<Ledger>(doc.ledgers),
      groups: list<LedgerGroup>(doc.ledgerGroups),
      now: m.now,
    });
    if ('warning' in r) return unchanged(doc, r);
    const next: DatabaseDocument = {
      ...doc,
      restaurantStock: stock.map((s) => (s.id === item.id ? r.item : s)),
      restaurantStockLogs: [r.log, ...list<RestaurantStockLog>(doc.restaurantStockLogs)],
    };
    if (r.ledger) next.ledgers = [...list<Ledger>(doc.ledgers), r.ledger];
    if (r.transaction) next.transactions = asStored([r.transaction, ...entries(doc)]);
    return { next, result: r };
  };
}

/** A kitchen item saved from its dialog; an edit keeps what the item holds now (stock, ledger link). */
export function saveStockItemChange(
  form: StockItemForm,
  itemId: string | undefined,
  now: number,
): DocumentChange<{ warning: string } | { item: RestaurantStockItem }> {
  return (doc) => {
    const stock = list<RestaurantStockItem>(doc.restaurantStock);
    const existing = itemId ? stock.find((s) => s.id === itemId) : undefined;
    if (itemId && !existing) throw gone('This stock item');
    const r = saveStockItem(form, existing, now);
    if ('warning' in r) return unchanged(doc, r);
    const next: DatabaseDocument = {
      ...doc,
      restaurantStock: existing ? stock.map((s) => (s.id === existing.id ? r.item : s)) : [r.item, ...stock],
    };
    if (r.log) next.restaurantStockLogs = [r.log, ...list<RestaurantStockLog>(doc.restaurantStockLogs)];
    return { next, result: { item: r.item } };
  };
}

/** Hides a kitchen item from menus and recipes; its history stays. */
export function disableStockItemChange(itemId: string): DocumentChange<void> {
  return (doc) => {
    const stock = list<RestaurantStockItem>(doc.restaurantStock);
    if (!stock.some((s) => s.id === itemId)) throw gone('This stock item');
    return { next: { ...doc, restaurantStock: stock.map((s) => (s.id === itemId ? { ...s, isActive: false } : s)) }, result: undefined };
  };
}

// ---------------------------------------------------------------------------------------------
// The menu

export function saveMenuItemChange(form: MenuItemForm, itemId: string | undefined, now: number): DocumentChange<{ warning: string } | { item: MenuItem }> {
  return (doc) => {
    const items = list<MenuItem>(doc.menuItems);
    const existing = itemId ? items.find((m) => m.id === itemId) : undefined;
    if (itemId && !existing) throw gone('This menu item');
    const r = saveMenuItem(form, existing, now);
    if ('warning' in r) return unchanged(doc, r);
    return { next: { ...doc, menuItems: existing ? items.map((m) => (m.id === existing.id ? r.item : m)) : [r.item, ...items] }, result: r };
  };
}

/** Remove (false) or Restore (true) a dish in the POS. */
export function setMenuItemActiveChange(itemId: string, active: boolean): DocumentChange<void> {
  return (doc) => {
    const items = list<MenuItem>(doc.menuItems);
    if (!items.some((m) => m.id === itemId)) throw gone('This menu item');
    return { next: { ...doc, menuItems: items.map((m) => (m.id === itemId ? { ...m, isActive: active } : m)) }, result: undefined };
  };
}

// ---------------------------------------------------------------------------------------------
// Named lists: menu categories, stock categories, stock units

/** A list of names and the records that carry one of them by name. */
export interface NamedPlace {
  list: 'menuCategories' | 'stockCategories' | 'stockUnits';
  items: 'menuItems' | 'restaurantStock';
  field: 'category' | 'unit';
}

export const MENU_CATEGORIES: NamedPlace = { list: 'menuCategories', items: 'menuItems', field: 'category' };
export const STOCK_CATEGORIES: NamedPlace = { list: 'stockCategories', items: 'restaurantStock', field: 'category' };
export const STOCK_UNITS: NamedPlace = { list: 'stockUnits', items: 'restaurantStock', field: 'unit' };

type Carrier = Record<string, unknown>;
const namesOf = (doc: DatabaseDocument, p: NamedPlace) => list<Named>(doc[p.list]);
const carriersOf = (doc: DatabaseDocument, p: NamedPlace) => list<Carrier>(doc[p.items]);

export function addNamedChange(p: NamedPlace, text: string, idPrefix: string, duplicateWarning: string, now: number): DocumentChange<ReturnType<typeof addNamed>> {
  return (doc) => {
    const r = addNamed<Named>(namesOf(doc, p), text, idPrefix, duplicateWarning, now);
    if (!r || 'warning' in r) return unchanged(doc, r);
    return { next: { ...doc, [p.list]: r.list }, result: r };
  };
}

export function renameNamedChange(p: NamedPlace, id: string, text: string, duplicateWarning: string): DocumentChange<ReturnType<typeof renameNamed>> {
  return (doc) => {
    const r = renameNamed<Named, Carrier>(namesOf(doc, p), id, text, carriersOf(doc, p), p.field, duplicateWarning);
    if (!r || 'warning' in r) return unchanged(doc, r);
    return { next: { ...doc, [p.list]: r.list, [p.items]: r.items }, result: r };
  };
}

export function moveNamedChange(p: NamedPlace, id: string, dir: -1 | 1): DocumentChange<void> {
  return (doc) => ({ next: { ...doc, [p.list]: moveNamed(namesOf(doc, p), id, dir) }, result: undefined });
}

/** Deletes a name; the records that carry it keep it as free text. Reports how many do. */
export function deleteNamedChange(p: NamedPlace, id: string): DocumentChange<{ name: string; used: number } | null> {
  return (doc) => {
    const names = namesOf(doc, p);
    const entry = names.find((x) => x.id === id);
    if (!entry) return unchanged(doc, null);
    const used = countUsing(carriersOf(doc, p), p.field, entry.name);
    return { next: { ...doc, [p.list]: names.filter((x) => x.id !== id) }, result: { name: entry.name, used } };
  };
}
