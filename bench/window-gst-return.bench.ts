// The GST return in the real window program over a generated GST-registered hotel (five years by
// default, ending yesterday): every stay and restaurant bill a tax invoice, about 88,000 in the
// register. Timed inside the page: Finance → "GST Returns" until this month's return is painted (the
// host picking the month's documents out of the register, the page parsing them and building the
// return with the month's output tax postings), and a change of month until the new return is
// painted. Beside them, in the same run: the host's pick alone (the command-line runner over the same
// db.json, the first time with its walk of the register and again from its index), and in Node the
// parse of one month's documents and the output tax of the book summed by month. Last, the session's
// first check-out with a tax invoice, which numbers it from the host's count of the register's
// series (the register stays in the host), beside that count alone in the runner.
//
//   npx vitest run --config bench/vitest.config.ts bench/window-gst-return.bench.ts
//
// BENCH_YEARS (default 5), BENCH_CHANGES (default 12). Build first. Asserts nothing about speed.

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { generateHotel } from './gen/hotel';
import { openHotel, writeSealed } from './window';
import { median, ms, pct, printTable } from './figures';
import { outputTaxByMonth } from '../ui/accounts/rules/gstReturn';
import { serializeDocumentBytes } from '../ui/store/serialize';
import { startCmdHost } from '../ui/store/testing/cmdHost';

const YEARS = Number(process.env.BENCH_YEARS ?? 5);
const CHANGES = Number(process.env.BENCH_CHANGES ?? 12);

const rows: string[][] = [];

function timedSync(f: () => unknown): number {
  const t0 = performance.now();
  f();
  return performance.now() - t0;
}

async function timed(f: () => unknown): Promise<number> {
  const t0 = performance.now();
  await f();
  return performance.now() - t0;
}

