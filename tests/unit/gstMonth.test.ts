// A worked month of a GST-registered hotel, run through the same rules the desk, the restaurant
// and the Finance page use: 30 stays across both slabs, a company guest with a GSTIN whose bill is
// corrected afterwards, a deleted stay, restaurant bills, tabs (one settled with a check-out), and a
// refund. Every invoice's tax, the return's sections, the ledgers and the balance sheet must agree
// to the rupee.
import { describe, expect, test } from 'vitest';
import { defaultLedgerGroups, systemLedgers } from '../../ui/store/defaults';
import type { Booking, Customer, DatabaseDocument, GstDocument, GstSettings, MenuItem, RestaurantOrder, Room, RoomType, Transaction } from '../../ui/store/types';
import { cancelDocument, creditNoteDraft, defaultGstSettings, findDocument, issueDocument, stayLines, stayRecipient } from '../../ui/books/gst';
import { issueOrderInvoice, outputTaxPostings, reissueStayInvoice } from '../../ui/books/gstPostings';
import { applyPayment, addLinesToOrder, buildOrder, orderLines, replaceOrder, voidOrder } from '../../ui/books/orders';
import { gstAddOnPostings, orderPostings, paymentPosting, refundPostings } from '../../ui/books/orderPostings';
import { buildAdvanceReceipt, removeBookingPostings, resyncCheckedOutLedger } from '../../ui/books/stayPostings';
import { ledgerBalances, OUTPUT_CGST, OUTPUT_SGST } from '../../ui/books/ledgers';
import { collectGuestCredit } from '../../ui/books/guestCredit';
import { checkoutChange, computeBill, indexMasters } from '../../ui/frontoffice/billing/rules';
import { auditTotals } from '../../ui/accounts/rules/balanceAudit';
import { buildGstr1, CSV_HEADERS, gstr1CsvFiles, gstr1Json, outputTaxByMonth } from '../../ui/accounts/rules/gstReturn';

const settings: GstSettings = { ...defaultGstSettings(), enabled: true, gstin: '29AAGCB7383J1Z4', stateCode: '29' };
const COMPANY = { name: 'Infosys Travel Desk', address: 'Electronics City, Bengaluru', gstin: '29AAACI1681G1ZL' };

// Tariffs chosen around the threshold: ₹7,500 is the lower slab, ₹7,501 the upper.
const roomTypes: RoomType[] = [
  { id: 't3000', name: 'Standard', price: 3000, features: [] },
  { id: 't7500', name: 'Deluxe', price: 7500, features: [] },
  { id: 't7501', name: 'Premier', price: 7501, features: [] },
  { id: 't8000', name: 'Club', price: 8000, features: [] },
  { id: 't12000', name: 'Suite', price: 12000, features: [] },
];
const rooms: Room[] = roomTypes.flatMap((t, i) =>
  [0, 1].map((k) => ({ id: `r${i}${k}`, number: `${i + 1}0${k + 1}`, typeId: t.id, floor: '1st Floor', status: 'occupied' })),
);
const addons = [{ id: 'bed', name: 'Extra Bed', category: 'General', price: 1000 }];
const idx = indexMasters({ rooms, roomTypes, addons, services: [] });
const menu: MenuItem[] = [
  { id: 'thali', name: 'Veg Thali', category: 'Main Course', price: 210 },
  { id: 'lassi', name: 'Lassi', category: 'Beverages', price: 65 },
  { id: 'biryani', name: 'Chicken Biryani', category: 'Rice & Biryani', price: 345 },
];

const at = (day: number, hour: number, minute = 0) => new Date(2025, 9, day, hour, minute).getTime();
const METHODS = ['Cash', 'Online', 'Bank', 'Credit'] as const;

interface Stay {
  typeId: string;
  nights: number;
  discount?: number;
  advance?: number;
  company?: boolean;
  extraBed?: number;
}

