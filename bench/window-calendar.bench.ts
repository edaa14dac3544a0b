// The room calendar in the real window program over generated five-year hotels of 30 and of 100
// rooms whose history ends today, with four months of reservations ahead: opening the calendar,
// scrolling it a week at a time, jumping back a year (which reads the whole history), and the
// overbooking check as a departure date is typed into the Registration dialog. Each figure is
// timed inside the page, from the change to the second animation frame after it, and printed
// beside its floor measured in the same run: two bare animation frames, the same page switching to
// its room board, the idle frame interval, the same dialog repainting a keystroke that does not
// feed the check, and the availability and the check computed in Node over the same bookings.
//
//   npx vitest run --config bench/vitest.config.ts bench/window-calendar.bench.ts
//
// BENCH_ROOMS (default "30,100"), BENCH_YEARS (default 5), BENCH_ROUNDS (default 12). Build first
// (the program carries the interface inside it). Asserts nothing about speed.

import type { Page } from 'playwright-core';
import { availabilitySource, dayOfDate, dayOfInstant, formatDay, overbookingCheck, stayOf, RECENT_DAYS } from '../ui/frontoffice/rules/availability';
import type { Booking } from '../ui/books/records';
import { generateHotel } from './gen/hotel';
import { median, ms, pct, printTable } from './figures';
import { bareFrames, changeAndPaint, openHotel } from './window';

const ROOMS = (process.env.BENCH_ROOMS ?? '30,100').split(',').map(Number);
const YEARS = Number(process.env.BENCH_YEARS ?? 5);
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 12);

const pad = (n: number) => String(n).padStart(2, '0');
const dateIn = (days: number) => {
  const d = new Date();
  d.setDate(d.getDate() + days);
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
};

/**
 * Clicks a view button of the Reception page inside the page and waits until what it shows is
 * there and two frames have passed: the calendar's rows, or the board's tiles.
 */
function openView(page: Page, view: 'Calendar' | 'Operations'): Promise<number> {
  return page.evaluate(async (name) => {
    const button = [...document.querySelectorAll<HTMLButtonElement>('.fo-mode button')].find((b) => b.textContent === name)!;
    const shown = name === 'Calendar' ? '.fo-cal-row' : '[data-testid^="room-"]';
    const t = performance.now();
    button.click();
    while (!document.querySelector(shown)) await new Promise((r) => requestAnimationFrame(r));
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    return performance.now() - t;
  }, view);
}

/**
 * Scrolls the calendar a week at a time, a day per frame, forward and back; returns every frame's
 * interval, the idle frames' intervals beside them, and the longest task while scrolling.
 */
function scrollWeeks(page: Page, weeks: number): Promise<{ frames: number[]; idle: number[]; longest: number }> {
  return page.evaluate(async (n) => {
    const el = document.querySelector<HTMLElement>('.fo-cal-scroll')!;
    const dayWidth = parseFloat(getComputedStyle(document.querySelector('.fo-cal-day')!).width);
    const tasks: number[] = [];
    const observer = new PerformanceObserver((list) => list.getEntries().forEach((e) => tasks.push(e.duration)));
    observer.observe({ entryTypes: ['longtask'] });
    const frame = () => new Promise<number>((r) => requestAnimationFrame(r));
    const idle: number[] = [];
    let last = await frame();
    for (let i = 0; i < 30; i++) {
      const now = await frame();
      idle.push(now - last);
      last = now;
    }
    const frames: number[] = [];
    for (let w = 0; w < 2 * n; w++) {
      const step = w < n ? dayWidth : -dayWidth;
      for (let d = 0; d < 7; d++) {
        el.scrollLeft += step;
        const now = await frame();
        frames.push(now - last);
        last = now;
      }
    }
    await new Promise((r) => setTimeout(r, 100));
    observer.disconnect();
    return { frames, idle, longest: Math.max(0, ...tasks) };
  }, weeks);
}

/** Marks the dialog's fields the bench types into, found by their labels. */
async function markFields(page: Page): Promise<void> {
  await page.evaluate(() => {
    for (const label of document.querySelectorAll<HTMLLabelElement>('.fo-reg label')) {
      // A field wraps its input in its label, or names it (the date fields do).
      const text = (label.querySelector('span') ?? label).textContent?.trim();
      const input = label.querySelector('input') ?? (label.htmlFor ? document.getElementById(label.htmlFor) : null);
      if (!(input instanceof HTMLInputElement)) continue;
      if (text === 'Expected Checkout Date') input.dataset.bench = 'checkout';
      if (text === 'Arrival Date') input.dataset.bench = 'arrival';
      if (text === 'Coming From') input.dataset.bench = 'coming';
    }
  });
}

const rows: string[][] = [];

