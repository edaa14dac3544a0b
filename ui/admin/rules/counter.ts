// The booking-counter override: how far the serial has run ahead of the bookings on file, and what
// an administrator may set it to. Receipt numbers come from this serial, so a failed save that
// burned numbers shows up here as drift.

/** Beyond this many numbers between the serial and the bookings, the drift is worth a look. */
const DRIFT_TOLERANCE = 5;

export const COUNTER_INPUT_WARNING = 'Enter a non-negative integer';

export interface CounterSummary {
  counter: number;
  /** The receipt number the next booking will get. */
  next: number;
  bookings: number;
  drift: number;
  /** Drift as shown: "+2", "0", "-3". */
  driftText: string;
  verdict: 'Significant gap' | 'Looks normal';
}

export function counterSummary(counter: number, bookings: number): CounterSummary {
  const c = Number.isFinite(counter) ? counter : 0;
  const drift = c - bookings;
  return {
    counter: c,
    next: c + 1,
    bookings,
    drift,
    driftText: drift > 0 ? `+${drift}` : String(drift),
    verdict: Math.abs(drift) > DRIFT_TOLERANCE ? 'Significant gap' : 'Looks normal',
  };
}

/** The typed override as a whole number of 0 or more; null when it is anything else. */
export function parseCounterValue(text: string): number | null {
  const t = text.trim();
  if (!t) return null;
  const v = Number(t);
  return Number.isInteger(v) && v >= 0 ? v : null;
}

export function counterTip(bookings: number): string {
  return `Tip: Setting the counter to ${bookings} makes the next receipt #${bookings + 1}. Existing bookings keep their original numbers.`;
}
