// Storage speed in the real window program over synthetic hotels of one and five years: the start
// to the sign-in screen, sign-in to the Reception board, a typical change until it is durable, the
// housekeeping click until the room shows available, the longest block of the page's main thread
// during a change, memory with the board open, and the quit (which folds the change log into
// db.json). Each figure is printed beside its floor measured in the same run.
//
//   npx vitest run --config bench/vitest.config.ts bench/window-storage.bench.ts
//
// It also folds a seeded change log of over 8 MB into db.json beside the queue while rooms are
// marked available, and reports the freezes of the page's main thread (long tasks) and of the
// host's window thread (ROOMVALE_WATCH_WINDOW_THREAD) in each stretch.
//
// BENCH_YEARS (default "1,5"), BENCH_CLICKS (housekeeping clicks, default 12), BENCH_COMPACTION=0
// leaves the compaction out. Build first (bash scripts/build.sh). Asserts nothing about speed.
// Under Xvfb: xvfb-run -a npx vitest run … (and again with QT_QUICK_BACKEND=software
// QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu for the forced software path).

import { closeSync, existsSync, fsyncSync, mkdirSync, openSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync, writeSync } from 'node:fs';
import { dirname, join } from 'node:path';
import type { Page } from 'playwright-core';
import { spawnSync } from 'node:child_process';
import { cleanup, launch, makeFolders, programPath, type AppFolders, type RunningApp } from '../tests/e2e/harness';
import { snapshotIdOfSealed } from '../ui/store/changeLog';
import { LOG_COMPACT_BYTES } from '../ui/store/dataApi';
import { constants as bufferConstants } from 'node:buffer';
import { encryptEnvelope, ENVELOPE_PREFIX } from '../ui/store/envelope';
import { hashPassword } from '../ui/store/password';
import { serializeDocumentBytes } from '../ui/store/serialize';
import { generateHotel } from './gen/hotel';
import { writeSealed } from './window';
import { median, ms, pct, printTable } from './figures';

const YEARS = (process.env.BENCH_YEARS ?? '1,5').split(',').map(Number);
const CLICKS = Number(process.env.BENCH_CLICKS ?? 12);
const COMPACTION = process.env.BENCH_COMPACTION !== '0';
// Where the window draws: under Xvfb with no setting the program picks its own path; the same run
// with the software path forced (QT_QUICK_BACKEND=software, --disable-gpu) is the comparison.
const RENDERING = [
  process.env.DISPLAY ? `display ${process.env.DISPLAY}` : 'offscreen platform',
  process.env.QT_QUICK_BACKEND ? `QT_QUICK_BACKEND=${process.env.QT_QUICK_BACKEND}` : 'no rendering setting',
  process.env.QTWEBENGINE_CHROMIUM_FLAGS ?? '',
].filter(Boolean).join(', ');
// The host reports every freeze of its window thread on standard error.
const WATCH = { ROOMVALE_WATCH_WINDOW_THREAD: '1' };
const BOARD_MEMBERS = ['rooms', 'roomTypes', 'floors', 'bookings', 'customers', 'users'];


/** Appending and flushing a small record to a file in the data folder. */
function smallAppendFloor(dir: string, rounds = 20): number[] {
  const path = join(dir, 'floor.log');
  const line = Buffer.from('ENC:' + 'A'.repeat(600) + '\n');
  const out: number[] = [];
  for (let i = 0; i < rounds; i++) {
    const t0 = performance.now();
    const fd = openSync(path, 'a');
    writeSync(fd, line);
    fsyncSync(fd);
    closeSync(fd);
    out.push(performance.now() - t0);
  }
  rmSync(path, { force: true });
  return out;
}

/** Proportional memory of the program and every process it started, in MB. */
function pssOfTree(rootPid: number): number {
  const children = new Map<number, number[]>();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      const list = children.get(ppid) ?? [];
      list.push(Number(name));
      children.set(ppid, list);
    } catch {
      /* gone */
    }
  }
  let kb = 0;
  const visit = (pid: number) => {
    try {
      const m = /Pss:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
      if (m) kb += Number(m[1]);
    } catch {
      /* gone */
    }
    for (const c of children.get(pid) ?? []) visit(c);
  };
  visit(rootPid);
  return kb / 1024;
}