test.each(ROOMS)('the room calendar of a %d-room hotel', async (roomCount) => {
  const now = new Date();
  const days = Math.round(YEARS * 365);
  const start = new Date(now.getFullYear(), now.getMonth(), now.getDate() - days, 12);
  const { doc, stats } = generateHotel({ years: YEARS, rooms: roomCount, start, reservationsAhead: 120 });

  // Floors in Node over the same bookings: the availability the calendar opens on, the whole
  // history, and the check of one typed stay against it.
  const today = dayOfInstant(now);
  const input = { bookings: doc.bookings, rooms: doc.rooms, roomTypes: doc.roomTypes, today };
  let t0 = performance.now();
  const a = availabilitySource(input).recent();
  const recentFloor = performance.now() - t0;
  t0 = performance.now();
  availabilitySource(input).full();
  const fullFloor = performance.now() - t0;
  const checks: number[] = [];
  for (let i = 0; i < ROUNDS; i++) {
    const draft = { id: '', status: 'advance', checkInDate: new Date(now.getFullYear(), now.getMonth(), now.getDate() + 10, 12).toISOString(),
      checkOutDate: new Date(now.getFullYear(), now.getMonth(), now.getDate() + 11 + (i % 6), 11).toISOString(), roomIds: [], roomTypeId: '2', roomCount: 2 } as unknown as Booking;
    t0 = performance.now();
    overbookingCheck(a, stayOf(draft, today)!);
    checks.push(performance.now() - t0);
  }

  const label = `${roomCount} rooms, ${YEARS}y, ${stats.bookings} bookings`;
  const hotel = await openHotel(doc, `rv-bench-calendar-${roomCount}-`);
  try {
    const page = hotel.page;
    const frames: number[] = [];
    for (let i = 0; i < ROUNDS; i++) frames.push(await bareFrames(page));

    // Open: the page reads the bookings into the availability while it is idle after loading, so
    // the first opening finds it built as a user's would; the floor beside it is that build in Node.
    const cold = await openView(page, 'Calendar');
    const warm: number[] = [];
    const board: number[] = [];
    for (let i = 0; i < ROUNDS; i++) {
      board.push(await openView(page, 'Operations'));
      warm.push(await openView(page, 'Calendar'));
    }

    const scroll = await scrollWeeks(page, 4);

    // A year back (or as far as the history goes): before the history the calendar opened with,
    // so all of it is read.
    const backDays = Math.min(365, days - 10);
    const back = await page.evaluate(async ([target, want]) => {
      // The "Go to" field, by its label.
      const el = document.getElementById(document.querySelector<HTMLLabelElement>('.fo-cal-goto label')!.htmlFor) as HTMLInputElement;
      const t = performance.now();
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(el, target);
      el.dispatchEvent(new Event('input', { bubbles: true }));
      while (!document.querySelector<HTMLElement>('[data-testid="calendar-range"]')?.textContent?.startsWith(want)) {
        await new Promise((r) => requestAnimationFrame(r));
      }
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      return performance.now() - t;
    }, [dateIn(-backDays), formatDay(dayOfDate(dateIn(-backDays)))] as const);

    // The check while typing: a Deluxe reservation whose departure is typed again and again.
    await page.getByRole('link', { name: 'Check-in' }).first().click();
    await page.locator('.fo-reg').waitFor();
    await page.locator('.fo-reg').getByRole('button', { name: 'Advance', exact: true }).click();
    await page.getByLabel('Room type').selectOption('2');
    await page.getByLabel('Rooms', { exact: true }).fill('2');
    await markFields(page);
    await changeAndPaint(page, 'input[data-bench="arrival"]', dateIn(10), 'input');
    const typed: number[] = [];
    for (let i = 0; i < ROUNDS; i++) typed.push(await changeAndPaint(page, 'input[data-bench="checkout"]', dateIn(11 + (i % 6)), 'input'));
    const warned = await page.getByTestId('overbooking-warning').count();
    const plain: number[] = [];
    for (let i = 0; i < ROUNDS; i++) plain.push(await changeAndPaint(page, 'input[data-bench="coming"]', 'Kochi'.slice(0, 1 + (i % 5)), 'input'));

    rows.push(
      [label, 'open the calendar, first time (availability read while the page was idle)', ms(cold), `two bare frames ${ms(median(frames))}; availability in Node ${ms(recentFloor)} (last ${RECENT_DAYS} days on); target 300 ms`],
      [label, 'open the calendar again (p95 / median)', `${ms(pct(warm, 0.95))} / ${ms(median(warm))}`, `the board's tiles, same page, same way ${ms(pct(board, 0.95))} / ${ms(median(board))}; target 300 ms`],
      [label, 'scroll a week, a day a frame: frame interval (p95 / max)', `${ms(pct(scroll.frames, 0.95))} / ${ms(Math.max(...scroll.frames))}`, `idle frames p95 ${ms(pct(scroll.idle, 0.95))}; target 50 ms`],
      [label, 'longest task while scrolling 4 weeks forward and back', ms(scroll.longest), 'target: none over 50 ms'],
      [label, `jump ${backDays} days back (reads the whole history once)`, ms(back), `whole history in Node ${ms(fullFloor)}`],
      [label, `departure typed → check and warning painted (p95 / median; warned ${warned ? 'yes' : 'no'})`, `${ms(pct(typed, 0.95))} / ${ms(median(typed))}`, `same dialog, a keystroke elsewhere ${ms(pct(plain, 0.95))} / ${ms(median(plain))}; the check alone in Node ${ms(pct(checks, 0.95))}; target 30 ms`],
    );
  } finally {
    await hotel.close();
  }
});

afterAll(() => printTable(rows));