// 30 stays: the threshold cases first, then a spread over both slabs and both months' halves.
const STAYS: Stay[] = [
  { typeId: 't7500', nights: 2 },
  { typeId: 't7501', nights: 2 },
  { typeId: 't8000', nights: 1, discount: 600 },
  { typeId: 't12000', nights: 3, company: true, advance: 10000 },
  ...Array.from({ length: 26 }, (_, i): Stay => ({
    typeId: roomTypes[i % roomTypes.length].id,
    nights: 1 + (i % 4),
    discount: i % 5 === 0 ? 250 : 0,
    advance: i % 3 === 0 ? 2000 : 0,
    extraBed: i % 7 === 0 ? 1 : 0,
  })),
];

/** The members of the document the month touches. */
interface MonthState {
  transactions: Transaction[];
  bookings: Booking[];
  rooms: Room[];
  restaurantOrders: RestaurantOrder[];
  gstInvoices: GstDocument[];
  ledgers: ReturnType<typeof systemLedgers>;
}

function runMonth() {
  const state: MonthState = {
    transactions: [],
    bookings: [],
    rooms,
    restaurantOrders: [],
    gstInvoices: [],
    ledgers: systemLedgers(),
  };
  const customers: Customer[] = [];

  // A tab of the first stay's guest, settled with its check-out.
  const tabOf = (bookingId: string, now: number): RestaurantOrder => {
    const order = buildOrder({
      now, reference: `251001-SBI-${now % 10000}-R`, kind: 'inside', paymentType: 'postpaid', customerId: 'g0', bookingId,
      lines: orderLines({ thali: 2, lassi: 2 }, menu, false, now), discount: 0, mode: 'Cash', gstRate: settings.restaurantRate,
    });
    state.transactions = [...orderPostings(order, now), ...state.transactions];
    state.restaurantOrders = [order, ...state.restaurantOrders];
    return order;
  };

  STAYS.forEach((s, i) => {
    const day = 1 + (i % 27);
    const checkIn = at(day, 14);
    const room = rooms.find((r) => r.typeId === s.typeId)!;
    const guest: Customer = { id: `g${i}`, name: `Guest ${i}`, phone: `90000000${String(i).padStart(2, '0')}` };
    customers.push(guest);
    const booking: Booking = {
      id: `2510${String(day).padStart(2, '0')}-SBI-${String(i + 1).padStart(4, '0')}`,
      customerId: guest.id,
      roomIds: [room.id],
      checkInDate: new Date(checkIn).toISOString(),
      checkInTime: '14:00',
      checkOutDate: '',
      checkOutTime: '',
      status: 'checked-in',
      members: { males: 1, females: 0, children: 0 },
      advancePayment: s.advance ?? 0,
      advancePaymentMode: s.advance ? 'Cash' : undefined,
      addons: s.extraBed ? [{ addonId: 'bed', quantity: s.extraBed, date: '' }] : [],
      services: [],
      bookingDate: new Date(checkIn).toISOString(),
      ...(s.company ? { billTo: COMPANY } : {}),
    };
    state.bookings = [...state.bookings, booking];
    if (s.advance) {
      state.transactions = [buildAdvanceReceipt({ now: checkIn, bookingId: booking.id, advance: s.advance, bookingStatus: 'checked-in' }).entry, ...state.transactions];
    }
    const tab = i === 0 ? tabOf(booking.id, checkIn + 3_600_000) : null;
    const departure = new Date(checkIn + s.nights * 86_400_000 - 3 * 3_600_000);
    const now = departure.getTime();
    const bill = computeBill(booking, idx, departure, s.discount ?? 0, { settings, billTo: booking.billTo });
    const method = METHODS[i % METHODS.length];
    const r = checkoutChange({
      booking, guest, bill, departureTime: '11:00', method, discountReason: s.discount ? 'Corporate rate' : '', narration: '',
      tickedTabCount: tab ? 1 : 0, now, tickedTabIds: new Set(tab ? [tab.id] : []),
      gst: { settings, tabSettings: settings, billTo: booking.billTo },
    })(state as unknown as DatabaseDocument);
    expect(r.result.kind).toBe('done');
    Object.assign(state, r.next);
  });

  // The company's bill corrected a week later: a discount agreed after check-out. The invoice is
  // not rewritten: a credit note reverses it and a new invoice states the corrected bill.
  const company = state.bookings.find((b) => b.billTo)!;
  const correctedAt = at(20, 10);
  const discount = 3000;
  const lines = stayLines(company, idx, { nights: 3, discount, slabs: settings.slabs, interState: false });
  const resynced = resyncCheckedOutLedger(state.transactions, {
    now: correctedAt, booking: company, previousCheckOutDate: company.checkOutDate, nights: 3, roomTotal: 36000, extrasTotal: 0,
    advance: company.advancePayment, discount, guestName: 'Guest 3',
  });
  const again = reissueStayInvoice(
    state.gstInvoices,
    findDocument(state.gstInvoices, company.gstInvoiceNo)!,
    { kind: 'invoice', source: 'stay', bookingId: company.id, recipient: stayRecipient(company.billTo, undefined), lines },
    settings,
    correctedAt,
    { mode: company.paymentMode || 'Cash', bookingId: company.id, debtor: { customerId: company.customerId, name: 'Guest 3' } },
  );
  state.transactions = [...again.entries, ...resynced.transactions];
  state.gstInvoices = again.register;
  state.bookings = state.bookings.map((b) => (b.id === company.id ? { ...b, gstInvoiceNo: again.invoice!.number, discount } : b));

  // A stay deleted by mistake: its invoice keeps its number, cancelled, and its postings go.
  const deleted = state.bookings[9];
  state.transactions = removeBookingPostings(state.transactions, deleted.id).transactions;
  state.gstInvoices = cancelDocument(state.gstInvoices, deleted.gstInvoiceNo!, 'Booking deleted', new Date(at(25, 9)).toISOString());
  state.bookings = state.bookings.filter((b) => b.id !== deleted.id);

  // Restaurant: twelve bills paid at the table, one with a discount that lowers the taxable value.
  for (let k = 0; k < 12; k++) {
    const now = at(2 + 2 * k, 20, k);
    const order = buildOrder({
      now, reference: `2510-SBI-${1000 + k}-R`, kind: 'outside', paymentType: 'prepaid', customerId: `w${k}`,
      lines: orderLines({ thali: 1 + (k % 3), lassi: k % 2, biryani: k % 4 === 0 ? 1 : 0 }, menu, false, now),
      discount: k === 5 ? 100 : 0, mode: k % 2 ? 'Cash' : 'Online', gstRate: settings.restaurantRate,
    });
    const inv = issueOrderInvoice(state.gstInvoices, order, settings, now, { recipientName: `Walk-in ${k}`, mode: order.payments[0].mode });
    state.gstInvoices = inv.register;
    state.transactions = [...orderPostings(order, now), ...inv.entries, ...state.transactions];
    state.restaurantOrders = [inv.order, ...state.restaurantOrders];
  }

  // A walk-in's tab: opened, more items added, paid in two parts; the second settles and invoices it.
  const opened = at(12, 19);
  const tab = buildOrder({
    now: opened, reference: '251012-SBI-2001-R', kind: 'outside', paymentType: 'postpaid', customerId: 'w99',
    lines: orderLines({ biryani: 2 }, menu, false, opened), discount: 50, mode: 'Cash', gstRate: settings.restaurantRate,
  });
  state.transactions = [...orderPostings(tab, opened), ...state.transactions];
  const more = orderLines({ lassi: 3 }, menu, false, opened + 60_000);
  const grown = addLinesToOrder(tab, more);
  state.transactions = [...gstAddOnPostings(tab, grown, more, opened + 60_000), ...state.transactions];
  const first = applyPayment(grown, 300, 'Cash', opened + 120_000);
  state.transactions = [paymentPosting(grown, first.payment, opened + 120_000), ...state.transactions];
  const second = applyPayment(first.order, first.order.balance, 'Online', opened + 180_000);
  expect(second.settled).toBe(true);
  state.transactions = [paymentPosting(first.order, second.payment, opened + 180_000), ...state.transactions];
  const tabInvoice = issueOrderInvoice(state.gstInvoices, second.order, settings, opened + 180_001, { recipientName: 'Walk-in 99', mode: 'Journal' });
  state.gstInvoices = tabInvoice.register;
  state.transactions = [...tabInvoice.entries, ...state.transactions];
  state.restaurantOrders = [tabInvoice.order, ...state.restaurantOrders];

  // A paid bill refunded: the credit note reverses its invoice, the refund undoes its postings.
  const refunded = state.restaurantOrders.find((o) => o.paymentType === 'prepaid' && o.reference.endsWith('1003-R'))!;
  const refundAt = at(26, 12);
  const note = issueDocument(state.gstInvoices, creditNoteDraft(findDocument(state.gstInvoices, refunded.gstInvoiceNo)!), settings, refundAt);
  state.gstInvoices = note.register;
  state.transactions = [...refundPostings(state.transactions, refunded, refundAt), ...state.transactions];
  state.restaurantOrders = replaceOrder(state.restaurantOrders, voidOrder(refunded, 'Refunded', refundAt));

  return { state, company, deleted, refunded, tabInvoice: tabInvoice.doc, note: note.doc };
}

