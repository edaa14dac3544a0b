// Sign-in lockout: five failures in a row lock the screen for 30 seconds. Kept for the life of
// the interface only; a restart clears it.

export const MAX_FAILED_ATTEMPTS = 5;
export const LOCK_MS = 30_000;

export interface LockoutState {
  failures: number;
  lockedUntil: number;
}

export const initialLockout: LockoutState = { failures: 0, lockedUntil: 0 };

/** The refusal text when still locked at `now`, else null. */
export function lockedMessage(state: LockoutState, now: number): string | null {
  if (state.lockedUntil > now) {
    const s = Math.ceil((state.lockedUntil - now) / 1000);
    return `Too many failed attempts — try again in ${s}s`;
  }
  return null;
}

export function afterSuccess(): LockoutState {
  return { failures: 0, lockedUntil: 0 };
}

/** The next state and the message to show for a failed attempt. */
export function afterFailure(
  state: LockoutState,
  now: number,
  errorMessage: string | undefined,
): { state: LockoutState; message: string } {
  const failures = state.failures + 1;
  if (failures >= MAX_FAILED_ATTEMPTS) {
    return { state: { failures: 0, lockedUntil: now + LOCK_MS }, message: 'Too many failed attempts — locked for 30 seconds' };
  }
  return {
    state: { failures, lockedUntil: state.lockedUntil },
    message: errorMessage || 'Login failed — check your credentials',
  };
}
