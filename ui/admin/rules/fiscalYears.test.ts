import { describe, expect, test } from 'vitest';
import { ACTIVE_YEAR_REFUSAL, addFinancialYear, deleteYear, setActiveYear, suggestedLabel, yearSpan, type FinancialYear } from './fiscalYears';

const fy = (id: string, label: string, isCurrent = false): FinancialYear => ({
  id, label, startDate: `${label.slice(0, 4)}-04-01`, endDate: `${Number(label.slice(0, 4)) + 1}-03-31`, isCurrent,
});

describe('label suggested by the dates', () => {
  test.each([
    ['2025-04-01', '2026-03-31', '2025-26'],
    ['2025-01-01', '2025-12-31', '2025'],
    ['1999-04-01', '2000-03-31', '1999-00'],
    // Reversed periods are accepted, and so is their label.
    ['2026-04-01', '2025-03-31', '2026-25'],
    ['2025-04-01', '', null],
    ['2025-02-30', '2026-03-31', null],
    ['202-04-01', '2026-03-31', null],
  ])('%s to %s gives %s', (start, end, label) => {
    expect(suggestedLabel(start, end)).toBe(label);
  });
});

describe('the list of years', () => {
  const list = [fy('fy_2024', '2024-25'), fy('fy_2025', '2025-26', true)];

  test('a year added by hand goes last, inactive, with an id from its start year', () => {
    const next = addFinancialYear(list, { label: ' 2026-27 ', startDate: '2026-04-01', endDate: '2027-03-31' }, 1750000000000);
    expect(next.map((y) => y.id)).toEqual(['fy_2024', 'fy_2025', 'fy_2026_1750000000000']);
    expect(next[2]).toEqual({ id: 'fy_2026_1750000000000', label: '2026-27', startDate: '2026-04-01', endDate: '2027-03-31', isCurrent: false });
    expect(list).toHaveLength(2);
  });

  test('setting a year active clears every other', () => {
    expect(setActiveYear(list, 'fy_2024').map((y) => y.isCurrent)).toEqual([true, false]);
  });

  test('the active year cannot be deleted; another can', () => {
    expect(deleteYear(list, 'fy_2025')).toEqual({ ok: false, error: ACTIVE_YEAR_REFUSAL });
    expect(deleteYear(list, 'fy_2024')).toEqual({ ok: true, list: [list[1]] });
  });

  test('dates are shown as calendar days', () => {
    expect(yearSpan(list[1])).toBe('01 Apr 2025 – 31 Mar 2026');
  });
});
