import { describe, expect, test } from 'vitest';
import { counterSummary, parseCounterValue } from './counter';

describe('booking counter drift', () => {
  test.each([
    [12, 10, '+2', 'Looks normal'],
    [20, 10, '+10', 'Significant gap'],
    [15, 10, '+5', 'Looks normal'],
    [10, 10, '0', 'Looks normal'],
    // A serial behind the bookings on file is as suspicious as one far ahead.
    [3, 10, '-7', 'Significant gap'],
  ])('counter %i with %i bookings: drift %s, %s', (counter, bookings, driftText, verdict) => {
    expect(counterSummary(counter, bookings)).toMatchObject({ driftText, verdict, next: counter + 1 });
  });
});

describe('counter override value', () => {
  test.each([['7.5'], ['-1'], [''], ['  '], ['abc'], ['1,000']])('%j is refused', (text) => {
    expect(parseCounterValue(text)).toBeNull();
  });
  test.each([
    ['10', 10],
    ['0', 0],
    [' 42 ', 42],
  ])('%j sets %i', (text, value) => {
    expect(parseCounterValue(text)).toBe(value);
  });
});
