// Activity Log rules: labels, the search and filters, the periods, the column sort and the rows
// of the CSV export. Plain functions over entries so that the page stays a thin view.
import type { AuditEntry } from '../../shared/types';
import { sortRows, type SortState } from '../../shared/sort';
import { formatDateTimeSeconds } from '../../shared/format';

export const AUDIT_CATEGORIES = [
  ['booking', 'Booking'],
  ['transaction', 'Transaction'],
  ['ledger', 'Ledger'],
  ['inventory', 'Inventory'],
  ['customer', 'Customer'],
  ['system', 'System'],
] as const;

export type AuditCategory = (typeof AUDIT_CATEGORIES)[number][0];
export type AuditAction = 'create' | 'update' | 'delete' | 'checkout' | 'restore' | 'config' | 'other';

/** The actions offered in the filter: every action except `other`. */
export const AUDIT_ACTION_CHOICES: [AuditAction, string][] = [
  ['create', 'Create'],
  ['update', 'Update'],
  ['delete', 'Delete'],
  ['checkout', 'Checkout'],
  ['restore', 'Restore'],
  ['config', 'Config'],
];

/** The label of a category, or its raw text when it is not one of the six. */
export function categoryLabel(category: string): string {
  const hit = AUDIT_CATEGORIES.find(([c]) => c === category);
  return hit ? hit[1] : category;
}

export type PeriodKind = 'all' | 'today' | '7d' | '30d' | 'custom';

export interface AuditFilter {
  search: string;
  category: string; // '' = all
  action: string; // '' = all
  period: PeriodKind;
  /** YYYY-MM-DD, used with "custom". */
  from?: string;
  to?: string;
}

function startOfDay(d: Date): Date {
  return new Date(d.getFullYear(), d.getMonth(), d.getDate(), 0, 0, 0, 0);
}

function endOfDay(d: Date): Date {
  return new Date(d.getFullYear(), d.getMonth(), d.getDate(), 23, 59, 59, 999);
}

function parseLocalDate(s: string | undefined): Date | null {
  if (!s || !/^\d{4}-\d{2}-\d{2}$/.test(s)) return null;
  const [y, m, d] = s.split('-').map(Number);
  return new Date(y, m - 1, d);
}

/** The inclusive range [from, to] in milliseconds of a period, or null for "All time". */
export function periodRange(f: Pick<AuditFilter, 'period' | 'from' | 'to'>, now: Date): [number, number] | null {
  switch (f.period) {
    case 'all':
      return null;
    case 'today':
      return [startOfDay(now).getTime(), endOfDay(now).getTime()];
    case '7d':
    case '30d': {
      const back = f.period === '7d' ? 6 : 29;
      const start = new Date(now.getFullYear(), now.getMonth(), now.getDate() - back);
      return [start.getTime(), endOfDay(now).getTime()];
    }
    case 'custom': {
      const from = parseLocalDate(f.from);
      const to = parseLocalDate(f.to);
      const lo = from ? from.getTime() : -Infinity;
      const hi = to ? new Date(to.getFullYear(), to.getMonth(), to.getDate(), 23, 59, 59, 0).getTime() : Infinity;
      return [lo, hi];
    }
  }
}

export function matchesSearch(e: AuditEntry, search: string): boolean {
  const q = search.toLowerCase();
  if (!q) return true;
  const p = e.performedBy;
  return (
    (e.summary ?? '').toLowerCase().includes(q) ||
    (e.entityId ?? '').toLowerCase().includes(q) ||
    (e.category ?? '').includes(q) ||
    (e.action ?? '').includes(q) ||
    (p?.displayName ?? '').toLowerCase().includes(q) ||
    (p?.username ?? '').toLowerCase().includes(q)
  );
}

export function filterAudit(entries: readonly AuditEntry[], f: AuditFilter, now: Date): AuditEntry[] {
  const range = periodRange(f, now);
  const out: AuditEntry[] = [];
  for (const e of entries) {
    if (f.category && e.category !== f.category) continue;
    if (f.action && e.action !== f.action) continue;
    if (range) {
      const t = Date.parse(e.timestamp);
      if (Number.isNaN(t) || t < range[0] || t > range[1]) continue;
    }
    if (!matchesSearch(e, f.search)) continue;
    out.push(e);
  }
  return out;
}

export type AuditColumn = 'when' | 'category' | 'action' | 'summary' | 'performedBy' | 'amount';

export function auditSortValue(e: AuditEntry, col: AuditColumn): unknown {
  switch (col) {
    case 'when': {
      const t = Date.parse(e.timestamp);
      return Number.isNaN(t) ? null : t;
    }
    case 'category':
      return categoryLabel(e.category);
    case 'action':
      return e.action;
    case 'summary':
      return e.summary;
    case 'performedBy':
      return e.performedBy?.displayName;
    case 'amount':
      return typeof e.amount === 'number' ? e.amount : 0;
  }
}

export function sortAudit(entries: readonly AuditEntry[], state: SortState<AuditColumn> | null): AuditEntry[] {
  return sortRows(entries, state, auditSortValue);
}

/** The CSV rows of the export, in the given order. */
export function auditCsvRows(entries: readonly AuditEntry[]): Record<string, string | number>[] {
  return entries.map((e) => ({
    Timestamp: formatDateTimeSeconds(e.timestamp),
    Category: categoryLabel(e.category),
    Action: e.action,
    Summary: e.summary,
    'Entity ID': e.entityId ?? '',
    Amount: typeof e.amount === 'number' ? e.amount : '',
    'Performed By': e.performedBy?.displayName ?? '',
    Username: e.performedBy?.username ?? '',
    Role: e.performedBy?.role ?? '',
  }));
}

/** A metadata value as the panel shows it: lists and records as JSON text. */
export function metadataText(v: unknown): string {
  if (v === null) return 'null';
  if (typeof v === 'object') return JSON.stringify(v);
  return String(v);
}
