// Storage speed in the real window program over synthetic hotels of one and five years: the start
// to the sign-in screen, sign-in to the Reception board, a typical change until it is durable, the
// housekeeping click until the room shows available, the longest block of the page's main thread
// during a change, memory with the board open, and the quit (which folds the change log into
// db.json). Each figure is printed beside its floor measured in the same run.
//
//   npx vitest run --config bench/vitest.config.ts bench/window-storage.bench.ts
//
// BENCH_YEARS (default "1,5"), BENCH_CLICKS (housekeeping clicks, default 12). Build first
// (bash scripts/build.sh). Asserts nothing about speed.

import { closeSync, existsSync, fsyncSync, mkdirSync, openSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync, writeSync } from 'node:fs';
import { join } from 'node:path';
import { cleanup, launch, makeFolders, type RunningApp } from '../tests/e2e/harness';
import { decryptEnvelope, encryptEnvelopeBytes } from '../ui/store/envelope';
import { hashPassword } from '../ui/store/password';
import { serializeDocumentBytes } from '../ui/store/serialize';
import { generateHotel } from './gen/hotel';

const YEARS = (process.env.BENCH_YEARS ?? '1,5').split(',').map(Number);
const CLICKS = Number(process.env.BENCH_CLICKS ?? 12);
const BOARD_MEMBERS = ['rooms', 'roomTypes', 'floors', 'bookings', 'customers', 'users'];

const ms = (t: number) => `${t.toFixed(0)} ms`;
const pct = (xs: number[], p: number) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];
const median = (xs: number[]) => pct(xs, 0.5);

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

const rows: string[][] = [];

