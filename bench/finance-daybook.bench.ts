// The Day Book over a generated hotel: what opening the page costs (completing older shapes and
// building the index) and what a search keystroke, a sort click and a period change cost (filter
// plus order, the work between an input and the repaint), each beside the bare filter: one plain
// pass over the same records testing the period and the search text, with no index and no order.
// Run: npx vitest run --config bench/vitest.config.ts bench/finance-daybook.bench.ts
// BENCH_YEARS (default 5) picks the hotel's age. Prints one table; asserts nothing about speed.

import { buildDayBookIndex, dayBookRows, nextDayBookSort, normaliseTransactions, periodRange, prepareSearch, type DayBookFilter, type DayBookSort } from '../ui/accounts/rules/daybook';
import type { Ledger, Transaction } from '../ui/store/types';
import { generateHotel } from './gen/hotel';

const YEARS = Number(process.env.BENCH_YEARS ?? 5);
const rows: string[][] = [];

const ms = (t: number) => `${t.toFixed(1)} ms`;
const p95 = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.ceil(xs.length * 0.95) - 1)];
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function time<T>(fn: () => T): [number, T] {
  const t0 = performance.now();
  const v = fn();
  return [performance.now() - t0, v];
}

/** The floor: one pass over the raw records, period by parsed date and search by lowered text. */
function bareFilter(list: readonly Transaction[], lo: number, hi: number, needle: string): number {
  let n = 0;
  for (const t of list) {
    const at = Date.parse(t.date);
    if (!(at >= lo && at <= hi)) continue;
    if (needle && !`${t.category ?? ''} ${t.description ?? ''}`.toLowerCase().includes(needle)) continue;
    n++;
  }
  return n;
}

test(`Day Book over a ${YEARS}-year hotel`, () => {
  const [genMs, { doc, stats }] = time(() => generateHotel({ years: YEARS }));
  const raw = doc.transactions as Transaction[];
  const ledgers = doc.ledgers as Ledger[];
  const [normMs, all] = time(() => normaliseTransactions(raw));
  const [indexMs, index] = time(() => buildDayBookIndex(all, ledgers));
  const newest = index.find((e) => Number.isFinite(e.time))!;
  const lastYear = new Date(newest.time).getFullYear();
  const base: DayBookFilter = { fy: null, period: { custom: false, from: '', to: '', year: lastYear, month: null }, search: '', sort: null };
  const [firstMs, first] = time(() => dayBookRows(index, base));
  const [prepMs] = time(() => prepareSearch(index));
  rows.push(
    ['document', `${stats.transactions} postings`, `generated in ${ms(genMs)}`],
    ['open: complete shapes + index + first rows', ms(normMs + indexMs + firstMs), `complete ${ms(normMs)}, index ${ms(indexMs)}, first rows (${first.length}, year ${lastYear}) ${ms(firstMs)}`],
    ['search text, after the first paint', ms(prepMs), 'lowered once per load'],
  );

  const measure = (label: string, steps: DayBookFilter[]) => {
    const took: number[] = [];
    const bare: number[] = [];
    let shown = 0;
    for (const f of steps) {
      const [t, out] = time(() => dayBookRows(index, f));
      took.push(t);
      shown = out.length;
      const [lo, hi] = periodRange(f.period);
      bare.push(time(() => bareFilter(raw, lo, hi, f.search.trim().toLowerCase()))[0]);
    }
    rows.push([label, `p95 ${ms(p95(took))}`, `median ${ms(median(took))}; bare filter p95 ${ms(p95(bare))}, median ${ms(median(bare))}; last shows ${shown} rows`]);
  };

  // 20 keystrokes: type "advance", take it back, type "stock" and take one letter back.
  const keystrokes: string[] = [];
  for (let i = 1; i <= 7; i++) keystrokes.push('advance'.slice(0, i));
  for (let i = 6; i >= 0; i--) keystrokes.push('advance'.slice(0, i));
  for (let i = 1; i <= 5; i++) keystrokes.push('stock'.slice(0, i));
  keystrokes.push('stoc');
  measure('search keystroke (20)', keystrokes.map((search) => ({ ...base, search })));

  // 20 sort clicks alternating between the two columns and their directions.
  let sort: DayBookSort | null = null;
  const sorts: DayBookFilter[] = [];
  for (let i = 0; i < 20; i++) {
    sort = nextDayBookSort(sort, i % 4 < 2 ? 'amount' : 'date');
    sorts.push({ ...base, sort });
  }
  measure('sort click (20)', sorts);

  // 20 period changes: months of the last year, then whole years, then "All Time" by year.
  const periods: DayBookFilter[] = [];
  for (let i = 0; i < 20; i++) {
    const month = i < 12 ? i : null;
    const year = i < 12 ? lastYear : lastYear - ((i - 12) % YEARS);
    periods.push({ ...base, period: { ...base.period, year, month } });
  }
  measure('period change (20)', periods);
});

afterAll(() => {
  const widths = [0, 1].map((i) => Math.max(...rows.map((r) => r[i].length)));
  const line = (r: string[]) => `| ${r.slice(0, 2).map((c, i) => c.padEnd(widths[i])).join(' | ')} | ${r[2]} |`;
  console.log(`\nNode ${process.version}\n${[line(['what', 'time', 'detail']), ...rows.map(line)].join('\n')}\n`);
});
