import { buildPdfBytes, bytesToBase64, companyContactLine, headerLabel, pdfLayout } from './pdf';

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

  test('contact line joins what is present', () => {
    expect(companyContactLine({ name: 'X', address: 'MG Road', gstn: '22AAAAA0000A1Z5' })).toBe('MG Road  •  GSTN: 22AAAAA0000A1Z5');
    expect(companyContactLine({ name: 'X' })).toBe('');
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
