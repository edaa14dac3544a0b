// The room calendar in the real window program: a reservation for two Deluxe rooms made by a drag
// over the calendar, seen there as bars; a third Deluxe reservation warned about as an overbooking
// and kept with the warning in the audit trail; the first reservation checked in with its rooms.

import type { RunningApp } from './harness';
import { showDate } from '../../ui/shared/dateInput';
import { COMPANY, launchSeeded, OLD_GUEST, pastStay, readDoc, room, signInAsAdmin, stopApp, waitFor } from './journeys';

const seedDoc = {
  dbVersion: 1,
  companyDetails: COMPANY,
  roomTypes: [{ id: 't1', name: 'Standard', price: 1000, features: [] }, { id: 't2', name: 'Deluxe', price: 2500, features: [] }],
  floors: [{ id: '1', name: '1st Floor' }, { id: '2', name: '2nd Floor' }],
  rooms: [
    room('r101', '101', 't1', 'available'), room('r102', '102', 't1', 'available'),
    { ...room('r201', '201', 't2', 'available'), floor: '2nd Floor' }, { ...room('r202', '202', 't2', 'available'), floor: '2nd Floor' },
  ],
  customers: [],
  bookings: [],
  bookingCounter: 0,
  transactions: [],
};

/** The local date n days from today, as the date fields and the calendar's day headings write it. */
function dayFromToday(n: number): string {
  const d = new Date();
  d.setDate(d.getDate() + n);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
}
const listDate = (iso: string) => {
  const [y, m, d] = iso.split('-').map(Number);
  return `${String(d).padStart(2, '0')} ${['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'][m - 1]} ${y}`;
};

let app: RunningApp;
let dbPath: string;

beforeAll(async () => {
  ({ app, dbPath } = await launchSeeded('rv-e2e-calendar-', seedDoc));
  await signInAsAdmin(app.page);
  const later = app.page.getByRole('button', { name: 'Later' });
  await later.waitFor({ timeout: 5000 }).then(() => later.click(), () => undefined);
  await app.page.goto('rv://app/');
  await app.page.getByText('Room Operations').waitFor();
  await app.page.getByRole('button', { name: 'Calendar', exact: true }).click();
  await app.page.getByTestId('room-calendar').waitFor();
});

afterAll(() => stopApp(app));

const dialog = () => app.page.locator('.fo-reg');
const bar = (roomNumber: string, guest: string, page = app.page) => page.locator(`[data-room="${roomNumber}"] .fo-cal-bar`, { hasText: guest });

async function passkeyIfAsked() {
  const prompt = app.page.getByText('Security Clearance');
  if (await prompt.waitFor({ timeout: 2000 }).then(() => true, () => false)) {
    await app.page.getByPlaceholder('••••').fill('8375');
    await app.page.getByRole('button', { name: 'Confirm Delete' }).click();
  }
}

