import { afterFailure, afterSuccess, initialLockout, lockedMessage, type LockoutState } from './lockout';

describe('sign-in lockout', () => {
  test('five failures lock for 30 s; the count then starts again', () => {
    let s: LockoutState = initialLockout;
    const t0 = 1_000_000;
    const messages: string[] = [];
    for (let i = 0; i < 5; i++) {
      const r = afterFailure(s, t0, 'Invalid username or password');
      s = r.state;
      messages.push(r.message);
    }
    expect(messages.slice(0, 4)).toEqual(Array(4).fill('Invalid username or password'));
    expect(messages[4]).toBe('Too many failed attempts — locked for 30 seconds');
    expect(s).toEqual({ failures: 0, lockedUntil: t0 + 30_000 });
    expect(lockedMessage(s, t0 + 100)).toBe('Too many failed attempts — try again in 30s');
    expect(lockedMessage(s, t0 + 29_001)).toBe('Too many failed attempts — try again in 1s');
    expect(lockedMessage(s, t0 + 30_000)).toBeNull();
    // After the lock a single failure does not lock again.
    const after = afterFailure(s, t0 + 31_000, 'Invalid username or password');
    expect(after.state.failures).toBe(1);
    expect(lockedMessage(after.state, t0 + 31_000)).toBeNull();
  });

  test('a failure without a message and a success', () => {
    expect(afterFailure(initialLockout, 0, '').message).toBe('Login failed — check your credentials');
    expect(afterSuccess()).toEqual({ failures: 0, lockedUntil: 0 });
  });
});
