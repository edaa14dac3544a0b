// A start right after the first instance died, or while it hangs without answering, must still
// bring up a window instead of ending quietly.

import { cleanup, hostInvoke, launch, makeFolders, startProcess, type AppFolders, type RunningApp } from './harness';

const started: RunningApp[] = [];
const folders: AppFolders[] = [];

afterEach(async () => {
  for (const app of started.splice(0)) {
    if (app.process.exitCode === null && app.process.signalCode === null) await app.stop();
  }
  for (const f of folders.splice(0)) cleanup(f);
});

async function windowTitle(app: RunningApp) {
  return app.page.evaluate(() => document.title);
}

describe('starting again after the first instance is gone', () => {
  test('kill -9 during a large write, start again at once: a window appears', async () => {
    const f = makeFolders('rv-e2e-restart-');
    folders.push(f);
    const first = await launch(f);
    started.push(first);
    // A large write in flight when the program is killed.
    void hostInvoke(first.page, 'write_db_file', { data: 'ENC:' + 'QUJD'.repeat(8 * 1024 * 1024) }).catch(() => undefined);
    await new Promise((r) => setTimeout(r, 150));
    first.process.kill('SIGKILL');
    const second = await launch(f);
    started.push(second);
    expect(second.process.exitCode).toBeNull();
    expect(await windowTitle(second)).toBe('Roomvale — Hotel Management');
  }, 120000);

  test('a first instance that holds its guard but never answers is taken over', async () => {
    const f = makeFolders('rv-e2e-frozen-');
    folders.push(f);
    const first = await launch(f);
    started.push(first);
    // Stopped, it keeps its listening socket and its lock, like a process the system is still tearing down.
    first.process.kill('SIGSTOP');
    try {
      const second = await launch(f);
      started.push(second);
      expect(await windowTitle(second)).toBe('Roomvale — Hotel Management');
    } finally {
      first.process.kill('SIGKILL');
    }
  }, 120000);

  test('a live first instance still answers: the second start ends and the first keeps running', async () => {
    const f = makeFolders('rv-e2e-alive-');
    folders.push(f);
    const first = await launch(f);
    started.push(first);
    const second = startProcess(f);
    const code = await Promise.race([second.exited, new Promise((r) => setTimeout(() => r('timeout'), 20000))]);
    expect(code).toBe(0);
    expect(first.process.exitCode).toBeNull();
    expect(await windowTitle(first)).toBe('Roomvale — Hotel Management');
  }, 120000);
});