describe('room calendar', () => {
  const arrival = dayFromToday(2);
  const departure = dayFromToday(4);
  let reservationId = '';

  test('a drag over two free nights of a Deluxe room reserves it; a second room is pre-assigned in the dialog', async () => {
    const { page } = app;
    const row = await page.locator('[data-room="201"]').boundingBox();
    const first = await page.locator(`.fo-cal-day[data-day="${arrival}"]`).boundingBox();
    const second = await page.locator(`.fo-cal-day[data-day="${dayFromToday(3)}"]`).boundingBox();
    const y = row!.y + row!.height / 2;
    await page.mouse.move(first!.x + first!.width / 2, y);
    await page.mouse.down();
    await page.mouse.move(second!.x + second!.width / 2, y, { steps: 6 });
    await page.mouse.up();

    await dialog().waitFor();
    expect(await dialog().getByRole('button', { name: 'Advance', exact: true }).getAttribute('class')).toContain('is-on');
    expect(await page.getByLabel('Arrival Date').inputValue()).toBe(showDate(arrival));
    expect(await page.getByLabel('Expected Checkout Date').inputValue()).toBe(showDate(departure));
    expect(await page.getByLabel('Room type').inputValue()).toBe('t2');
    const picks = dialog().getByTestId('reservation-rooms').locator('.fo-pick');
    expect(await picks.filter({ hasText: '201' }).getAttribute('aria-pressed')).toBe('true');
    await picks.filter({ hasText: '202' }).click();
    expect(await page.getByLabel('Rooms', { exact: true }).inputValue()).toBe('2');
    await page.getByPlaceholder('Enter guest name').fill('Meera Nair');
    await page.getByPlaceholder('10-digit phone').fill('9847012345');
    await page.getByRole('button', { name: 'Complete Registration' }).click();
    await dialog().waitFor({ state: 'detached' });

    const doc = await waitFor(async () => {
      const d = await readDoc(dbPath);
      return d.bookings.length === 1 ? d : null;
    }, 'the reservation');
    const b = doc.bookings[0];
    reservationId = b.id;
    expect(b).toMatchObject({ status: 'advance', roomIds: [], roomTypeId: 't2', roomCount: 2, preassignedRoomIds: ['r201', 'r202'] });
    expect(doc.rooms.every((r: { status: string }) => r.status === 'available')).toBe(true);

    await bar('201', 'Meera Nair').waitFor();
    await bar('202', 'Meera Nair').waitFor();
    const deluxeFree = page.locator(`.fo-cal-free[data-type="1"]`);
    expect(await deluxeFree.count()).toBeGreaterThan(0);
  });

  test('a third Deluxe reservation on those nights is warned about, may go ahead, and the warning is kept', async () => {
    const { page } = app;
    await page.getByRole('link', { name: 'Check-in' }).first().click();
    await dialog().waitFor();
    await dialog().getByRole('button', { name: 'Advance', exact: true }).click();
    await page.getByLabel('Room type').selectOption('t2');
    await page.getByLabel('Arrival Date').fill(dayFromToday(3));
    await page.getByLabel('Expected Checkout Date').fill(dayFromToday(4));
    const warning = page.getByTestId('overbooking-warning');
    await warning.waitFor();
    expect(await warning.textContent()).toContain(`Deluxe: 1 room short on ${listDate(dayFromToday(3))} (3 needed, 2 in the hotel)`);
    await page.getByPlaceholder('Enter guest name').fill('Ravi Kumar');
    await page.getByPlaceholder('10-digit phone').fill('9123456789');
    await page.getByRole('button', { name: 'Complete Registration' }).click();
    await page.getByText('This would overbook the hotel').waitFor();
    await page.getByRole('button', { name: 'Save anyway' }).click();
    await dialog().waitFor({ state: 'detached' });

    const doc = await waitFor(async () => {
      const d = await readDoc(dbPath);
      return d.auditLogs?.some((e: { action: string }) => e.action === 'other') ? d : null;
    }, 'the overbooking in the audit trail');
    const second = doc.bookings.find((b: { id: string }) => b.id !== reservationId);
    expect(second).toMatchObject({ status: 'advance', roomTypeId: 't2', roomCount: 1 });
    const entry = doc.auditLogs.find((e: { action: string }) => e.action === 'other');
    expect(entry).toMatchObject({ category: 'booking', entityId: second.id, performedBy: { username: 'admin' } });
    expect(entry.summary).toBe(`Overbooking accepted — ${second.id}: Deluxe: 1 room short on ${listDate(dayFromToday(3))} (3 needed, 2 in the hotel)`);

    // The calendar marks the night: the Deluxe figure and the day's heading.
    await page.getByRole('button', { name: 'Calendar', exact: true }).click();
    const over = page.locator(`.fo-cal-free[data-type="1"][data-overbooked="true"]`);
    await over.first().waitFor();
    expect(await over.count()).toBe(1);
    expect(await over.textContent()).toContain('-1');
    expect(await page.locator(`.fo-cal-day.is-over[data-day="${dayFromToday(3)}"]`).count()).toBe(1);
  });

  test('the reservation is checked in with the rooms it was given, offered first', async () => {
    const { page } = app;
    await bar('201', 'Meera Nair').click();
    await passkeyIfAsked();
    await dialog().waitFor();
    const tiles = dialog().locator('.fo-pick');
    expect(await tiles.nth(0).textContent()).toContain('201');
    expect(await tiles.nth(1).textContent()).toContain('202');
    expect(await tiles.nth(0).textContent()).toContain('Reserved');
    // The guests arrived early: today.
    await page.getByLabel('Arrival Date').fill(dayFromToday(0));
    await tiles.nth(0).click();
    await tiles.nth(1).click();
    await page.getByRole('button', { name: 'Update', exact: true }).click();
    await dialog().waitFor({ state: 'detached' });

    const doc = await waitFor(async () => {
      const d = await readDoc(dbPath);
      return d.bookings.find((b: { id: string; status: string }) => b.id === reservationId && b.status === 'checked-in') ? d : null;
    }, 'the check-in');
    const b = doc.bookings.find((x: { id: string }) => x.id === reservationId);
    expect(b.roomIds).toEqual(['r201', 'r202']);
    expect(b).not.toHaveProperty('preassignedRoomIds');
    expect(doc.rooms.filter((r: { status: string }) => r.status === 'occupied').map((r: { id: string }) => r.id).sort()).toEqual(['r201', 'r202']);
    await waitFor(async () => (await bar('201', 'Meera Nair').getAttribute('class'))?.includes('is-in-house'), 'the bar in house');
  });

  test('the keyboard moves a cell cursor, Shift with an arrow chooses nights, Enter starts the registration', async () => {
    const { page } = app;
    await page.getByTestId('room-calendar').focus();
    // Home to today, up to the first row (the Standard figures), down to room 101, two nights on.
    await page.keyboard.press('Home');
    for (let i = 0; i < 12; i++) await page.keyboard.press('ArrowUp');
    for (const key of ['ArrowDown', 'ArrowRight', 'ArrowRight', 'Shift+ArrowRight']) await page.keyboard.press(key);
    const said = page.locator('[aria-live="polite"]', { hasText: 'Room 101' });
    await said.waitFor({ state: 'attached' });
    expect(await said.textContent()).toMatch(/^Room 101, \w+ \d\d \w{3} \d{4}: free\./);
    await page.keyboard.press('Enter');
    await dialog().waitFor();
    expect(await page.getByLabel('Arrival Date').inputValue()).toBe(showDate(dayFromToday(2)));
    expect(await page.getByLabel('Expected Checkout Date').inputValue()).toBe(showDate(dayFromToday(4)));
    expect(await dialog().getByTestId('reservation-rooms').locator('.fo-pick', { hasText: '101' }).getAttribute('aria-pressed')).toBe('true');
    await page.getByRole('button', { name: 'Cancel' }).click();
    await dialog().waitFor({ state: 'detached' });
  });
});


// The calendar first reads the last months only: a jump further back reads the rest and must land
// on the day asked for, not on the first day it had read.
describe('a jump before the months read first', () => {
  let old: RunningApp;
  afterAll(() => stopApp(old));

  test('"Go to" a day of last year shows that day', async () => {
    ({ app: old } = await launchSeeded('rv-e2e-calendar-jump-', {
      ...seedDoc,
      customers: [OLD_GUEST],
      bookings: [pastStay('b-old', 'r101', 0, 1000)],
    }));
    const page = old.page;
    await signInAsAdmin(page);
    const later = page.getByRole('button', { name: 'Later' });
    await later.waitFor({ timeout: 5000 }).then(() => later.click(), () => undefined);
    await page.goto('rv://app/');
    await page.getByRole('button', { name: 'Calendar', exact: true }).click();
    await page.getByTestId('room-calendar').waitFor();
    for (const day of ['2025-06-01', '2025-01-01']) {
      await page.getByLabel('Go to', { exact: true }).fill(day);
      await waitFor(async () => ((await page.getByTestId('calendar-range').textContent())?.startsWith(listDate(day)) ? true : null), `the calendar at ${day}`);
    }
    await bar('101', 'Old Guest', page).waitFor();
  });
});
