// The list of financial years the Finance reports filter by: the label suggested from the dates,
// adding a year by hand, choosing the active one, and removing one that is not active.

import type { FinancialYear } from '../../store';
import { financialYearId } from '../../store/ids';
import { formatDate } from '../../shared/format';

export type { FinancialYear };

export const ACTIVE_YEAR_REFUSAL = 'Cannot delete the active financial year';

/** A calendar date typed as YYYY-MM-DD that names a real day. */
export function isCalendarDate(text: string): boolean {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!m) return false;
  const d = new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3])));
  return d.getUTCFullYear() === Number(m[1]) && d.getUTCMonth() === Number(m[2]) - 1 && d.getUTCDate() === Number(m[3]);
}

/**
 * The label a pair of dates suggests: the year alone for a calendar-year period, else the Indian
 * form "2025-26". Null while either date is incomplete, so a half-typed date leaves the label alone.
 */
export function suggestedLabel(startDate: string, endDate: string): string | null {
  if (!isCalendarDate(startDate) || !isCalendarDate(endDate)) return null;
  const from = startDate.slice(0, 4);
  const to = endDate.slice(0, 4);
  return from === to ? from : `${from}-${to.slice(-2)}`;
}

export interface NewYearInput {
  label: string;
  startDate: string;
  endDate: string;
}

/**
 * The list with a year added by hand at its end. Overlapping or reversed periods are the
 * administrator's call and are accepted as typed.
 */
export function addFinancialYear(list: readonly FinancialYear[], input: NewYearInput, now: number): FinancialYear[] {
  return [
    ...list,
    {
      id: financialYearId(input.startDate, now),
      label: input.label.trim(),
      startDate: input.startDate,
      endDate: input.endDate,
      isCurrent: false,
    },
  ];
}

/** Exactly one active year: the chosen one. */
export function setActiveYear(list: readonly FinancialYear[], id: string): FinancialYear[] {
  return list.map((fy) => ({ ...fy, isCurrent: fy.id === id }));
}

export function deleteYear(
  list: readonly FinancialYear[],
  id: string,
): { ok: true; list: FinancialYear[] } | { ok: false; error: string } {
  if (list.some((fy) => fy.id === id && fy.isCurrent)) return { ok: false, error: ACTIVE_YEAR_REFUSAL };
  return { ok: true, list: list.filter((fy) => fy.id !== id) };
}

/** "01 Apr 2025 – 31 Mar 2026". */
export function yearSpan(fy: Pick<FinancialYear, 'startDate' | 'endDate'>): string {
  return `${formatDate(fy.startDate)} – ${formatDate(fy.endDate)}`;
}