const sum = (docs: readonly GstDocument[], key: 'taxable' | 'cgst' | 'sgst' | 'igst', sign: (d: GstDocument) => number = () => 1) =>
  docs.reduce((s, d) => s + sign(d) * d[key], 0);

describe('a worked month under GST', () => {
  const m = runMonth();
  const register = m.state.gstInvoices;
  const g = buildGstr1({ register, month: '2025-10', gstin: settings.gstin, transactions: m.state.transactions });

  test('the threshold cases are taxed by the value of a unit per day', () => {
    const rateOf = (bookingIndex: number) => findDocument(register, m.state.bookings[bookingIndex].gstInvoiceNo)!.lines[0];
    expect(rateOf(0)).toMatchObject({ value: 15000, taxable: 15000, rate: 5, cgst: 375, sgst: 375 });
    expect(rateOf(1)).toMatchObject({ value: 15002, taxable: 15002, rate: 18, cgst: 1350, sgst: 1350 });
    expect(rateOf(2)).toMatchObject({ value: 8000, discount: 600, taxable: 7400, rate: 5, cgst: 185, sgst: 185 });
  });

  test("every invoice's tax is its lines' tax, CGST equal to SGST, and its value the taxable value plus tax", () => {
    for (const d of register) {
      expect(d.cgst).toBe(d.lines.reduce((s, l) => s + l.cgst, 0));
      expect(d.sgst).toBe(d.cgst);
      expect(d.total).toBe(d.taxable + d.cgst + d.sgst + d.igst);
      expect(d.number).toMatch(/^(INV|CN)\/25-26\/\d{4}$/);
    }
  });

  test('the return: the company in B2B and its credit note in CDNR, everyone else in B2C small net of their credit note', () => {
    expect(g.b2b.map((i) => i.gstin)).toEqual([COMPANY.gstin, COMPANY.gstin]);
    expect(g.cdnr).toHaveLength(1);
    expect(g.cdnr[0]).toMatchObject({ gstin: COMPANY.gstin, against: g.b2b[0].number });
    expect(g.b2cCreditNotes).toMatchObject({ count: 1, cgst: m.note.cgst });

    const issued = register.filter((d) => d.status === 'issued');
    const b2c = issued.filter((d) => !d.recipient.gstin);
    const signed = (d: GstDocument) => (d.kind === 'credit_note' ? -1 : 1);
    const b2csTotals = g.b2cs.reduce((t, r) => ({ taxable: t.taxable + r.taxable, cgst: t.cgst + r.cgst }), { taxable: 0, cgst: 0 });
    expect(b2csTotals).toEqual({ taxable: sum(b2c, 'taxable', signed), cgst: sum(b2c, 'cgst', signed) });
    expect(g.b2cs.map((r) => [r.pos, r.rate])).toEqual([
      ['29', 5],
      ['29', 18],
    ]);
    expect(g.tax).toEqual({ taxable: sum(issued, 'taxable', signed), cgst: sum(issued, 'cgst', signed), sgst: sum(issued, 'sgst', signed), igst: 0 });
    const hsn = [...g.hsnB2b, ...g.hsnB2c];
    expect(hsn.reduce((s, r) => s + r.cgst, 0)).toBe(g.tax.cgst);
    expect([...new Set(hsn.map((r) => r.sac))].sort()).toEqual(['996311', '996331']);
  });

  test('documents issued: one gap-free series per kind, the deleted stay counted cancelled', () => {
    const invoices = register.filter((d) => d.kind === 'invoice');
    // 30 stays, the first stay's tab, the company's new invoice, twelve bills and the walk-in's tab.
    expect(invoices).toHaveLength(30 + 1 + 1 + 12 + 1);
    expect(g.docs).toEqual([
      { nature: 'Invoices for outward supply', docNum: 1, from: 'INV/25-26/0001', to: `INV/25-26/00${invoices.length}`, total: invoices.length, cancelled: 1, net: invoices.length - 1 },
      { nature: 'Credit Note', docNum: 5, from: 'CN/25-26/0001', to: 'CN/25-26/0002', total: 2, cancelled: 0, net: 2 },
    ]);
    expect(findDocument(register, m.deleted.gstInvoiceNo)?.status).toBe('cancelled');
  });

  test('the output tax ledgers for the month hold exactly the return tax', () => {
    expect(g.reconciled).toBe(true);
    expect(g.ledgers).toEqual({ cgst: g.tax.cgst, sgst: g.tax.sgst, igst: 0 });
    const balances = ledgerBalances([...m.state.ledgers], m.state.transactions, defaultLedgerGroups());
    expect(balances.get(OUTPUT_CGST)?.netBal).toBe(g.tax.cgst);
    expect(balances.get(OUTPUT_SGST)?.netBal).toBe(g.tax.sgst);
  });

  test('the books balance: every posting has its other side', () => {
    const t = auditTotals({ transactions: m.state.transactions, ledgers: m.state.ledgers, groups: defaultLedgerGroups() });
    expect(Math.abs(t.difference)).toBeLessThan(0.005);
    // Receivables of the tabs are cleared, tax included.
    expect(ledgerBalances([...m.state.ledgers], m.state.transactions, defaultLedgerGroups()).get('l8')?.netBal).toBe(0);
  });

  test('a Pay Later guest owes the tax with the bill', () => {
    const credit = m.state.bookings.filter((b) => b.paymentMode === 'Credit');
    expect(credit.length).toBeGreaterThan(3);
    const owed = collectGuestCredit(m.state.transactions);
    for (const b of credit) {
      const inv = findDocument(register, b.gstInvoiceNo)!;
      const account = owed.find((a) => a.customerId === b.customerId)!;
      // What the guest owes is the invoice (its taxable value already after the discount) less the advance.
      expect(account.outstanding).toBe(inv.total - (Number(b.advancePayment) || 0));
    }
  });

  test('the CSV files carry the offline tool headers, and their rows sum to the return', () => {
    const files = Object.fromEntries(gstr1CsvFiles(g).map((f) => [f.name, f.text.split('\r\n')]));
    expect(Object.keys(files)).toEqual(['b2b.csv', 'b2cs.csv', 'cdnr.csv', 'hsn(b2b).csv', 'hsn(b2c).csv', 'docs.csv']);
    expect(files['b2b.csv'][0]).toBe(CSV_HEADERS.b2b);
    expect(files['b2cs.csv'][0]).toBe(CSV_HEADERS.b2cs);
    expect(files['cdnr.csv'][0]).toBe(CSV_HEADERS.cdnr);
    expect(files['hsn(b2b).csv'][0]).toBe(CSV_HEADERS.hsn);
    expect(files['docs.csv'][0]).toBe(CSV_HEADERS.docs);
    const b2csTaxable = files['b2cs.csv'].slice(1).filter(Boolean).reduce((s, line) => s + Number(line.split(',')[4]), 0);
    expect(b2csTaxable).toBe(g.b2cs.reduce((s, r) => s + r.taxable, 0));
    const b2b = files['b2b.csv'][1].split(',');
    expect(b2b.slice(0, 3)).toEqual([COMPANY.gstin, COMPANY.name, g.b2b[0].number]);
    expect(b2b[3]).toMatch(/^\d{2}-Oct-2025$/);
    expect(b2b[5]).toBe('29-Karnataka');
  });

  test('the JSON has the portal fields and the same tax', () => {
    const j = gstr1Json(g, '29') as {
      fp: string;
      b2b: { ctin: string; inv: { idt: string; itms: { itm_det: { camt: number } }[] }[] }[];
      b2cs: { sply_ty: string; typ: string; camt: number }[];
      hsn: { hsn_b2b: unknown[]; hsn_b2c: { camt: number }[] };
      doc_issue: { doc_det: { doc_num: number }[] };
    };
    expect(j.fp).toBe('102025');
    expect(j.b2b[0].ctin).toBe(COMPANY.gstin);
    expect(j.b2b[0].inv[0].idt).toMatch(/^\d{2}-10-2025$/);
    expect(j.b2cs.every((r) => r.sply_ty === 'INTRA' && r.typ === 'OE')).toBe(true);
    const b2bCgst = j.b2b.flatMap((x) => x.inv).flatMap((i) => i.itms).reduce((s, it) => s + it.itm_det.camt, 0);
    const noteCgst = g.cdnr.reduce((s, n) => s + n.items.reduce((a, it) => a + it.cgst, 0), 0);
    expect(b2bCgst + j.b2cs.reduce((s, r) => s + r.camt, 0) - noteCgst).toBe(g.tax.cgst);
    expect(j.doc_issue.doc_det.map((d) => d.doc_num)).toEqual([1, 5]);
  });

  test('output tax postings of an invoice in the Pay Later mode carry the debtor', () => {
    const doc = register.find((d) => d.kind === 'invoice' && d.source === 'stay')!;
    const [cgst] = outputTaxPostings({ doc, now: 1, mode: 'Credit', bookingId: 'B', debtor: { customerId: 'g', name: 'Asha' } });
    expect(cgst).toMatchObject({ ledgerId: OUTPUT_CGST, isDebit: false, paymentMode: 'Credit', metadata: { type: 'gst_output', creditCustomerId: 'g' } });
  });
});

