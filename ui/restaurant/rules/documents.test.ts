import { describe, expect, test } from 'vitest';
import type { RestaurantOrder } from '../../store/types';
import { orderDocumentData, orderMessageLines } from './documents';
import { historyExportRows, historyRows } from './history';

const line = (name: string, qty: number, lineTotal: number) => ({
  menuItemId: name, name, qty, unitPrice: lineTotal / qty, taxPercent: 0, lineSubtotal: lineTotal, lineTax: 0, lineTotal, addedAt: '',
});

function order(over: Partial<RestaurantOrder> = {}): RestaurantOrder {
  return {
    id: 'ord_1', reference: '250605-SBI-0003-R', type: 'outside', paymentType: 'postpaid', status: 'open', customerId: 'g1',
    items: [line('Veg Thali', 2, 400), line('Lassi', 1, 60)], subtotal: 460, tax: 0, discount: 0, total: 460,
    payments: [], amountPaid: 0, balance: 460, createdAt: '2025-06-05T09:30:00.000Z', ...over,
  };
}

const today = new Date(2025, 5, 5, 15, 0);

describe('order documents', () => {
  test('a paid order is a food bill for its total, with the discount as a discount line', () => {
    const d = orderDocumentData({
      order: order({ status: 'paid', discount: 60, total: 400, amountPaid: 400, balance: 0, payments: [{ id: 'p', date: '', amount: 400, mode: 'Online' }], tableNo: 'T-4', waiterName: 'Joby' }),
      customer: { id: 'g1', name: 'Asha', phone: '9876543210', address: 'Beach Rd' },
      today,
      signedInName: 'Meera',
    });
    expect(d).toMatchObject({
      type: 'food_order', hotelName: 'Roomvale', reference: '250605-SBI-0003-R', receiptNo: '250605-SBI-0003-R', date: '05 June 2025',
      customer: { name: 'Asha', phone: '9876543210', address: 'Beach Rd' }, total: 400, paymentMode: 'Online', receptionistName: 'Joby',
      stay: { rooms: [], arrival: '—', checkout: '—', nights: 0, purpose: 'Table T-4' },
    });
    expect(d.costs).toEqual([
      { label: 'Veg Thali × 2', amount: 400 },
      { label: 'Lassi × 1', amount: 60 },
      { label: 'Discount', amount: 60, isDiscount: true },
    ]);
  });

  test('an open tab with a payment is a tab statement for its balance, less what was paid', () => {
    const d = orderDocumentData({
      order: order({ amountPaid: 100, balance: 360, payments: [{ id: 'p', date: '', amount: 100, mode: 'Cash' }] }),
      today,
      signedInName: 'Meera',
      booking: { id: 'B1', customerId: 'g1', roomIds: ['r1'], checkInDate: '2025-06-03T06:30:00.000Z', checkOutDate: '', checkInTime: '', checkOutTime: '', status: 'checked-in', members: { males: 1, females: 0, children: 0 }, advancePayment: 0 },
      rooms: ['101'],
    });
    expect(d).toMatchObject({ type: 'tab_statement', total: 360, customer: { name: 'Walk-in Guest', phone: 'N/A' }, receptionistName: 'Meera' });
    expect(d.stay).toMatchObject({ rooms: ['101'], arrival: '03 Jun 2025', checkout: '—' });
    expect(d.costs.at(-1)).toEqual({ label: 'Already Paid', amount: 100, isAdjustment: true });
  });

  test('the kitchen ticket is asked for by kind', () => {
    expect(orderDocumentData({ order: order(), kind: 'kot', today }).type).toBe('kot');
  });

  test('the message lists the first five lines', () => {
    const many = order({ items: ['A', 'B', 'C', 'D', 'E', 'F'].map((n) => line(n, 1, 1500)) });
    expect(orderMessageLines(many)).toEqual(['A', 'B', 'C', 'D', 'E'].map((n) => `• ${n} × 1 — ₹1,500`));
  });
});

describe('order history', () => {
  const orders = [
    order({ id: 'open', status: 'open' }),
    order({ id: 'old', reference: 'R-OLD', status: 'paid', createdAt: '2025-06-01T10:00:00.000Z' }),
    order({ id: 'new', reference: 'R-NEW', status: 'voided', customerId: 'g2', createdAt: '2025-06-04T10:00:00.000Z' }),
  ];
  const customers = new Map([['g1', { name: 'Asha' }], ['g2', { name: 'Bala' }]]);

  test.each([
    ['all but open tabs, newest first', '', 'all', ['new', 'old']],
    ['status', '', 'paid', ['old']],
    ['reference, ignoring case', 'r-new', 'all', ['new']],
    ['guest name', 'asha', 'all', ['old']],
  ] as const)('filters by %s', (_n, search, status, ids) => {
    expect(historyRows(orders, customers, search, status).map((o) => o.id)).toEqual(ids);
  });

  test('export rows carry the listed columns', () => {
    expect(Object.keys(historyExportRows([orders[1]], customers)[0])).toEqual([
      'reference', 'type', 'paymentType', 'status', 'customer', 'items', 'subtotal', 'tax', 'discount', 'total', 'paid', 'balance', 'createdAt',
    ]);
  });
});
