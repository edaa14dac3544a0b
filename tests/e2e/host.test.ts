// The window program itself: its origin, the invoke bridge, routes, links, printing and the
// single-instance rule.

import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { cleanup, hostInvoke, launch, makeFolders, readIfExists, startProcess, type RunningApp } from './harness';

let app: RunningApp;

beforeAll(async () => {
  app = await launch(makeFolders());
});

afterAll(async () => {
  if (app) {
    if (app.process.exitCode === null) await app.stop();
    cleanup(app.folders);
  }
});

describe('the window program', () => {
  test('serves the entry page from its own origin with the security policy', async () => {
    const { page } = app;
    expect(new URL(page.url()).protocol).toBe('rv:');
    expect(await page.title()).toBe('Roomvale — Hotel Management');
    const csp = await page.locator('meta[http-equiv="Content-Security-Policy"]').getAttribute('content');
    expect(csp).toBe(
      "default-src 'self'; script-src 'self' 'unsafe-eval'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob: https:; font-src 'self' data:",
    );
    expect(await page.evaluate(() => window.isSecureContext && typeof crypto.subtle?.importKey === 'function')).toBe(true);
  });

  test('speaks Indian English: date fields read day/month/year', async () => {
    expect(await app.page.evaluate(() => navigator.language)).toBe('en-IN');
  });

  test('invoke round-trips a command, and a failing one rejects with its text', async () => {
    const cfg = (await hostInvoke(app.page, 'get_config')) as { ok: Record<string, unknown> };
    expect(Object.keys(cfg.ok)).toEqual([
      'data_path', 'backup_path', 'effective_data_path', 'effective_backup_path', 'is_configured',
    ]);
    expect(cfg.ok.effective_data_path).toBe(join(app.folders.programDir, 'data'));
    expect(await hostInvoke(app.page, 'no_such_command')).toEqual({ error: 'Command no_such_command not found' });
    expect(await hostInvoke(app.page, 'restore_backup', {})).toEqual({
      error: 'invalid args `filename` for command `restore_backup`: command restore_backup missing required key filename',
    });
    expect(await hostInvoke(app.page, 'read_db_file')).toEqual({ error: 'not_found' });
  });

  test('hostile calls get their error text and the bridge keeps answering', async () => {
    const replies = await app.page.evaluate(async () => {
      const host = window.__rvHost!;
      const tryIt = (name: string, args: unknown) =>
        host.invoke(name, args as Record<string, unknown>).then(
          (ok) => ({ ok }),
          (error) => ({ error: typeof error === 'string' ? 'text' : 'not text' }),
        );
      return Promise.all([
        tryIt('write_db_file', [1, 2]),
        tryIt('write_db_file', { data: 42 }),
        tryIt('write_db_file', { data: 'x'.repeat(200000) }), // big, staged, neither ENC: nor JSON
        tryIt('write_text_file', { path: 'a\u0000b', content: '' }),
        tryIt('\u0000', {}),
        tryIt('get_config', null),
      ]);
    });
    expect(replies.slice(0, 5)).toEqual(Array(5).fill({ error: 'text' }));
    expect(replies[5]).toHaveProperty('ok.is_configured', false);
  });

  test('big texts cross the bridge whole in both directions', async () => {
    const result = await app.page.evaluate(async () => {
      const chunk = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
      // 2.5 MB; a character outside the BMP straddles the 2 MiB mark where the bridge slices
      // big texts, and multi-byte characters end it.
      const head = 'ENC:' + chunk.repeat(32768);
      const data = head.slice(0, 2 * 1024 * 1024 - 1) + '😀' + chunk.repeat(7000) + 'é€';
      await window.__rvHost!.invoke('write_db_file', { data });
      const back = (await window.__rvHost!.invoke('read_db_file')) as string;
      return { same: back === data, length: back.length };
    });
    expect(result.same).toBe(true);
    const onDisk = readFileSync(join(app.folders.programDir, 'data', 'db.json'), 'utf8');
    expect(onDisk.endsWith('é€')).toBe(true);
  });

  test('a text sent twice in a row crosses once and lands whole both times; a changed one is sent again', async () => {
    const dataDir = join(app.folders.programDir, 'data');
    const backupName = await app.page.evaluate(async () => {
      const x = 'ENC:' + 'QUJD'.repeat(100000);
      const name = await window.__rvHost!.invoke('create_backup', { data: x, force: true });
      await window.__rvHost!.invoke('write_db_file', { data: x });
      return name as string;
    });
    const first = readFileSync(join(dataDir, 'db.json'), 'utf8');
    expect(first).toBe('ENC:' + 'QUJD'.repeat(100000));
    expect(readFileSync(join(dataDir, 'backups', backupName), 'utf8')).toBe(first);

    // Same length, one character different: must not be mistaken for the text sent before.
    await app.page.evaluate(async () => {
      const y = 'ENC:' + 'QUJD'.repeat(99999) + 'QUJE';
      await window.__rvHost!.invoke('write_db_file', { data: y });
    });
    expect(readFileSync(join(dataDir, 'db.json'), 'utf8')).toBe('ENC:' + 'QUJD'.repeat(99999) + 'QUJE');
  });

  test('a reload on a route path shows the entry page again', async () => {
    const { page } = app;
    await page.goto('rv://app/finance');
    expect(await page.title()).toBe('Roomvale — Hotel Management');
    await page.reload();
    expect(await page.title()).toBe('Roomvale — Hotel Management');
    expect(new URL(page.url()).pathname).toBe('/finance');
  });

  test('route changes stay inside the loaded page', async () => {
    // If the origin counted as local, the engine would refuse path changes and the router
    // would fall back to reloading the whole program on every click.
    const result = await app.page.evaluate(() => {
      (window as unknown as { __marker: number }).__marker = 42;
      history.pushState(null, '', '/admin');
      history.replaceState(null, '', '/');
      return [(window as unknown as { __marker: number }).__marker, location.pathname];
    });
    expect(result).toEqual([42, '/']);
  });

  test('links: a new-tab web link goes to the operating system; other navigations are refused', async () => {
    const { page } = app;
    await page.evaluate(() => {
      const a = document.createElement('a');
      a.href = 'https://example.com/hello';
      a.target = '_blank';
      a.id = 'rv-test-link';
      a.textContent = 'link';
      document.body.appendChild(a);
    });
    const before = page.url();
    await page.locator('#rv-test-link').dispatchEvent('click');
    await page.waitForTimeout(300);
    expect(readIfExists(app.folders.openedLog)).toContain('https://example.com/hello');
    expect(page.url()).toBe(before);

    expect(await hostInvoke(page, 'plugin:shell|open', { path: 'file:///etc/passwd' })).toHaveProperty('error');

    // A script asking for a new window with a web address: the operating system opens it.
    await page.evaluate(() => {
      window.open('https://example.com/from-window-open', '_blank');
    });
    await page.waitForTimeout(500);
    expect(readIfExists(app.folders.openedLog)).toContain('https://example.com/from-window-open');
    await page.evaluate(() => {
      window.location.href = 'https://example.com/elsewhere';
    });
    await page.waitForTimeout(300);
    expect(new URL(page.url()).protocol).toBe('rv:');
  });

  test('window.print() writes vector PDF output in test mode', async () => {
    await app.page.evaluate(() => {
      document.body.insertAdjacentHTML('beforeend', '<p>Printed by Roomvale</p>');
      window.print();
    });
    const pdf = app.folders.printPdf;
    for (let i = 0; i < 50 && !existsSync(pdf); i++) await new Promise((r) => setTimeout(r, 100));
    await new Promise((r) => setTimeout(r, 300));
    const bytes = readFileSync(pdf);
    expect(bytes.subarray(0, 5).toString()).toBe('%PDF-');
    // Vector text shows up as font resources, not as one page-sized image.
    expect(bytes.toString('latin1')).toMatch(/\/Font/);
  });

  test('a second start exits and leaves the first window running', async () => {
    const second = startProcess(app.folders);
    const code = await Promise.race([second.exited, new Promise((r) => setTimeout(() => r('timeout'), 20000))]);
    expect(code).toBe(0);
    expect(app.process.exitCode).toBeNull();
    expect(app.browser.contexts()[0].pages()).toHaveLength(1);
    expect(await app.page.evaluate(() => document.title)).toBe('Roomvale — Hotel Management');
  });

  test('ends cleanly when the system asks it to stop', async () => {
    expect(await app.stop()).toBe(0);
  });
});

describe('the web profile', () => {
  test('local storage survives a restart (clean quit on SIGTERM flushes it)', async () => {
    const folders = makeFolders('rv-e2e-profile-');
    try {
      const first = await launch(folders);
      await first.page.evaluate(() => localStorage.setItem('rv-theme', 'light'));
      expect(await first.stop()).toBe(0);
      const second = await launch(folders);
      try {
        expect(await second.page.evaluate(() => localStorage.getItem('rv-theme'))).toBe('light');
      } finally {
        await second.stop();
      }
    } finally {
      cleanup(folders);
    }
  });
});
