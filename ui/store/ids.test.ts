import {
  currentFinancialYear,
  displayBookingId,
  formatBookingId,
  formatOrderReference,
  formatVoucherNo,
  nextVoucherNo,
  prefixedId,
  propertyCode,
  randomHexId,
  voucherSequence,
} from './ids';

describe('propertyCode', () => {
  test.each([
    ['The Grand Hotel', 'TGH'],
    ['Hotel Sea View Palace Annexe Two Block', 'HSVPAT'],
    ['123 Park Inn', '1PI'],
    ['  sea   breeze ', 'SB'],
    ['Éclat', 'HQZ'],
    ['', 'HQZ'],
    ['    ', 'HQZ'],
    [undefined, 'HQZ'],
    [null, 'HQZ'],
    ['hotel-royal & co', 'HC'],
  ])('%j gives %s', (name, code) => {
    expect(propertyCode(name as string | undefined)).toBe(code);
  });
});

describe('formatBookingId', () => {
  const june5 = new Date(2025, 5, 5, 10, 0, 0);
  test.each([
    [42, 'TGH', '250605-TGH-0042'],
    [0, 'HQZ', '250605-HQZ-0001'],
    [-5, 'HQZ', '250605-HQZ-0001'],
    [Number.NaN, 'HQZ', '250605-HQZ-0001'],
    ['12', 'HQZ', '250605-HQZ-0001'],
    [12345, 'HQZ', '250605-HQZ-12345'],
    [7.9, 'AB', '250605-AB-0007'],
  ])('%j with %s', (n, code, expected) => {
    expect(formatBookingId(n, june5, code)).toBe(expected);
  });

  test('uses the local date and the default code, two-digit year past 2000', () => {
    expect(formatBookingId(3, new Date(2009, 0, 9, 23, 59))).toBe('090109-HQZ-0003');
  });

  test('restaurant references end in -R', () => {
    expect(formatOrderReference(7, june5, 'TGH')).toBe('250605-TGH-0007-R');
  });
});

describe('displayBookingId', () => {
  // Midday keeps the local date equal to the UTC date in every time zone that matters here.
  const jan3 = new Date(2024, 0, 3, 12, 0).toISOString();
  test.each([
    [{ id: '17', bookingDate: jan3 }, undefined, '240103-HQZ-0017'],
    [{ id: '240103-ABC-0017' }, 'Other Name', '240103-ABC-0017'],
    [{ id: '240103-abc-0017' }, undefined, '240103-abc-0017'],
    [{ id: 'bk_12_x3', bookingDate: jan3 }, 'The Grand Hotel', '240103-TGH-0123'],
    [{ id: 'no-digits', bookingDate: jan3 }, undefined, '240103-HQZ-0001'],
    [{ id: '2401031-ABC-0017', bookingDate: jan3 }, undefined, '240103-HQZ-24010310017'],
  ])('%j', (booking, company, expected) => {
    expect(displayBookingId(booking, company)).toBe(expected);
  });
});

describe('voucher numbers', () => {
  test.each([
    ['Receipt', 12, 'RV-0012'],
    ['Payment', 7, 'PV-0007'],
    ['Journal', 1, 'JV-0001'],
    ['Contra', 1, 'CV-0001'],
    ['Sales', 9999, 'SV-9999'],
    ['Purchase', 10000, 'BV-10000'],
    ['Memo', 1, 'V-0001'],
    ['toString', 1, 'V-0001'],
  ])('formatVoucherNo(%s, %d) = %s', (type, n, expected) => {
    expect(formatVoucherNo(type, n)).toBe(expected);
  });

  test.each([
    ['RV-0012', 12],
    ['RV-12A', 0],
    ['12', 0],
    ['', 0],
    [undefined, 0],
    ['X-Y-0042', 42],
    ['PV-10000', 10000],
  ])('voucherSequence(%j) = %d', (v, n) => {
    expect(voucherSequence(v)).toBe(n);
  });

  test('nextVoucherNo counts only that exact type, continuing past gaps', () => {
    const txs = [
      { voucherType: 'Receipt', voucherNo: 'RV-0007' },
      { voucherType: 'Receipt', voucherNo: 'RV-0003' },
      { voucherType: 'receipt', voucherNo: 'RV-0050' },
      { voucherNo: 'PV-0099' },
      { voucherType: 'Payment', voucherNo: 'PV-9999' },
    ];
    expect(nextVoucherNo(txs, 'Receipt')).toBe('RV-0008');
    expect(nextVoucherNo(txs, 'Payment')).toBe('PV-10000');
    expect(nextVoucherNo(txs, 'Contra')).toBe('CV-0001');
    expect(nextVoucherNo(txs, 'Memo')).toBe('V-0001');
  });
});

describe('currentFinancialYear', () => {
  test.each([
    [new Date(2026, 2, 15), { id: 'fy_2025', label: '2025-26', startDate: '2025-04-01', endDate: '2026-03-31' }],
    [new Date(2026, 3, 1), { id: 'fy_2026', label: '2026-27', startDate: '2026-04-01', endDate: '2027-03-31' }],
    [new Date(2099, 11, 31), { id: 'fy_2099', label: '2099-00', startDate: '2099-04-01', endDate: '2100-03-31' }],
  ])('%s', (today, expected) => {
    expect(currentFinancialYear(today)).toEqual({ ...expected, isCurrent: true });
  });
});

describe('random identifiers', () => {
  test('randomHexId is 32 lower-case hex digits and differs between calls', () => {
    const a = randomHexId();
    expect(a).toMatch(/^[0-9a-f]{32}$/);
    expect(randomHexId()).not.toBe(a);
  });

  test('prefixed ids carry the prefix, the millisecond time and exactly the asked random characters', () => {
    for (let i = 0; i < 200; i++) expect(prefixedId('u_', 5, 1718000000000)).toMatch(/^u_1718000000000_[0-9a-z]{5}$/);
  });
});
