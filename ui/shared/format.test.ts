import { formatDate, formatLongDate } from './format';

// A bare YYYY-MM-DD is a calendar date of the hotel: the same day on every machine, whatever its
// time zone (read as UTC midnight it would show the day before west of Greenwich).
describe.each(['Asia/Kolkata', 'America/New_York', 'Pacific/Auckland'])('calendar dates in %s', (zone) => {
  const saved = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = zone;
  });
  afterAll(() => {
    process.env.TZ = saved;
  });

  test.each([
    ['2026-03-07', '07 Mar 2026', '07 March 2026'],
    ['2025-12-31', '31 Dec 2025', '31 December 2025'],
  ])('%s', (iso, short, long) => {
    expect(formatDate(iso)).toBe(short);
    expect(formatLongDate(iso)).toBe(long);
  });
});

test('unreadable values give empty text', () => {
  expect(formatDate('not a date')).toBe('');
  expect(formatLongDate('not a date')).toBe('');
});