async function waitUntil(probe: () => boolean | Promise<boolean>, timeoutMs: number): Promise<void> {
  const until = Date.now() + timeoutMs;
  while (!(await probe())) {
    if (Date.now() > until) throw new Error('timed out');
    await new Promise((r) => setTimeout(r, 2));
  }
}

/** Keeps every long task of the page (over 50 ms) with its wall-clock start, for windows of time. */
async function recordLongTasks(page: Page): Promise<void> {
  await page.evaluate(() => {
    const w = window as unknown as { __tasks: [number, number][] };
    w.__tasks = [];
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) w.__tasks.push([performance.timeOrigin + e.startTime, e.duration]);
    }).observe({ entryTypes: ['longtask'] });
  });
}

/** The longest long task of the page that overlaps [from, to] (wall clock), 0 if none. */
async function longestTask(page: Page, from: number, to: number): Promise<number> {
  const tasks = await page.evaluate(() => (window as unknown as { __tasks: [number, number][] }).__tasks);
  return Math.max(0, ...tasks.filter(([at, d]) => at + d >= from && at <= to).map(([, d]) => d));
}

/** The longest freeze of the host's window thread over [from, to], from its watch lines; 0 if none. */
function longestWindowBlock(stderr: string, from: number, to: number): number {
  let longest = 0;
  for (const m of stderr.matchAll(/\[window-thread\] held (\d+) ms until (\d+)/g)) {
    const held = Number(m[1]);
    const end = Number(m[2]);
    if (end >= from && end - held <= to) longest = Math.max(longest, held);
  }
  return longest;
}

/**
 * Writes a fixture and flushes it: otherwise the kernel writes its hundreds of megabytes back
 * ~30 s later, in the middle of the clicks, and each record's flush waits behind them (measured:
 * one 200 ms flush in twelve at five years).
 */
function writeDurably(path: string, data: string | Uint8Array) {
  writeFileSync(path, data);
  const fd = openSync(path, 'r+');
  fsyncSync(fd);
  closeSync(fd);
}

/** The sealed bytes of a stored envelope, decoded from its Base64 a slice at a time. */
function readSealed(path: string): Buffer {
  const text = readFileSync(path);
  const body = text.subarray(ENVELOPE_PREFIX.length);
  const parts: Buffer[] = [];
  const slice = 4 * 1024 * 1024; // whole Base64 groups
  for (let i = 0; i < body.length; i += slice) parts.push(Buffer.from(body.subarray(i, i + slice).toString('latin1'), 'base64'));
  return Buffer.concat(parts);
}

/** The host's open of db.json (read, Base64, AES-GCM, cut into members), median of three runs. */
function hostOpenMs(f: AppFolders): number {
  const cmd = process.env.ROOMVALE_CMD ?? join(dirname(programPath), 'roomvale-cmd');
  const env = { ...process.env, HOME: f.home, XDG_CONFIG_HOME: f.config };
  const run = (input: string) => {
    const t = performance.now();
    const r = spawnSync(cmd, [], { input, env, maxBuffer: 64 * 1024 * 1024 });
    if (r.status !== 0 || (input && !String(r.stdout).includes('"opened":true'))) throw new Error(`${cmd} did not open db.json: ${String(r.stdout).slice(0, 300)}`);
    return performance.now() - t;
  };
  const open: number[] = [];
  const bare: number[] = [];
  for (let i = 0; i < 3; i++) {
    bare.push(run(''));
    open.push(run('{"cmd":"db_open","args":{}}\n'));
  }
  return Math.max(0, median(open) - median(bare));
}

/** The longest string the page's engine makes, found by halving (a RangeError past it). */
async function engineStringLimit(page: Page): Promise<number> {
  return page.evaluate(() => {
    let lo = 1 << 20;
    let hi = 2 ** 31;
    while (hi - lo > 1 << 16) {
      const mid = Math.floor((lo + hi) / 2);
      try {
        if ('x'.repeat(mid).length !== mid) throw new RangeError();
        lo = mid;
      } catch {
        hi = mid;
      }
    }
    return lo;
  });
}

const fileMark = (path: string) => (existsSync(path) ? `${statSync(path).size}:${statSync(path).mtimeMs}` : '');

/**
 * Marks each room available from the housekeeping panel, timing the click until its first record
 * is flushed to db.log and until the tile shows it, and returns the wall-clock span of the clicks.
 */
