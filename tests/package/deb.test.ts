// The Debian package as the build makes it, checked without installing it: its control data and
// file list, Debian's package checker, and the program unpacked into a scratch root and started
// headless.

import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { projectVersion } from '../../scripts/projectVersion';
import { launch, type AppFolders, type RunningApp } from '../e2e/harness';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const version = projectVersion(join(repo, 'CMakeLists.txt'));
const ICON_SIZES = [16, 24, 32, 48, 64, 128, 256, 512];

function run(cmd: string, args: string[], input?: string, env?: NodeJS.ProcessEnv) {
  const r = spawnSync(cmd, args, { encoding: 'utf8', input, env, maxBuffer: 64 * 1024 * 1024 });
  if (r.error) throw r.error;
  return { code: r.status, out: r.stdout, err: r.stderr };
}

const arch = run('dpkg', ['--print-architecture']).out.trim();
const deb = join(repo, 'build', `roomvale_${version}_${arch}.deb`);

describe('the Debian package', () => {
  beforeAll(() => {
    if (!existsSync(deb)) throw new Error(`${deb} is missing: build it with cmake --build build --target package`);
  });

  test('control data: name, the CMake version, computed and run-time dependencies, no maintainer scripts', () => {
    const info = run('dpkg-deb', ['--info', deb]);
    expect(info.code).toBe(0);
    const field = (name: string) => new RegExp(`^ ${name}: (.*)$`, 'm').exec(info.out)?.[1];
    expect(field('Package')).toBe('roomvale');
    expect(field('Version')).toBe(version);
    expect(field('Architecture')).toBe(arch);
    const depends = (field('Depends') ?? '').split(/,\s*/).map((d) => d.split(/[\s(]/)[0]);
    // Found in the programs by the shared-library scan...
    expect(depends).toEqual(
      expect.arrayContaining(['libc6', 'libstdc++6', 'libbrotli1', 'libqt6core6', 'libqt6webenginecore6', 'libqt6webenginewidgets6']),
    );
    // ...and loaded at run time, so named by hand: the web engine's process, resources and locales.
    expect(depends).toEqual(expect.arrayContaining(['libqt6webenginecore6-bin', 'libqt6webengine6-data']));
    // Without maintainer scripts, removing the package cannot touch the hotel's data or backups.
    expect(info.out).not.toMatch(/\b(preinst|postinst|prerm|postrm)\b/);
  });

  test('files: both programs in their own folder, the command on the path, its manual, the desktop entry and the icons', () => {
    const contents = run('dpkg-deb', ['--contents', deb]);
    expect(contents.code).toBe(0);
    const entries = contents.out
      .trim()
      .split('\n')
      .map((line) => {
        const [mode, owner, , , , ...rest] = line.split(/\s+/);
        return { mode, owner, path: rest.join(' ') };
      });
    expect(entries.every((e) => e.owner === 'root/root')).toBe(true);
    const files = entries.filter((e) => !e.mode.startsWith('d'));
    const modeOf = (path: string) => files.find((f) => f.path === path)?.mode;

    expect(files.map((f) => f.path).sort()).toEqual(
      [
        './usr/bin/roomvale -> ../lib/roomvale/roomvale',
        './usr/lib/roomvale/roomvale',
        './usr/lib/roomvale/roomvale-cmd',
        './usr/share/applications/roomvale.desktop',
        './usr/share/doc/roomvale/changelog.gz',
        './usr/share/doc/roomvale/copyright',
        './usr/share/man/man1/roomvale.1.gz',
        './usr/share/icons/hicolor/scalable/apps/roomvale.svg',
        ...ICON_SIZES.map((s) => `./usr/share/icons/hicolor/${s}x${s}/apps/roomvale.png`),
      ].sort(),
    );
    expect(modeOf('./usr/lib/roomvale/roomvale')).toBe('-rwxr-xr-x');
    expect(modeOf('./usr/lib/roomvale/roomvale-cmd')).toBe('-rwxr-xr-x');
    expect(modeOf('./usr/share/applications/roomvale.desktop')).toBe('-rw-r--r--');
  });

  test("Debian's package checker finds no errors", () => {
    const lintian = run('lintian', ['--tag-display-limit', '0', deb]);
    const errors = `${lintian.out}\n${lintian.err}`.split('\n').filter((l) => /^E: /.test(l));
    expect(errors).toEqual([]);
    expect(lintian.code).toBe(0);
  }, 300000);
});

describe('the package unpacked into a scratch root', () => {
  let root = '';
  let app: RunningApp | undefined;

  beforeAll(() => {
    root = mkdtempSync(join(tmpdir(), 'rv-deb-'));
    const x = run('dpkg-deb', ['-x', deb, join(root, 'tree')]);
    if (x.code !== 0) throw new Error(x.err);
  });

  afterAll(async () => {
    if (app && app.process.exitCode === null) await app.stop();
    if (root) rmSync(root, { recursive: true, force: true });
  });

  const tree = (...parts: string[]) => join(root, 'tree', ...parts);

  test('the desktop entry names the program, its command and an icon that is there in every size', () => {
    const text = readFileSync(tree('usr/share/applications/roomvale.desktop'), 'utf8');
    const entry = Object.fromEntries(
      text
        .split('\n')
        .filter((l) => l.includes('='))
        .map((l) => [l.slice(0, l.indexOf('=')), l.slice(l.indexOf('=') + 1)]),
    );
    expect(text.startsWith('[Desktop Entry]\n')).toBe(true);
    expect(entry).toMatchObject({ Type: 'Application', Name: 'Roomvale', Exec: 'roomvale', Icon: 'roomvale' });
    expect(entry.Comment?.length).toBeGreaterThan(10);
    expect(entry.Categories?.split(';')).toEqual(expect.arrayContaining(['Office', 'Finance']));
    expect(existsSync(tree('usr/bin', entry.Exec))).toBe(true);
    for (const size of ICON_SIZES) {
      const png = readFileSync(tree(`usr/share/icons/hicolor/${size}x${size}/apps/roomvale.png`));
      // Width and height of the PNG header.
      expect([png.readUInt32BE(16), png.readUInt32BE(20)]).toEqual([size, size]);
    }
    expect(readFileSync(tree('usr/share/icons/hicolor/scalable/apps/roomvale.svg'), 'utf8')).toBe(
      readFileSync(join(repo, 'ui/public/roomvale.svg'), 'utf8'),
    );
  });

  test('with its program folder unusable, the runner keeps the data in the per-user folder', () => {
    writeFileSync(tree('usr/lib/roomvale/data'), 'stands in for a folder the hotel cannot write to');
    const home = join(root, 'home-runner');
    const r = run(tree('usr/lib/roomvale/roomvale-cmd'), [], '{"cmd":"get_config"}\n', { HOME: home });
    expect(r.code).toBe(0);
    expect(JSON.parse(r.out).ok).toMatchObject({
      effective_data_path: join(home, 'Roomvale', 'data'),
      is_configured: false,
    });
  });

  test('the window program starts headless from /usr/bin and shows its entry page, naming the per-user folder', async () => {
    writeFileSync(tree('usr/lib/roomvale/data'), 'stands in for a folder the hotel cannot write to');
    const folders: AppFolders = {
      root,
      programDir: tree('usr/bin'),
      home: join(root, 'home'),
      config: join(root, 'xdg-config'),
      dialogScript: join(root, 'dialogs.txt'),
      openedLog: join(root, 'opened.txt'),
      printPdf: join(root, 'printed.pdf'),
    };
    writeFileSync(folders.dialogScript, '');
    app = await launch(folders);
    const page = app.page;
    await page.getByRole('heading', { name: 'Welcome to Roomvale' }).first().waitFor();
    const perUser = join(folders.home, 'Roomvale', 'data');
    const dataField = page.getByPlaceholder('C:\\Roomvale\\data', { exact: true });
    await page.getByRole('note').waitFor();
    expect(await dataField.inputValue()).toBe(perUser);
    expect(await page.getByRole('note').textContent()).toContain(tree('usr/lib/roomvale/data'));
  }, 180000);
});
