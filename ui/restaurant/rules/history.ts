// The order history list and its export rows.

import type { Customer, RestaurantOrder } from '../../store/types';

export type HistoryStatus = 'all' | 'paid' | 'voided';

/** Orders that are not open tabs, filtered, newest first by the time they were placed. */
export function historyRows(
  orders: readonly RestaurantOrder[],
  customers: ReadonlyMap<string, Pick<Customer, 'name'>>,
  search: string,
  status: HistoryStatus,
): RestaurantOrder[] {
  const s = search.trim().toLowerCase();
  return orders
    .filter((o) => o.status !== 'open')
    .filter((o) => status === 'all' || o.status === status)
    .filter((o) => {
      if (!s) return true;
      const name = customers.get(o.customerId)?.name ?? '';
      return String(o.reference ?? '').toLowerCase().includes(s) || name.toLowerCase().includes(s);
    })
    .sort((a, b) => (a.createdAt < b.createdAt ? 1 : a.createdAt > b.createdAt ? -1 : 0));
}

export function historyExportRows(rows: readonly RestaurantOrder[], customers: ReadonlyMap<string, Pick<Customer, 'name'>>) {
  return rows.map((o) => ({
    reference: o.reference,
    type: o.type,
    paymentType: o.paymentType,
    status: o.status,
    customer: customers.get(o.customerId)?.name ?? '',
    items: o.items?.length ?? 0,
    subtotal: o.subtotal,
    tax: o.tax,
    discount: o.discount,
    total: o.total,
    paid: o.amountPaid,
    balance: o.balance,
    createdAt: o.createdAt,
  }));
}