test.each(YEARS)('%d year(s) in the window program', async (years) => {
  const { doc } = generateHotel({ years });
  const salt = 'bench-salt';
  doc.users[0] = { ...doc.users[0], username: 'admin', salt, passwordHash: await hashPassword('tulip', salt), role: 'superadmin', isActive: true };
  // Rooms waiting for housekeeping, for the clicks below.
  const cleaning = doc.rooms.slice(0, CLICKS).map((r) => r.number);
  doc.rooms = doc.rooms.map((r, i) => (i < CLICKS ? { ...r, status: 'cleaning' } : r));
  const sealed = await encryptEnvelopeBytes(serializeDocumentBytes(doc));

  const f = makeFolders('rv-bench-storage-');
  const data = join(f.root, 'data');
  const backups = join(f.root, 'backups');
  mkdirSync(data, { recursive: true });
  mkdirSync(backups, { recursive: true });
  mkdirSync(join(f.config, 'Roomvale'), { recursive: true });
  writeFileSync(join(f.config, 'Roomvale', 'config.json'), JSON.stringify({ data_path: data, backup_path: backups }));
  const dbPath = join(data, 'db.json');
  writeFileSync(dbPath, sealed);

  // Floor of the start: read the sealed file, open the envelope, parse the members the board needs.
  const f0 = performance.now();
  const text = readFileSync(dbPath, 'utf8');
  const plain = await decryptEnvelope(text);
  const tOpen = performance.now() - f0;
  const parsedAll = JSON.parse(plain) as Record<string, unknown>;
  const boardText = JSON.stringify(Object.fromEntries(BOARD_MEMBERS.map((k) => [k, parsedAll[k]])), null, 2);
  const p0 = performance.now();
  JSON.parse(boardText);
  const startFloor = tOpen + (performance.now() - p0);

  let app: RunningApp | undefined;
  let failureDetail = () => '';
  try {
    const t0 = performance.now();
    const launchedAt = Date.now();
    app = await launch(f);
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

    await page.getByPlaceholder('admin').fill('admin');
    await page.getByPlaceholder('••••••••').fill('tulip');
    const s0 = performance.now();
    await page.getByRole('button', { name: 'Sign In' }).click();
    await page.locator('[data-testid^="room-"]').first().waitFor({ timeout: 15 * 60 * 1000 });
    const signInMs = performance.now() - s0;
    // Let the sign-in's own writes land before measuring.
    await new Promise((r) => setTimeout(r, 1500));
    const memory = pssOfTree(app.process.pid!);

    await page.evaluate(() => {
      const w = window as unknown as { __longest: number };
      w.__longest = 0;
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) w.__longest = Math.max(w.__longest, e.duration);
      }).observe({ entryTypes: ['longtask'] });
    });

    const logPath = join(data, 'db.log');
    const logSize = () => (existsSync(logPath) ? statSync(logPath).size : 0);
    const durable: number[] = [];
    const shown: number[] = [];
    for (const number of cleaning) {
      const tile = page.locator(`[data-testid="room-${number}"]`);
      await tile.click();
      const button = page.getByRole('button', { name: '✓ Mark as Available' });
      await button.waitFor();
      const before = logSize();
      // The click is dispatched inside the page and both sides read the same wall clock, so the
      // figures leave out the DevTools round trips of the test driver.
      const clickedAt = page.evaluate((n) => {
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
      // The first record (the room) is the change; the second is its audit entry.
      let firstAt = 0;
      await waitUntil(() => {
        if (!firstAt && logSize() > before) firstAt = Date.now();
        return firstAt > 0;
      }, 60000);
      const c0 = await clickedAt;
      durable.push(firstAt - c0);
      await waitUntil(async () => (await page.evaluate(() => (window as unknown as { __shownAt: number }).__shownAt)) > 0, 60000);
      shown.push((await page.evaluate(() => (window as unknown as { __shownAt: number }).__shownAt)) - c0);
    }
    const longest = await page.evaluate(() => (window as unknown as { __longest: number }).__longest);
    const appendFloor = smallAppendFloor(data);

    // Quit: the log is folded into db.json before the program goes.
    const logBeforeQuit = logSize();
    const q0 = performance.now();
    app.process.kill('SIGTERM');
    await new Promise<void>((r) => app!.process.once('exit', () => r()));
    const quitMs = performance.now() - q0;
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

    const y = `${years}y`;
    rows.push(
      [y, 'sealed db.json', `${(sealed.length / 1e6).toFixed(0)} MB`, ''],
      [y, 'start → sign-in screen drawn', ms(shownMs), `floor (read + open + parse board members) ${ms(startFloor)}; ${(shownMs / startFloor).toFixed(2)} × floor; the driver saw it at ${ms(startMs)}`],
      [y, 'start phases', phases.join(', '), ''],
      [y, 'sign-in click → Reception board', ms(signInMs), `floor ${ms(startFloor)}; ${(signInMs / startFloor).toFixed(2)} × floor`],
      [y, 'change durable (median / p95)', `${ms(median(durable))} / ${ms(pct(durable, 0.95))}`, `floor: small append + flush ${ms(median(appendFloor))} / ${ms(pct(appendFloor, 0.95))}`],
      [y, 'housekeeping click → available (median / p95)', `${ms(median(shown))} / ${ms(pct(shown, 0.95))}`, `${CLICKS} clicks`],
      [y, 'longest main-thread block during the clicks', ms(longest), 'long tasks over 50 ms; 0 = none'],
      [y, 'memory with the board open (PSS, all processes)', `${memory.toFixed(0)} MB`, ''],
      [y, 'quit (fold the log into db.json, exit)', ms(quitMs), `log ${(logBeforeQuit / 1024).toFixed(0)} KB; floor: write + flush of db.json ${ms(writeFloor)}; log left: ${logSize()} bytes`],
    );
  } catch (e) {
    console.log(failureDetail());
    throw e;
  } finally {
    if (app && app.process.exitCode === null) await app.stop();
    cleanup(f);
  }
});

afterAll(() => {
  const widths = [0, 1, 2].map((i) => Math.max(...rows.map((r) => r[i].length)));
  const line = (r: string[]) => `| ${r.slice(0, 3).map((c, i) => c.padEnd(widths[i])).join(' | ')} | ${r[3]} |`;
  console.log(`\n${[line(['doc', 'what', 'figure', 'beside']), ...rows.map(line)].join('\n')}\n`);
});
