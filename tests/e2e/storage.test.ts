// Storage in the real window program: changes are durable in the change log as soon as they are
// acknowledged, survive a kill at once, and a clean quit folds them into db.json, which then holds
// everything on its own (as a build without the log would read it).

import { existsSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { launch, type RunningApp } from './harness';
import { COMPANY, launchSeeded, readDoc, room, signInAsAdmin, stopApp, waitFor } from './journeys';

const seedDoc = {
  dbVersion: 1,
  companyDetails: COMPANY,
  roomTypes: [{ id: 't1', name: 'Standard', price: 1000, features: [] }],
  floors: [{ id: '1', name: '1st Floor' }],
  rooms: [room('r1', '101', 't1', 'cleaning'), room('r2', '102', 't1', 'cleaning'), room('r3', '103', 't1', 'available')],
};

let app: RunningApp | undefined;
afterAll(() => stopApp(app));

async function toBoard(a: RunningApp) {
  await signInAsAdmin(a.page);
  const later = a.page.getByRole('button', { name: 'Later' });
  await later.waitFor({ timeout: 3000 }).then(() => later.click(), () => undefined);
  await a.page.locator('[data-testid="room-101"]').waitFor();
}

async function markAvailable(a: RunningApp, number: string) {
  await a.page.locator(`[data-testid="room-${number}"]`).click();
  await a.page.getByRole('button', { name: '✓ Mark as Available' }).click();
  await waitFor(async () => (await a.page.locator(`[data-testid="room-${number}"]`).getAttribute('data-status')) === 'available', `room ${number} available`);
}

test('changes survive a kill; a clean quit leaves them all in db.json alone', async () => {
  let dbPath: string;
  ({ app, dbPath } = await launchSeeded('rv-e2e-storage-', seedDoc));
  const logPath = join(dirname(dbPath), 'db.log');
  await toBoard(app);
  const sealedAtStart = readFileSync(dbPath, 'utf8');

  await markAvailable(app, '101');
  await markAvailable(app, '102');
  // Acknowledged means durable: the records are in the log; db.json was not rewritten for them.
  expect(readFileSync(logPath, 'utf8').trim().split('\n').length).toBeGreaterThanOrEqual(4);
  expect(readFileSync(dbPath, 'utf8')).toBe(sealedAtStart);

  app.process.kill('SIGKILL');
  await new Promise((r) => app!.process.once('exit', r));
  await app.browser.close().catch(() => undefined);

  app = await launch(app.folders);
  await toBoard(app);
  for (const n of ['101', '102']) {
    expect(await app.page.locator(`[data-testid="room-${n}"]`).getAttribute('data-status')).toBe('available');
  }

  // A clean quit folds the log into db.json.
  expect(await app.stop()).toBe(0);
  expect(existsSync(logPath)).toBe(false);
  const doc = await readDoc(dbPath);
  expect(doc.rooms.map((r: { status: string }) => r.status)).toEqual(['available', 'available', 'available']);
  expect(doc.auditLogs.some((e: { summary: string }) => e.summary === 'Room 102 marked clean & available')).toBe(true);
});