async function clickRooms(page: Page, rooms: string[]) {
  const durable: number[] = [];
  const shown: number[] = [];
  const from = Date.now();
  for (const number of rooms) {
    const tile = page.locator(`[data-testid="room-${number}"]`);
    await tile.click();
    const button = page.getByRole('button', { name: '✓ Mark as Available' });
    await button.waitFor();
    // The click is dispatched inside the page and both sides read the same wall clock, so the
    // figures leave out the DevTools round trips of the test driver.
    const c0 = await page.evaluate((n) => {
      const w = window as unknown as { __shownAt?: number };
      w.__shownAt = 0;
      const t = Date.now();
      const tileEl = document.querySelector(`[data-testid="room-${n}"]`)!;
      new MutationObserver((_m, obs) => {
        if (tileEl.getAttribute('data-status') === 'available') {
          w.__shownAt = Date.now();
          obs.disconnect();
        }
      }).observe(tileEl, { attributes: true });
      const b = [...document.querySelectorAll('button')].find((x) => x.textContent?.trim() === '✓ Mark as Available') as HTMLButtonElement;
      b.click();
      return t;
    }, number);
    // Durable when the host has answered that the record is flushed ("rv-durable" on the page's
    // timeline); the first record after the click is the room, the second its audit entry.
    const durableAt = async () =>
      page.evaluate(
        (after) =>
          performance
            .getEntriesByName('rv-durable')
            .map((m) => performance.timeOrigin + m.startTime)
            .find((t) => t >= after) ?? 0,
        c0,
      );
    await waitUntil(async () => (await durableAt()) > 0, 60000);
    durable.push((await durableAt()) - c0);
    await waitUntil(async () => (await page.evaluate(() => (window as unknown as { __shownAt: number }).__shownAt)) > 0, 60000);
    shown.push((await page.evaluate(() => (window as unknown as { __shownAt: number }).__shownAt)) - c0);
  }
  return { durable, shown, from, to: Date.now() };
}

const rows: string[][] = [];

// One start and quit of the program before anything is timed: the web engine's libraries and the
// program itself are then in the system's file cache, as on a desk that has run it before, and the
// first hotel measured does not pay for reading them from disk.
beforeAll(async () => {
  const f = makeFolders('rv-bench-warm-');
  try {
    const app = await launch(f);
    await app.page.getByPlaceholder('admin').waitFor({ timeout: 120000 }).catch(() => undefined);
    await app.stop();
  } finally {
    cleanup(f);
  }
}, 180000);

