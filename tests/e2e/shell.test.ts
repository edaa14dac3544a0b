// Journeys through the shell and the Admin page in the real window program: first start,
// sign-in, password change, property masters, CSV export, permission gate, restore.

import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { cleanup, launch, makeFolders, scriptDialogs, type RunningApp } from './harness';

let app: RunningApp;
let page: Page;

beforeAll(async () => {
  app = await launch(makeFolders('rv-e2e-shell-'));
  page = app.page;
});

afterAll(async () => {
  if (app) {
    if (app.process.exitCode === null) await app.stop();
    cleanup(app.folders);
  }
});

const button = (name: string | RegExp) => page.getByRole('button', { name, exact: typeof name === 'string' });
const toast = (text: string) => page.getByRole('status').filter({ hasText: text }).or(page.getByRole('alert').filter({ hasText: text }));

async function signIn(user: string, password: string) {
  await page.getByPlaceholder('admin').fill(user);
  await page.getByPlaceholder('••••••••').fill(password);
  await page.keyboard.press('Enter');
}

async function openAdminTab(tab: string) {
  await page.getByRole('link', { name: 'Admin', exact: true }).click();
  await page.getByRole('tab', { name: tab, exact: true }).click();
}

async function addItem(fields: Record<string, string>, selects: Record<string, string> = {}) {
  await button('Add').click();
  const dialog = page.getByRole('dialog');
  for (const [label, value] of Object.entries(fields)) await dialog.getByLabel(label, { exact: true }).fill(value);
  for (const [label, value] of Object.entries(selects)) {
    await dialog.locator('label', { hasText: label }).locator('select').selectOption({ label: value });
  }
  await dialog.getByRole('button', { name: 'Commit Changes' }).click();
  await dialog.waitFor({ state: 'detached' });
}

