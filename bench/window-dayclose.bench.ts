// The Finance page's Day Close view in the real window program over a generated hotel (five years
// by default, ending today): opening the view until the day's figures are on screen, until the
// 30-day and the financial-year charts are drawn, and the same for a change of the business day
// within the financial year and for one into the year before (every chart drawn again), with the
// longest main-thread task meanwhile. Beside them, in the same run: in the page, two bare frames
// and the longest task while the page idles; in Node over the same records, the pure
// computations (the day's figures, 30 days, the year by month) and one bare pass over every posting.
//
//   npx vitest run --config bench/vitest.config.ts bench/window-dayclose.bench.ts
//
// BENCH_YEARS (default 5), BENCH_ROUNDS (default 5). Build first. Asserts nothing about speed.

import type { Page } from 'playwright-core';
import { dailyTrend, dayFigures, financialYearOf, indexStays, monthlyTrend, roomHistory, timelineOf } from '../ui/books/dayFigures';
import { addDays, localDateOf } from '../ui/books/stay';
import { generateHotel } from './gen/hotel';
import { bareFrames, openHotel } from './window';
import { median, ms, pct, printTable } from './figures';

const YEARS = Number(process.env.BENCH_YEARS ?? 5);
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 5);

interface Timing {
  figures: number;
  charts: number;
  longest: number;
}

/** Runs `act` in the page and times it until the figures, then both charts, are drawn; with the longest task meanwhile. */
function timeView(page: Page, act: 'open' | 'day', day?: string): Promise<Timing> {
  // The day is typed into the business-day field as the stored form, which the field reads too.
  return page.evaluate(
    async ([what, value]) => {
      const tasks: number[] = [];
      const obs = new PerformanceObserver((list) => list.getEntries().forEach((e) => tasks.push(e.duration)));
      obs.observe({ type: 'longtask', buffered: false } as PerformanceObserverInit);
      const frame = () => new Promise((r) => requestAnimationFrame(() => r(null)));
      const t = performance.now();
      const before = document.querySelector('[data-testid="day-figures"]')?.textContent ?? '';
      if (what === 'open') {
        (([...document.querySelectorAll('.rv-fin-gate')] as HTMLElement[]).find((b) => b.textContent?.includes('Day Close')) as HTMLElement).click();
      } else {
        const input = document.querySelector('.dc-day input') as HTMLInputElement;
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, value);
        input.dispatchEvent(new Event('input', { bubbles: true }));
        input.dispatchEvent(new Event('change', { bubbles: true }));
      }
      const shown = () => {
        const f = document.querySelector('[data-testid="day-figures"]');
        return !!f && (what === 'open' || f.textContent !== before);
      };
      while (!shown()) await frame();
      await frame();
      const figures = performance.now() - t;
      // Every chart and the tables beside them.
      const drawn = () =>
        !document.querySelector('.dc-pending') &&
        !document.querySelector('.dc-trend[aria-busy="true"]') &&
        document.querySelectorAll('.dc-chart svg').length >= 4 &&
        document.querySelectorAll('.dc-trend table').length >= 2;
      while (!drawn()) await frame();
      await frame();
      const charts = performance.now() - t;
      await new Promise((r) => setTimeout(r, 100));
      obs.disconnect();
      return { figures, charts, longest: Math.max(0, ...tasks) };
    },
    [act, day ?? ''] as const,
  );
}

/**
 * Scrolls the view down to its last trend and back up, a frame apart, as a reader would: the trends
 * below the fold are laid out only then. Returns the longest task meanwhile.
 */
function scrollTrends(page: Page): Promise<number> {
  return page.evaluate(async () => {
    const tasks: number[] = [];
    const obs = new PerformanceObserver((list) => list.getEntries().forEach((e) => tasks.push(e.duration)));
    obs.observe({ type: 'longtask', buffered: false } as PerformanceObserverInit);
    const frame = () => new Promise((r) => requestAnimationFrame(() => r(null)));
    const trends = [...document.querySelectorAll('.dc-trend')];
    for (const t of trends) {
      t.scrollIntoView({ block: 'start' });
      await frame();
      await frame();
    }
    document.querySelector('.dc-view')?.scrollIntoView({ block: 'start' });
    await frame();
    await new Promise((r) => setTimeout(r, 100));
    obs.disconnect();
    return Math.max(0, ...tasks);
  });
}

/** The longest main-thread task of the page left alone for a while: the floor of the task figures. */
function idleLongest(page: Page): Promise<number> {
  return page.evaluate(async () => {
    const tasks: number[] = [];
    const obs = new PerformanceObserver((list) => list.getEntries().forEach((e) => tasks.push(e.duration)));
    obs.observe({ type: 'longtask', buffered: false } as PerformanceObserverInit);
    await new Promise((r) => setTimeout(r, 500));
    obs.disconnect();
    return Math.max(0, ...tasks);
  });
}

