// Date and time texts as the lists and exports show them: 05 Jun 2025, 14:30, 14:30:05.

export const MONTHS_SHORT = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
export const MONTHS_LONG = [
  'January', 'February', 'March', 'April', 'May', 'June',
  'July', 'August', 'September', 'October', 'November', 'December',
];

const pad2 = (n: number) => String(n).padStart(2, '0');

function toDate(value: Date | string | number | null | undefined): Date | null {
  if (value === null || value === undefined || value === '') return null;
  // A bare YYYY-MM-DD is a local calendar date, not UTC midnight.
  if (typeof value === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(value)) {
    const [y, m, d] = value.split('-').map(Number);
    return new Date(y, m - 1, d);
  }
  const d = value instanceof Date ? value : new Date(value);
  return Number.isNaN(d.getTime()) ? null : d;
}

/** "05 Jun 2025" in local time; "" for nothing or an unreadable value. */
export function formatDate(value: Date | string | number | null | undefined): string {
  const d = toDate(value);
  if (!d) return '';
  return `${pad2(d.getDate())} ${MONTHS_SHORT[d.getMonth()]} ${d.getFullYear()}`;
}

/** "14:30" local. */
export function formatTimeHM(value: Date | string | number | null | undefined): string {
  const d = toDate(value);
  return d ? `${pad2(d.getHours())}:${pad2(d.getMinutes())}` : '';
}

/** "14:30:05" local. */
export function formatTimeHMS(value: Date | string | number | null | undefined): string {
  const d = toDate(value);
  return d ? `${pad2(d.getHours())}:${pad2(d.getMinutes())}:${pad2(d.getSeconds())}` : '';
}

/** "05 Jun 2025 14:30". */
export function formatDateTime(value: Date | string | number | null | undefined): string {
  const d = toDate(value);
  return d ? `${formatDate(d)} ${formatTimeHM(d)}` : '';
}

/** "05 Jun 2025 14:30:05". */
export function formatDateTimeSeconds(value: Date | string | number | null | undefined): string {
  const d = toDate(value);
  return d ? `${formatDate(d)} ${formatTimeHMS(d)}` : '';
}

/** Local calendar date as YYYY-MM-DD. */
export function localDateISO(d: Date = new Date()): string {
  return `${d.getFullYear()}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`;
}

/** "14 December 2026": two-digit day, full month, year; "" for an unreadable value. */
export function formatLongDate(value: Date | string | number = new Date()): string {
  const d = toDate(value);
  return d ? `${pad2(d.getDate())} ${MONTHS_LONG[d.getMonth()]} ${d.getFullYear()}` : '';
}