test(`GST return over a ${YEARS}-year hotel`, async () => {
  const yesterday = new Date();
  yesterday.setDate(yesterday.getDate() - 1);
  const start = new Date(yesterday.getFullYear(), yesterday.getMonth(), yesterday.getDate() - Math.round(YEARS * 365), 12);
  const { doc, stats } = generateHotel({ years: YEARS, gst: true, start });
  const register = doc.gstInvoices!;
  const months = [...new Set(register.map((d) => d.date.slice(0, 7)))].sort();
  const current = `${yesterday.getFullYear()}-${String(yesterday.getMonth() + 1).padStart(2, '0')}`;
  const full = months[months.length - 2];

  // Floors in Node over the same data: one month's documents parsed, the book's output tax by month.
  const monthText = JSON.stringify(register.filter((d) => d.date.startsWith(full)));
  const parseFloor = median([0, 1, 2, 3, 4].map(() => timedSync(() => JSON.parse(monthText))));
  const registerText = JSON.stringify(register);
  const registerParse = timedSync(() => JSON.parse(registerText));
  const ledgerFloor = median([0, 1, 2].map(() => timedSync(() => outputTaxByMonth(doc.transactions))));

  // The host's pick alone: the runner opens the same db.json and is asked for a month, twice.
  const runner = startCmdHost();
  let pickCold = 0;
  let pickWarm = 0;
  let pickedBytes = 0;
  let seriesMs = 0;
  try {
    mkdirSync(runner.dataDir, { recursive: true });
    // A list of its own for the users: the window's sign-in is put into the document's list later,
    // and the serialiser remembers each list it wrote.
    await writeSealed(join(runner.dataDir, 'db.json'), serializeDocumentBytes({ ...doc, users: [...doc.users] }));
    await runner.invoke('db_open', {});
    seriesMs = await timed(() => runner.invoke('db_member_series', { key: 'gstInvoices', group: ['kind', 'fy'], field: 'seq' }));
    const ask = (month: string) => runner.invoke('db_member_where', { key: 'gstInvoices', field: 'date', prefix: month });
    pickCold = await timed(() => ask(full));
    const warm: number[] = [];
    for (let i = 0; i < 5; i++) warm.push(await timed(async () => (pickedBytes = ((await ask(months[months.length - 2 - i])) as Uint8Array).length)));
    pickWarm = median(warm);
  } finally {
    await runner.dispose();
  }

  const hotel = await openHotel(doc, 'rv-bench-gst-');
  try {
    const page = hotel.page;
    await page.getByRole('link', { name: 'Finance' }).first().click();
    const gate = page.locator('.rv-fin-gate', { hasText: 'GST Returns' });
    await gate.waitFor();

    // From the click to the frame with this month's return on it (the view marks it on the timeline).
    const openMs = await page.evaluate(async (month) => {
      const t = performance.now();
      (document.querySelector('.rv-fin-gate:last-child') as HTMLButtonElement).click();
      const name = `rv:gst-return:${month}`;
      while (!performance.getEntriesByName(name).length) await new Promise((r) => requestAnimationFrame(r));
      await new Promise((r) => requestAnimationFrame(r));
      return performance.now() - t;
    }, current);

    // Month changes: the twelve months before this one, each from the change to its painted return.
    const changes: number[] = [];
    for (let i = 0; i < CHANGES; i++) {
      const month = months[months.length - 2 - (i % Math.min(12, months.length - 1))];
      changes.push(
        await page.evaluate(async (m) => {
          performance.clearMarks(`rv:gst-return:${m}`);
          const el = document.querySelector('input[aria-label="Return month"]') as HTMLInputElement;
          const t = performance.now();
          Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(el, m);
          el.dispatchEvent(new Event('input', { bubbles: true }));
          const name = `rv:gst-return:${m}`;
          while (!performance.getEntriesByName(name).length) await new Promise((r) => requestAnimationFrame(r));
          await new Promise((r) => requestAnimationFrame(r));
          return performance.now() - t;
        }, month),
      );
    }
    const shown = await page.getByTestId('gst-reconciliation').textContent();

    // The session's first check-out with a tax invoice: the change numbers it from the host's count
    // of the series and puts it in front of the unread register (the postings were read by the
    // Finance page already).
    const stay = doc.bookings.find((b) => b.status === 'checked-in')!;
    // Inside the page, as the board's button goes there: a reload would start a new session.
    await page.evaluate((to) => {
      history.pushState(null, '', to);
      dispatchEvent(new PopStateEvent('popstate'));
    }, `/billing?bookingId=${encodeURIComponent(stay.id)}`);
    await page.getByText(`Folio Reference: ${stay.id}`).waitFor();
    await page.getByRole('button', { name: 'CASH' }).click();
    const c0 = Date.now();
    await page.getByRole('button', { name: 'Finalize Checkout' }).click();
    await page.getByText(/^Checkout complete/).waitFor();
    const checkoutMs = Date.now() - c0;

    const y = `${YEARS}y, ${stats.gstInvoices} invoices, ${stats.transactions} postings`;
    const floors = `the host's pick in the runner ${ms(pickCold)} (walk) / ${ms(pickWarm)} (indexed, ${(pickedBytes / 1e6).toFixed(1)} MB); parse of a month's documents ${ms(parseFloor)}; output tax by month ${ms(ledgerFloor)}`;
    rows.push(
      [y, `open GST Returns → ${current} painted (month's documents + return)`, ms(openMs), `${floors}; target 1 s`],
      [y, `month change → return painted (p95 / median), months before ${current}`, `${ms(pct(changes, 0.95))} / ${ms(median(changes))}`, `pick (indexed) + parse ${ms(pickWarm + parseFloor)}; target 1 s`],
      [y, 'first check-out with a tax invoice → "Checkout complete"', ms(checkoutMs), `the host's count of the series in the runner ${ms(seriesMs)} (before: the whole register read, its parse in Node alone ${ms(registerParse)})`],
      [y, 'reconciliation shown', (shown ?? '').includes('✓') ? 'agrees' : 'DIFFERS', ''],
    );
  } finally {
    await hotel.close();
  }
});

afterAll(() => printTable(rows));