describe('the shell in the window program', () => {
  test('first start: storage folders, company form, sign-in with the factory password', async () => {
    await page.getByRole('heading', { name: 'Welcome to Roomvale' }).first().waitFor();
    const dataField = page.getByPlaceholder('C:\\Roomvale\\data', { exact: true });
    expect(await dataField.inputValue()).toBe(join(app.folders.programDir, 'data'));
    await button('Continue').click();
    await toast('Storage paths saved').waitFor();

    await page.getByRole('heading', { name: 'Identity Configuration' }).waitFor();
    await page.getByPlaceholder('e.g. VirazUrir Hotels & Resorts').fill('Lake View Inn');
    await page.getByPlaceholder('10-digit phone').fill('98-765 43210 99');
    expect(await page.getByPlaceholder('10-digit phone').inputValue()).toBe('9876543210');
    await page.getByPlaceholder('Complete street address, City, State, Pincode').fill('1 Lake Road, Kochi');
    await button('Initialize Application').click();

    await page.getByText('Sign in to continue').waitFor();
    expect(await page.getByRole('heading', { level: 1 }).textContent()).toBe('Lake View Inn');
    await signIn('admin', 'tulip');
    await page.getByText('Change your default password').waitFor();
    expect(await page.locator('.rv-header-name').textContent()).toBe('Lake View Inn');
    // The window opened on /index.html; after sign-in the desk's home page is showing.
    await page.getByText('Room Operations').first().waitFor();
    expect(new URL(page.url()).pathname).toBe('/');
  });

  test('changing the password removes the reminder', async () => {
    await button('Go to Admin').click();
    await page.getByRole('tab', { name: 'Users' }).click();
    await page.getByRole('button', { name: 'Change password' }).first().click();
    await page.getByPlaceholder('Min. 4 characters').fill('harbour-2025');
    await page.keyboard.press('Enter');
    await toast('Password changed for admin').waitFor();
    await page.getByText('Change your default password').waitFor({ state: 'detached' });
  });

  test('a floor, a room type and a room are added and listed; rooms export as CSV', async () => {
    await openAdminTab('Floors');
    await addItem({ 'Floor Name': '4th Floor', 'Description / Purpose': 'Executive Wing' });
    await page.getByRole('cell', { name: '4th Floor' }).waitFor();

    await page.getByRole('tab', { name: 'Room Types' }).click();
    await addItem({ 'Category Name': 'Royal', 'Daily Price (Rs)': '9000' });
    await page.getByRole('cell', { name: 'Rs. 9000' }).waitFor();

    await page.getByRole('tab', { name: 'Rooms' }).click();
    await addItem({ 'Room Number': '401' }, { 'Location Floor': '4th Floor', 'Architecture Type': 'Royal' });
    const row = page.getByRole('row').filter({ hasText: '401' });
    await row.waitFor();
    expect(await row.textContent()).toContain('Royal');

    const target = join(app.folders.root, 'exports', 'rooms.csv');
    scriptDialogs(app.folders, [target]);
    await button('CSV').click();
    await toast('Exported 1 rows → rooms.csv').waitFor();
    const bytes = readFileSync(target);
    expect([...bytes.subarray(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
    const lines = bytes.subarray(3).toString('utf8').split('\r\n');
    expect(lines[0]).toBe('id,number,typeId,floor,status');
    expect(lines[1]).toMatch(/^\d+,401,\d+,4th Floor,available$/);
  });

  test('a receptionist opening the Finance page sees "Access Denied"', async () => {
    await page.getByRole('tab', { name: 'Users' }).click();
    await button('Add User').click();
    const dialog = page.getByRole('dialog');
    await dialog.getByPlaceholder('johndoe').fill('desk');
    await dialog.getByPlaceholder('Min. 4 characters').fill('desk-pass');
    await dialog.getByRole('button', { name: 'Create User' }).click();
    await toast('Created user desk').waitFor();

    await page.getByRole('button', { name: 'Sign out of Roomvale' }).click();
    await toast('Signed out').waitFor();
    await signIn('desk', 'desk-pass');
    await page.getByRole('button', { name: 'Sign out of Roomvale' }).waitFor();
    expect(await page.getByRole('link', { name: 'Finance' }).count()).toBe(0);
    await page.goto('rv://app/finance');
    await page.getByRole('heading', { name: 'Access Denied' }).waitFor();
    await page.getByRole('button', { name: 'Sign out of Roomvale' }).click();
  });

  test('a restored backup brings back the deleted room after the automatic restart', async () => {
    await signIn('admin', 'harbour-2025');
    await openAdminTab('Backup');
    await button('Manual Backup').click();
    await toast('Backup created').waitFor();
    const manual = (await page.getByRole('row').nth(1).locator('td').nth(1).textContent())!;
    expect(manual).toMatch(/^db_backup_\d+/);

    await page.getByRole('tab', { name: 'Rooms' }).click();
    await page.getByRole('row').filter({ hasText: '401' }).getByRole('button', { name: 'Delete' }).click();
    await page.getByPlaceholder('••••').fill('0000');
    await page.keyboard.press('Enter');
    await toast('Invalid security passkey').waitFor();
    await page.getByPlaceholder('••••').fill('8375');
    await page.keyboard.press('Enter');
    await page.getByText('No matching records found for current filters').waitFor();

    await page.getByRole('tab', { name: 'Backup' }).click();
    await page.getByRole('row').filter({ hasText: manual }).getByRole('button', { name: 'Restore' }).click();
    await page.getByRole('dialog').getByRole('button', { name: 'Restore' }).click();
    await toast('Restored. Reloading…').waitFor();
    // The restart lands on the first page with the remembered session.

    await page.waitForURL((u) => u.pathname === '/');
    await openAdminTab('Rooms');
    await page.getByRole('row').filter({ hasText: '401' }).waitFor();
    expect(existsSync(join(app.folders.programDir, 'data', 'db.json'))).toBe(true);
  });
});