test.each(YEARS)('%d year(s) in the window program', async (years) => {
  const { doc } = generateHotel({ years });
  const salt = 'bench-salt';
  doc.users[0] = { ...doc.users[0], username: 'admin', salt, passwordHash: await hashPassword('tulip', salt), role: 'superadmin', isActive: true };
  // Rooms waiting for housekeeping, for the clicks below.
  // Rooms waiting for housekeeping: the first set for the clicks after sign-in, the second for the
  // clicks while a compaction runs.
  const cleaning = doc.rooms.slice(0, CLICKS).map((r) => r.number);
  const duringCompaction = doc.rooms.slice(CLICKS, 2 * CLICKS).map((r) => r.number);
  doc.rooms = doc.rooms.map((r, i) => (i < 2 * CLICKS ? { ...r, status: 'cleaning' } : r));
  const plain = serializeDocumentBytes(doc);
  // The largest member as stored: what one string of the page must hold when it is first read.
  // (Summed record by record: a member past Node's own string limit must still be measured.)
  const storedSize = (v: unknown): number =>
    Array.isArray(v) ? v.reduce((n: number, x) => n + Buffer.byteLength(JSON.stringify(x, null, 2) ?? 'null') + 6, 2) : Buffer.byteLength(JSON.stringify(v, null, 2) ?? '');
  const memberSizes = Object.entries(doc).map(([k, v]) => [k, storedSize(v)] as const);
  const [largestName, largestBytes] = memberSizes.reduce((a, b) => (b[1] > a[1] ? b : a));

  const f = makeFolders('rv-bench-storage-');
  const data = join(f.root, 'data');
  const backups = join(f.root, 'backups');
  mkdirSync(data, { recursive: true });
  mkdirSync(backups, { recursive: true });
  mkdirSync(join(f.config, 'Roomvale'), { recursive: true });
  writeFileSync(join(f.config, 'Roomvale', 'config.json'), JSON.stringify({ data_path: data, backup_path: backups }));
  const dbPath = join(data, 'db.json');
  const logPath = join(data, 'db.log');
  const logSize = () => (existsSync(logPath) ? statSync(logPath).size : 0);
  const sealMs = await writeSealed(dbPath, plain);
  const sealedSize = statSync(dbPath).size;

  // Floor of the start: the host's own read and native open of the file (its command-line twin
  // opens db.json as the window program's read-ahead does; the bare start and exit of that program
  // taken off), and the parse of the members the board needs.
  const tOpen = hostOpenMs(f);
  const boardText = JSON.stringify(Object.fromEntries(BOARD_MEMBERS.map((k) => [k, (doc as unknown as Record<string, unknown>)[k]])), null, 2);
  const p0 = performance.now();
  JSON.parse(boardText);
  const startFloor = tOpen + (performance.now() - p0);

  let app: RunningApp | undefined;
  let failureDetail = () => '';
  try {
    const t0 = performance.now();
    const launchedAt = Date.now();
    app = await launch(f, WATCH);
    const page = app.page;
    const consoleLines: string[] = [];
    page.on('console', (m) => consoleLines.push(m.text()));
    failureDetail = () => `--- page console ---\n${consoleLines.slice(-30).join('\n')}\n--- program stderr ---\n${app?.stderr().slice(-3000)}`;
    await page.getByPlaceholder('admin').waitFor({ timeout: 15 * 60 * 1000 });
    const startMs = performance.now() - t0;
    // Where the start went: the page's timeline begins at its navigation; the load marks its phases.
    const timeline = await page.evaluate(() => ({
      origin: performance.timeOrigin,
      now: performance.now(),
      marks: performance.getEntriesByType('mark').map((m) => [m.name, m.startTime] as const),
      transfers: (performance.getEntriesByType('resource') as PerformanceResourceTiming[])
        .filter((r) => r.name.includes('/__rv/'))
        .map((r) => `${r.name.includes('/ahead/') ? 'db.json ahead' : 'result'} ${Math.round(r.startTime)}–${Math.round(r.responseEnd)} ms`),
    }));
    const navigationMs = timeline.origin - launchedAt;
    const phases = [`engine → page ${ms(navigationMs)}`];
    let previous = 0;
    for (const [name, at] of timeline.marks) {
      if (!name.startsWith('rv:')) continue;
      phases.push(`${name.slice(3)} +${ms(at - previous)}`);
      previous = at;
    }
    // The sign-in screen's first frame, on the page's clock: what the receptionist sees. The
    // driver notices the screen a little later (it polls), which its own figure shows.
    const frame = timeline.marks.find(([name]) => name === 'rv:frame');
    const shownMs = frame ? navigationMs + frame[1] : startMs;
    const firstFrame = timeline.marks.find(([name]) => name === 'rv:first-frame');
    // The page's long tasks from its first frame to the sign-in screen (the host watches them from
    // the page's creation when asked to watch its window thread).
    const startTasks = (await page.evaluate(() => Array.isArray((window as unknown as { __tasks?: unknown }).__tasks)))
      ? ms(await longestTask(page, timeline.origin + (firstFrame?.[1] ?? 0), launchedAt + shownMs))
      : 'not watched';

    await page.getByPlaceholder('admin').fill('admin');
    await page.getByPlaceholder('••••••••').fill('tulip');
    const s0 = performance.now();
    await page.getByRole('button', { name: 'Sign In' }).click();
    await page.locator('[data-testid^="room-"]').first().waitFor({ timeout: 15 * 60 * 1000 });
    const seenMs = performance.now() - s0;
    // On the page's clock as well: from the click's handler to the board's first frame with its
    // rooms. The driver notices the board later, by up to its polling interval (half a second).
    const signInMarks = await page.evaluate(() => {
      const at = (name: string) => performance.getEntriesByName(name, 'mark').at(-1)?.startTime;
      return { submit: at('rv:submit'), board: at('rv:board') };
    });
    const signInMs = signInMarks.submit != null && signInMarks.board != null ? signInMarks.board - signInMarks.submit : seenMs;
    const signInTasks =
      startTasks !== 'not watched' && signInMarks.submit != null && signInMarks.board != null
        ? ms(await longestTask(page, timeline.origin + signInMarks.submit, timeline.origin + signInMarks.board))
        : 'not watched';
    // Let the sign-in's own writes land before measuring.
    await new Promise((r) => setTimeout(r, 1500));
    const memory = pssOfTree(app.process.pid!);
    const heap = await page.evaluate(() => {
      const m = (performance as unknown as { memory?: { usedJSHeapSize: number; jsHeapSizeLimit: number } }).memory;
      return m ? { used: m.usedJSHeapSize, limit: m.jsHeapSizeLimit } : null;
    });
    const stringLimit = await engineStringLimit(page);

    await recordLongTasks(page);
    const clicks = await clickRooms(page, cleaning);
    const { durable, shown } = clicks;
    const longest = await longestTask(page, clicks.from, clicks.to);
    const longestHost = longestWindowBlock(app.stderr(), clicks.from, clicks.to);
    const appendFloor = smallAppendFloor(data);

    // Quit: the log is folded into db.json before the program goes.
    const logBeforeQuit = logSize();
    const q0 = performance.now();
    const quitFrom = Date.now();
    app.process.kill('SIGTERM');
    await new Promise<void>((r) => app!.process.once('exit', () => r()));
    const quitMs = performance.now() - q0;
    // Freezes while the quit shows its progress: the page's long tasks (from its console, which
    // reached the driver before the program went) and the host's window thread.
    const quitTo = Date.now();
    let quitTask = 0;
    for (const line of consoleLines) {
      const m = /^\[long-task\] (\d+) (\d+)$/.exec(line);
      if (m && Number(m[1]) + Number(m[2]) >= quitFrom && Number(m[1]) <= quitTo) quitTask = Math.max(quitTask, Number(m[2]));
    }
    const quitHost = longestWindowBlock(app.stderr(), quitFrom, quitTo);
    const logLeft = logSize();
    // One sealed write of the file: sealing the document's bytes (timed above, in the same process
    // kind of work the host does) and writing and flushing the envelope.
    const writeFloor = (() => {
      const bytes = readFileSync(dbPath);
      const t = performance.now();
      const fd = openSync(join(data, 'floor.tmp'), 'w');
      writeSync(fd, bytes);
      fsyncSync(fd);
      closeSync(fd);
      rmSync(join(data, 'floor.tmp'));
      return performance.now() - t;
    })();

    const startHost = longestWindowBlock(app.stderr(), launchedAt, launchedAt + shownMs);
    // The same from the page's first frame on (the start screen): what a person could see freeze.
    const startHostAfterFrame = firstFrame ? longestWindowBlock(app.stderr(), timeline.origin + firstFrame[1], launchedAt + shownMs) : startHost;

    // Compaction beside the queue: a log past its bound (seeded with records that set the guest list
    // to what it is) is folded into db.json while the desk goes on marking rooms available.
    const compaction: string[][] = [];
    if (COMPACTION && duringCompaction.length > 0) {
      const base = snapshotIdOfSealed(readSealed(dbPath));
      // Records that set the guest list to what it already is: the document's own guests.
      const customers = doc.customers;
      const lines: string[] = [];
      for (let seq = 1, total = 0; total < LOG_COMPACT_BYTES + 1e6; seq++) {
        const line = `${await encryptEnvelope(JSON.stringify({ v: 1, base, seq, ops: [{ k: 'customers', set: customers }] }))}\n`;
        lines.push(line);
        total += line.length;
      }
      writeDurably(logPath, lines.join(''));
      const seeded = logSize();
      app = await launch(f, WATCH);
      const again = app.page;
      again.setDefaultTimeout(15 * 60 * 1000);
      consoleLines.length = 0;
      again.on('console', (m) => consoleLines.push(m.text()));
      // The session of the first run may still hold: the board comes up without a sign-in.
      const board = again.locator('[data-testid^="room-"]').first();
      await board.or(again.getByPlaceholder('admin')).waitFor();
      if (!(await board.isVisible())) {
        await again.getByPlaceholder('admin').fill('admin');
        await again.getByPlaceholder('••••••••').fill('tulip');
        await again.getByRole('button', { name: 'Sign In' }).click();
        await board.waitFor();
      }
      await new Promise((r) => setTimeout(r, 1500));
      await recordLongTasks(again);
      const before = fileMark(dbPath);
      // The first change finds the log past its bound and starts the compaction beside the queue.
      const during = await clickRooms(again, duringCompaction);
      await waitUntil(() => fileMark(dbPath) !== before, 15 * 60 * 1000);
      const end = Date.now();
      const c = `${years}y compaction`;
      compaction.push(
        [c, 'fold a seeded log into db.json beside the queue', ms(end - during.from), `log ${(seeded / 1e6).toFixed(1)} MB; floor: write + flush of db.json ${ms(writeFloor)}`],
        [c, 'change durable while it runs (median / p95)', `${ms(median(during.durable))} / ${ms(pct(during.durable, 0.95))}`, `${during.durable.length} clicks, ${ms(during.to - during.from)} of clicking`],
        [c, 'housekeeping click → available meanwhile (median / p95)', `${ms(median(during.shown))} / ${ms(pct(during.shown, 0.95))}`, `each: ${during.shown.map((v) => Math.round(v)).join(', ')} ms`],
        [c, 'longest main-thread block while it runs', ms(await longestTask(again, during.from, end)), 'long tasks over 50 ms; 0 = none'],
        [c, "longest block of the host's window thread while it runs", ms(longestWindowBlock(app.stderr(), during.from, end)), 'stretches over 50 ms; 0 = none'],
      );
      await app.stop();
    }

    const y = `${years}y`;
    rows.push(
      [y, 'sealed db.json', `${(sealedSize / 1e6).toFixed(0)} MB`, RENDERING],
      [y, 'start → sign-in screen drawn', ms(shownMs), `floor (host read + native open ${ms(tOpen)} + parse of the board members) ${ms(startFloor)}; ${(shownMs / startFloor).toFixed(2)} × floor; the driver saw it at ${ms(startMs)}`],
      [y, 'start phases', phases.join(', '), timeline.transfers.join('; ')],
      [y, 'sign-in click → Reception board drawn', ms(signInMs), `the driver saw it at ${ms(seenMs)}`],
      [y, 'start → Reception board (sign-in screen + sign-in)', ms(shownMs + signInMs), `floor (host read + native open ${ms(tOpen)} + parse of the board members) ${ms(startFloor)}; ${((shownMs + signInMs) / startFloor).toFixed(2)} × floor`],
      [y, 'change durable (median / p95)', `${ms(median(durable))} / ${ms(pct(durable, 0.95))}`, `floor: small append + flush ${ms(median(appendFloor))} / ${ms(pct(appendFloor, 0.95))}; each: ${durable.map((v) => Math.round(v)).join(', ')} ms`],
      [y, 'housekeeping click → available (median / p95)', `${ms(median(shown))} / ${ms(pct(shown, 0.95))}`, `${CLICKS} clicks: ${shown.map((v) => Math.round(v)).join(', ')} ms`],
      [y, 'longest main-thread block during the clicks', ms(longest), 'long tasks over 50 ms; 0 = none'],
      [y, 'longest main-thread block during the start, after its first frame', `${startTasks} to the sign-in screen, ${signInTasks} from sign-in to the board`, 'long tasks over 50 ms; 0 = none'],
      [y, "longest block of the host's window thread during the clicks", ms(longestHost), `stretches over 50 ms; 0 = none; during the start: ${ms(startHost)}, after its first frame: ${ms(startHostAfterFrame)}`],
      [y, 'memory with the board open (PSS, all processes)', `${memory.toFixed(0)} MB`, heap ? `page heap ${(heap.used / 1e6).toFixed(0)} MB of its ${(heap.limit / 1e6).toFixed(0)} MB limit` : ''],
      [y, 'largest member as stored', `${largestName} ${(largestBytes / 1e6).toFixed(0)} MB`, `engine's longest string ${(stringLimit / 1e6).toFixed(0)}M units: ${(stringLimit / largestBytes).toFixed(1)}× margin (Node here: ${(bufferConstants.MAX_STRING_LENGTH / 1e6).toFixed(0)}M)`],
      [y, 'longest block during the quit: main thread / window thread', `${ms(quitTask)} / ${ms(quitHost)}`, 'over 50 ms; 0 = none'],
      [y, 'quit (fold the log into db.json, exit)', ms(quitMs), `log ${(logBeforeQuit / 1024).toFixed(0)} KB; floor (seal ${ms(sealMs)} + write + flush ${ms(writeFloor)}) ${ms(sealMs + writeFloor)}; ${(quitMs / (sealMs + writeFloor)).toFixed(2)} × floor; log left: ${logLeft} bytes`],
      ...compaction,
    );
  } catch (e) {
    console.log(failureDetail());
    throw e;
  } finally {
    if (app && app.process.exitCode === null) await app.stop();
    cleanup(f);
  }
});

afterAll(() => printTable(rows));
