import { buildPdfBytes, bytesToBase64, companyContactLine, fitLine, headerLabel, legibleWidth, pdfLayout } from './pdf';

const cols = (n: number) => Array.from({ length: n }, (_, i) => `col${i}`);

describe('PDF layout', () => {
  test.each([
    ['checkInDate', 'Check In Date'],
    ['income', 'Income'],
    ['Booking ID', 'Booking ID'],
    ['room2Type', 'Room2 Type'],
  ])('header label %j → %j', (k, expected) => expect(headerLabel(k)).toBe(expected));

  test.each([
    [6, 'portrait', 9, 8, 2],
    [7, 'landscape', 8, 7, 2],
    [11, 'landscape', 7, 6, 1.5],
    [16, 'landscape', 6, 6, 1.5],
  ])('%i columns: %s, body %ipt, head %ipt, padding %d', (m, orientation, body, head, pad) => {
    const l = pdfLayout(cols(m), []);
    expect([l.orientation, l.bodyFontSize, l.headFontSize, l.cellPadding]).toEqual([orientation, body, head, pad]);
  });

  test('column widths share the usable width by weight, long values capped at 40', () => {
    const l = pdfLayout(['id', 'description'], [{ id: 'x', description: 'y'.repeat(100) }]);
    // weights: id = max(1.2, 1, 4) = 4; description = max(6.6, 40, 4) = 40
    expect(l.columnWidths[0]).toBeCloseTo((4 / 44) * 190);
    expect(l.columnWidths[1]).toBeCloseTo((40 / 44) * 190);
  });

  test.each([
    ['three typed lines', '12 MG Road\nIndiranagar\nBengaluru 560038', '12 MG Road, Indiranagar, Bengaluru 560038'],
    ['Windows line ends, blank line, trailing commas', '12 MG Road,\r\n\r\n  Bengaluru  ', '12 MG Road, Bengaluru'],
    ['one line', 'MG Road, Bengaluru', 'MG Road, Bengaluru'],
  ])('an address of %s prints as one line', (_n, address, line) => {
    expect(companyContactLine({ address, phone: '080 1234' })).toBe(`${line}  •  080 1234`);
  });

  test('a contact line too wide for the page gets smaller type, then is cut, and never wraps', () => {
    const measure = (t: string, size: number) => t.length * size * 0.2;
    expect(fitLine('short', 7.5, 100, measure)).toEqual({ text: 'short', fontSize: 7.5 });
    // 70 characters at 7.5 pt are 105 wide; at 7 pt 98.
    expect(fitLine('x'.repeat(70), 7.5, 100, measure)).toEqual({ text: 'x'.repeat(70), fontSize: 7 });
    const cut = fitLine('y'.repeat(200), 7.5, 100, measure);
    expect(cut.fontSize).toBe(6);
    expect(cut.text.endsWith('…')).toBe(true);
    expect(measure(cut.text, 6)).toBeLessThanOrEqual(100);
  });

  test('contact line joins what is present', () => {
    expect(companyContactLine({ name: 'X', address: 'MG Road', gstn: '22AAAAA0000A1Z5' })).toBe('MG Road  •  GSTN: 22AAAAA0000A1Z5');
    expect(companyContactLine({ name: 'X' })).toBe('');
  });
});

describe('wide tables', () => {
  const register = [
    'Booking ID', 'Guest Name', 'Phone', 'Email', 'Address', 'Pincode', 'Nationality', 'ID Proof Type', 'ID Proof Number', 'Vehicle Number',
    'Room Numbers', 'Room Types', 'Check In Date', 'Check In Time', 'Check Out Date', 'Check Out Time', 'Nights', 'Males', 'Females',
    'Children', 'Coming From', 'Going To', 'Purpose Of Visit', 'Reference By', 'Advance Payment', 'Discount', 'Total Bill', 'Status',
  ];
  const row = Object.fromEntries(register.map((c) => [c, `${c} value`]));

  test('tables that fit keep the shared widths', () => {
    const l = pdfLayout(cols(16), []);
    expect(l.split).toBe(false);
    expect(l.columnWidths.reduce((a, b) => a + b, 0)).toBeCloseTo(277);
  });

  test('28 register columns are split sideways with every column at a legible width', () => {
    const l = pdfLayout(register, [row]);
    expect(l.split).toBe(true);
    expect([l.bodyFontSize, l.headFontSize]).toEqual([6, 6]);
    register.forEach((c, i) => expect(l.columnWidths[i]).toBeGreaterThanOrEqual(legibleWidth(c, 6, 6, 1.5)));
  });

  test('the split report repeats the first column on every page and keeps headings whole', async () => {
    const bytes = await buildPdfBytes([row, row], 'Guest_Register', 'Guest Register', { name: 'Lake View' }, new Date(2026, 11, 14));
    const text = new TextDecoder('latin1').decode(bytes);
    const pages = (text.match(/\/Type \/Page\b/g) ?? []).length;
    expect(pages).toBeGreaterThan(1);
    expect((text.match(/\(Booking ID\)/g) ?? []).length).toBe(pages);
    expect(text).toContain('(Nationality)');
    expect(text).toContain('(Status)');
  });
});

describe('PDF report', () => {
  test('three pages of rows carry "Page 1 of 3" and the company in the footer', async () => {
    const rows = Array.from({ length: 95 }, (_, i) => ({ bookingId: `B-${i}`, guest: `Guest ${i}`, amount: i * 10 }));
    const bytes = await buildPdfBytes(rows, 'Booking_History_week', undefined, { name: 'Lake View', phone: '9876543210' }, new Date(2026, 11, 14));
    const text = new TextDecoder('latin1').decode(bytes);
    expect(text.startsWith('%PDF-')).toBe(true);
    const pageCount = (text.match(/\/Type \/Page\b/g) ?? []).length;
    expect(pageCount).toBe(3);
    expect(text).toContain('(Page 1 of 3  \x95  Lake View)');
    expect(text).toContain('(LAKE VIEW)');
    expect(text).toContain('(Booking History week)');
    expect(text).toContain('(Generated: 14 December 2026)');
    expect(text).toContain('(Records: 95)');
    expect(text).toContain('(Booking Id)');
  });

  test('Base64 matches the platform encoder', () => {
    const bytes = new Uint8Array(70000).map((_, i) => (i * 7) % 256);
    expect(bytesToBase64(bytes)).toBe(Buffer.from(bytes).toString('base64'));
  });
});
