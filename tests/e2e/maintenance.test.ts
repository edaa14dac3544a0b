// The Admin maintenance tools in the real window program: a checked-out booking deleted at the desk
// and brought back from the void register with its postings; a room left "occupied" with no stay
// found by the repair scan and released to the board.

import type { RunningApp } from './harness';
import { COMPANY, OLD_GUEST, launchSeeded, pastAdvance, pastStay, readDoc, room, signInAsAdmin, stopApp, waitFor } from './journeys';

const OLD = '250101-SBI-0042';

// One night at 1,000 against an advance of 1,500: the stay ended with a refund of 500. Room 104 is
// "occupied" although nobody stays in it.
const seedDoc = {
  dbVersion: 1,
  companyDetails: COMPANY,
  roomTypes: [{ id: 't1', name: 'Standard', price: 1000, features: [] }],
  floors: [{ id: '1', name: '1st Floor' }],
  rooms: [room('r1', '101', 't1', 'available'), room('r4', '104', 't1', 'occupied')],
  customers: [OLD_GUEST],
  bookings: [pastStay(OLD, 'r1', 1500, -500)],
  bookingCounter: 42,
  transactions: [
    pastAdvance(OLD, 1500),
    {
      id: 'old-rfnd', date: '2025-01-02T05:30:00.000Z', voucherType: 'Journal', type: 'Income', ledgerId: 'l3',
      category: 'Refund (overpayment)', amount: 500, description: `Refund — ${OLD} (advance exceeded bill by ₹500)`,
      paymentMode: 'Cash', isDebit: true, receiptNo: OLD, metadata: { type: 'refund_overpayment', bookingId: OLD },
    },
  ],
};

interface Tx {
  id: string;
  voucherType: string;
  ledgerId: string;
  amount: number;
  paymentMode: string;
  isDebit: boolean;
  metadata?: { bookingId?: string; type?: string; restored?: boolean };
}

let app: RunningApp;
let dbPath: string;

beforeAll(async () => {
  ({ app, dbPath } = await launchSeeded('rv-e2e-maintenance-', seedDoc));
  const { page } = app;
  await signInAsAdmin(page);
  const later = page.getByRole('button', { name: 'Later' });
  await later.waitFor({ timeout: 5000 }).then(() => later.click(), () => undefined);
  await page.goto('rv://app/');
  await page.getByText('Room Operations').waitFor();
});

afterAll(() => stopApp(app));

async function openAdminTab(name: string) {
  const { page } = app;
  await page.goto('rv://app/admin');
  await page.getByRole('tab', { name }).click();
}

/** The answer button of the open yes/no question. */
const answer = (label: string) => app.page.getByRole('dialog').getByRole('button', { name: label, exact: true });

describe('record maintenance', () => {
  test('a deleted checked-out booking is restored from the void register', async () => {
    const { page } = app;
    await page.getByRole('button', { name: 'History' }).click();
    await page.getByRole('row', { name: new RegExp(OLD) }).getByRole('button', { name: 'Delete' }).click();
    await page.getByText('Security Clearance').waitFor();
    await page.getByPlaceholder('••••').fill('8375');
    await page.getByRole('button', { name: 'Confirm Delete' }).click();
    await page.getByText('No past booking history found').waitFor();
    await waitFor(async () => (await readDoc(dbPath)).voidedBookings?.length === 1, 'the void record');

    await openAdminTab('Voided IDs');
    const gap = page.getByTestId(`gap-${OLD}`);
    await gap.waitFor();
    expect(await gap.textContent()).toContain('was Old Guest — 2 ledger entries removed');
    expect(await page.getByTestId('void-open').textContent()).toBe('1');
    await gap.getByRole('button', { name: 'Restore' }).click();
    await answer('Restore').click();
    await page.getByText('No unresolved gaps').waitFor();
    expect(await page.getByTestId(`resolved-${OLD}`).textContent()).toContain('restored');

    const doc = await waitFor(async () => {
      const d = await readDoc(dbPath);
      return d.voidedBookings[0]?.resolved ? d : null;
    }, 'the resolved void record');
    expect(doc.voidedBookings[0]).toMatchObject({ bookingId: OLD, resolvedAction: 'restored' });
    expect(doc.bookings.find((b: { id: string }) => b.id === OLD)).toMatchObject({ status: 'checked-out', customerId: 'c-old', totalBill: -500 });
    expect(doc.customers.filter((c: { id: string }) => c.id === 'c-old')).toHaveLength(1);
    const mine = (doc.transactions as Tx[]).filter((t) => t.metadata?.bookingId === OLD);
    expect(mine.map((t) => [t.metadata?.type, t.voucherType, t.ledgerId, t.amount, t.paymentMode, t.isDebit, t.metadata?.restored]).sort()).toEqual(
      [
        ['advance_received', 'Receipt', 'l3', 1500, 'Cash', false, true],
        ['refund_overpayment', 'Journal', 'l3', 500, 'Cash', true, true],
      ].sort(),
    );
    // The room of a past stay is left as it is.
    expect(doc.rooms.find((r: { id: string }) => r.id === 'r1').status).toBe('available');
  });

  test('a room stuck "occupied" is found by the audit and released to the board', async () => {
    const { page } = app;
    await openAdminTab('Backup');
    await page.getByRole('button', { name: 'Run Audit' }).click();
    await page.getByText('Stuck rooms: 1').waitFor();
    expect(await page.getByText('Room 104 is stuck OCCUPIED').count()).toBe(1);
    await page.getByRole('button', { name: 'Apply 1 Fix(es)' }).click();
    await answer('Apply fixes').click();
    await page.getByText('Applied 1 fix(es).').waitFor();
    await page.getByText('Stuck rooms: 0').waitFor();

    const doc = await waitFor(async () => {
      const d = await readDoc(dbPath);
      const released = d.rooms.find((r: { id: string }) => r.id === 'r4').status === 'available';
      const logged = (d.auditLogs ?? []).some((e: { summary: string }) => e.summary === 'Booking audit: applied 1 repair(s)');
      return released && logged ? d : null;
    }, 'room 104 released and the repair in the audit log');
    expect(doc.rooms.find((r: { id: string }) => r.id === 'r1').status).toBe('available');

    await page.goto('rv://app/');
    await page.getByText('Room Operations').waitFor();
    const tile = page.getByTestId('room-104');
    await waitFor(async () => (await tile.getAttribute('data-status')) === 'available', 'room 104 available on the board');
  });
});
