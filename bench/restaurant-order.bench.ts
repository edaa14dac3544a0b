// Placing a restaurant order in the real window program over a one-year hotel: from the click on
// "Place & Settle" to the receipt on screen, beside the store's own save of the same change (the
// one batch write the order makes), both read from the page's performance timeline. The target is
// 300 ms to the receipt; when the save alone takes longer, the table says so.
//
// Run (build the window program first: bash scripts/build.sh):
//   npx vitest run --config bench/vitest.config.ts bench/restaurant-order.bench.ts
// BENCH_YEARS (default 1) and BENCH_ROUNDS (default 7) change the document and the number of orders.

import { seedDocument, signInAsAdmin } from '../tests/e2e/journeys';
import { cleanup, launch, makeFolders } from '../tests/e2e/harness';
import { hashPassword } from '../ui/store/password';
import { generateHotel } from './gen/hotel';

const YEARS = Number(process.env.BENCH_YEARS ?? 1);
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 7);
const TARGET_MS = 300;

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

test(`restaurant order over a ${YEARS}-year hotel`, async () => {
  const { doc, stats } = generateHotel({ years: YEARS });
  // The generated staff have no usable passwords: the first account signs in with the factory one.
  const salt = 'bench-salt';
  doc.users[0] = { ...doc.users[0], username: 'admin', salt, passwordHash: await hashPassword('tulip', salt), role: 'superadmin', isActive: true };
  const folders = makeFolders('rv-bench-order-');
  seedDocument(folders, doc);
  const app = await launch(folders);
  try {
    const { page } = app;
    page.setDefaultTimeout(5 * 60 * 1000);
    await signInAsAdmin(page);
    await page.getByRole('link', { name: 'Restaurant' }).first().click();
    const tile = page.locator('.rv-pos-tile').first();
    await tile.waitFor();

    const receipts: number[] = [];
    const saves: number[] = [];
    for (let i = 0; i < ROUNDS; i++) {
      await page.getByLabel('Name').fill(`Bench Guest ${i}`);
      await tile.click();
      await page.getByRole('button', { name: 'Place & Settle' }).click();
      await page.getByText('Receipt Preview').waitFor();
      const figures = await page.waitForFunction(() => {
        const one = (name: string) => performance.getEntriesByName(name, 'measure')[0]?.duration;
        const receipt = one('rv-order-receipt');
        const save = one('rv-order-save');
        return receipt !== undefined && save !== undefined ? { receipt, save } : null;
      });
      const { receipt, save } = (await figures.jsonValue()) as { receipt: number; save: number };
      receipts.push(receipt);
      saves.push(save);
      await page.getByRole('button', { name: 'Close' }).click();
      await page.getByText('Receipt Preview').waitFor({ state: 'detached' });
    }

    const r = median(receipts);
    const s = median(saves);
    const rows = [
      [`figure (median of ${ROUNDS}; ${stats.days} days, ${YEARS} year)`, 'ms', 'target'],
      ['click on "Place & Settle" -> receipt painted', r.toFixed(0), String(TARGET_MS)],
      ["the store's save of the same change (batchUpdate)", s.toFixed(0), '-'],
      ['screen work beside the save', (r - s).toFixed(0), '-'],
    ];
    console.log('\n' + rows.map((row) => row.map((c, i) => c.padEnd(i === 0 ? 56 : 8)).join(' ')).join('\n'));
    if (s > TARGET_MS) {
      console.log(`\nThe store's save alone takes ${s.toFixed(0)} ms, above the ${TARGET_MS} ms target: the receipt waits for it.\n`);
    }
  } finally {
    await app.stop();
    cleanup(folders);
  }
});