const rows: string[][] = [];

test(`Day Close over a ${YEARS}-year hotel`, async () => {
  const now = new Date();
  const today = localDateOf(now);
  const start = new Date(now.getFullYear() - YEARS, now.getMonth(), now.getDate(), 12, 0, 0);
  const { doc } = generateHotel({ years: YEARS, start });

  // In Node, same records: the bare pass and the pure computations the view runs.
  const txs = doc.transactions;
  const f0 = performance.now();
  let sum = 0;
  for (const t of txs) sum += Number(t.amount) || 0;
  const floor = performance.now() - f0;
  const timeline = timelineOf(txs);
  const input = {
    ledgers: doc.ledgers, groups: doc.ledgerGroups, rooms: doc.rooms, bookings: doc.bookings, timeline,
    history: roomHistory(doc.auditLogs), today, stays: indexStays(doc.bookings, today),
  };
  const yesterday = addDays(today, -1);
  const c0 = performance.now();
  const fig = dayFigures({ ...input, guestNames: new Map(doc.customers.map((c) => [c.id, c.name] as const)) }, yesterday);
  const dayMs = performance.now() - c0;
  const c1 = performance.now();
  dailyTrend(input, addDays(yesterday, -29), yesterday);
  const thirtyMs = performance.now() - c1;
  const fy = financialYearOf(yesterday);
  const c2 = performance.now();
  monthlyTrend(input, fy.startDate, yesterday);
  const yearMs = performance.now() - c2;

  const hotel = await openHotel(doc, 'rv-bench-dayclose-');
  try {
    const page = hotel.page;
    await page.getByRole('link', { name: 'Finance' }).first().click();
    await page.locator('.rv-fin-gate').first().waitFor();

    const opens: Timing[] = [];
    const changes: Timing[] = [];
    const years: Timing[] = [];
    const frames: number[] = [];
    const scrolls: number[] = [];
    const idle: number[] = [];
    const lastYear = addDays(financialYearOf(today).startDate, -1);
    for (let i = 0; i < ROUNDS; i++) {
      frames.push(await bareFrames(page));
      idle.push(await idleLongest(page));
      opens.push(await timeView(page, 'open'));
      scrolls.push(await scrollTrends(page));
      // Each change goes to another day of the last weeks, so nothing is remembered from the last;
      // then to a day of the financial year before, where both years' charts are drawn anew.
      changes.push(await timeView(page, 'day', addDays(today, -1 - i * 3)));
      years.push(await timeView(page, 'day', addDays(lastYear, -i * 5)));
      await page.keyboard.press('Escape');
      await page.locator('.rv-fin-gate').first().waitFor();
    }
    const y = `${YEARS}y, ${txs.length} postings, ${doc.bookings.length} stays`;
    const m = (xs: Timing[], k: keyof Timing) => `${ms(median(xs.map((x) => x[k])))} (p95 ${ms(pct(xs.map((x) => x[k]), 0.95))})`;
    const frameFloor = ms(median(frames));
    const idleTask = ms(Math.max(...idle));
    rows.push(
      [y, 'open Day Close → figures shown (median, p95)', m(opens, 'figures'), `target 300 ms; in Node: the day's figures ${ms(dayMs)}, bare pass over every posting ${ms(floor)}; two bare frames ${frameFloor}`],
      [y, 'open Day Close → 30-day and FY charts drawn', m(opens, 'charts'), `target 500 ms; in Node: 30 days ${ms(thirtyMs)}, FY by month ${ms(yearMs)}; two bare frames ${frameFloor}`],
      [y, 'longest main-thread task while opening', m(opens, 'longest'), `target 50 ms; longest task of the idle page ${idleTask}`],
      [y, 'longest main-thread task scrolling down to the trends and back', `${ms(median(scrolls))} (p95 ${ms(pct(scrolls, 0.95))})`, `target 50 ms; longest task of the idle page ${idleTask}`],
      [y, 'change of business day → figures shown', m(changes, 'figures'), `target 300 ms; two bare frames ${frameFloor}`],
      [y, 'change of business day → charts drawn', m(changes, 'charts'), `target 500 ms; two bare frames ${frameFloor}`],
      [y, 'longest main-thread task on a change of day', m(changes, 'longest'), `target 50 ms; longest task of the idle page ${idleTask}`],
      [y, 'change into the year before → figures shown', m(years, 'figures'), `target 300 ms; two bare frames ${frameFloor}`],
      [y, 'change into the year before → charts drawn', m(years, 'charts'), `target 500 ms; two bare frames ${frameFloor}`],
      [y, 'longest main-thread task on a change of year', m(years, 'longest'), `target 50 ms; longest task of the idle page ${idleTask}`],
    );
    console.log(`(day figures checked in Node: ${fig.roomsSold} rooms sold, sum ${Math.round(sum)})`);
  } finally {
    await hotel.close();
  }
});

afterAll(() => printTable(rows));