describe('output tax by month', () => {
  // Instants near the ends of months and of a year, where the local month is not the written one.
  const dates = ['2025-10-31T20:00:00.000Z', '2025-10-31T17:00:00Z', '2025-11-01T02:00:00.000Z', '2025-12-31T23:59:59.999Z', '2026-01-01T00:00:00.000Z',
    '2025-10-15T12:00:00.000Z', '2025-10-02T00:00:00.000Z', '2025-10-27T23:00:00.000Z', '2025-10-28T06:00:00.000Z', '2025-10-05', '2025-10-01',
    '2025-10-20T10:00:00+14:00', 'not a date'];
  const postings = dates.map((date, i) => ({ id: `p${i}`, date, ledgerId: OUTPUT_CGST, amount: 2 ** i, isDebit: false }) as unknown as Transaction);

  test.each(['Asia/Kolkata', 'America/Los_Angeles', 'Pacific/Kiritimati', 'UTC'])('each posting in its local month (%s)', (zone) => {
    const was = process.env.TZ;
    process.env.TZ = zone;
    try {
      const expected = new Map<string, number>();
      for (const t of postings) {
        const d = new Date(t.date);
        const month = Number.isNaN(d.getTime()) ? '' : `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}`;
        expected.set(month, (expected.get(month) ?? 0) + t.amount);
      }
      const got = outputTaxByMonth(postings);
      expect(new Map([...got].map(([m, v]) => [m, v.cgst]))).toEqual(expected);
    } finally {
      if (was === undefined) delete process.env.TZ;
      else process.env.TZ = was;
    }
  });
});
