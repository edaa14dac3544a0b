import type { AuditEntry } from '../../shared/types';
import { auditCsvRows, categoryLabel, filterAudit, periodRange, sortAudit, type AuditFilter } from './audit';

const admin = { id: 'u1', displayName: 'Asha Rao', username: 'asha', role: 'admin' };
const entries: AuditEntry[] = [
  { id: 'a5', timestamp: new Date(2025, 5, 9, 9, 0).toISOString(), category: 'transaction', action: 'create', summary: 'Advance receipt posted — 250609-ABC-0001 (₹500)', entityId: '250609-ABC-0001', amount: 500, performedBy: admin },
  { id: 'a4', timestamp: new Date(2025, 5, 3, 0, 0).toISOString(), category: 'booking', action: 'create', summary: 'New booking 250603-ABC-0002 — Guest', entityId: '250603-ABC-0002', performedBy: { ...admin, displayName: 'bala', username: 'b' } },
  { id: 'a3', timestamp: new Date(2025, 5, 2, 23, 59, 59).toISOString(), category: 'system', action: 'update', summary: 'Backup settings updated — interval=5min, daily=off', amount: 0 },
  { id: 'a2', timestamp: new Date(2025, 4, 1, 12, 0).toISOString(), category: 'legacy_cat', action: 'other', summary: 'zeta', amount: -20 },
];
const base: AuditFilter = { search: '', category: '', action: '', period: 'all' };
// Monday 9 June 2025, mid-morning.
const monday = new Date(2025, 5, 9, 10, 30);
const ids = (list: AuditEntry[]) => list.map((e) => e.id);

describe('audit filters', () => {
  test.each([
    ['search ignores case in the summary', { search: 'ADVANCE' }, ['a5']],
    ['search finds the entity id', { search: '250603-abc-0002' }, ['a4']],
    ['search finds the performer name', { search: 'BALA' }, ['a4']],
    ['search finds the category', { search: 'legacy' }, ['a2']],
    ['category', { category: 'system' }, ['a3']],
    ['action', { action: 'create' }, ['a5', 'a4']],
    ['last 7 days on a Monday starts the previous Tuesday', { period: '7d' }, ['a5', 'a4']],
    ['today', { period: 'today' }, ['a5']],
    ['custom range includes both ends', { period: 'custom', from: '2025-06-02', to: '2025-06-03' }, ['a4', 'a3']],
    ['filters combine', { action: 'create', search: 'booking' }, ['a4']],
  ] as [string, Partial<AuditFilter>, string[]][])('%s', (_name, f, expected) => {
    expect(ids(filterAudit(entries, { ...base, ...f }, monday))).toEqual(expected);
  });

  test('periods start at local midnight', () => {
    const [from7, to7] = periodRange({ period: '7d' }, monday)!;
    expect(new Date(from7)).toEqual(new Date(2025, 5, 3, 0, 0, 0, 0));
    expect(new Date(to7)).toEqual(new Date(2025, 5, 9, 23, 59, 59, 999));
    const [from30] = periodRange({ period: '30d' }, monday)!;
    expect(new Date(from30)).toEqual(new Date(2025, 4, 11));
    expect(periodRange({ period: 'all' }, monday)).toBeNull();
  });
});

describe('audit sorting and export', () => {
  test.each([
    ['when', 'asc', ['a2', 'a3', 'a4', 'a5']],
    ['amount', 'asc', ['a2', 'a4', 'a3', 'a5']],
    ['performedBy', 'asc', ['a5', 'a4', 'a3', 'a2']],
    ['category', 'desc', ['a5', 'a3', 'a2', 'a4']],
  ] as const)('%s %s', (key, dir, expected) => {
    expect(ids(sortAudit(entries, { key, dir }))).toEqual(expected);
  });

  test('unknown categories keep their raw text', () => {
    expect(categoryLabel('legacy_cat')).toBe('legacy_cat');
    expect(categoryLabel('customer')).toBe('Customer');
  });

  test('CSV rows: performer columns empty for the system, amount empty when missing', () => {
    const [withUser, system] = auditCsvRows([entries[1], entries[2]]);
    expect(withUser).toEqual({
      Timestamp: '03 Jun 2025 00:00:00',
      Category: 'Booking',
      Action: 'create',
      Summary: 'New booking 250603-ABC-0002 — Guest',
      'Entity ID': '250603-ABC-0002',
      Amount: '',
      'Performed By': 'bala',
      Username: 'b',
      Role: 'admin',
    });
    expect([system['Performed By'], system.Username, system.Role, system.Amount]).toEqual(['', '', '', 0]);
  });
});
