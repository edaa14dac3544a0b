import { checkIdScan, ID_SCAN_ERRORS, scaledSize } from './idScan';

describe('ID scan', () => {
  test.each([
    [{ type: 'image/jpeg', size: 5 * 1024 * 1024 }, null],
    [{ type: 'image/png', size: 5 * 1024 * 1024 + 1 }, ID_SCAN_ERRORS.size],
    [{ type: 'application/pdf', size: 10 }, ID_SCAN_ERRORS.type],
    [{ type: 'image/gif', size: 10 }, null],
  ])('%o -> %s', (file, refusal) => {
    expect(checkIdScan(file)).toBe(refusal);
  });

  test.each([
    [4000, 3000, { width: 1600, height: 1200 }],
    [1200, 4800, { width: 400, height: 1600 }],
    [1600, 900, { width: 1600, height: 900 }],
    [800, 600, { width: 800, height: 600 }],
  ])('%d×%d scales to %o', (w, h, expected) => {
    expect(scaledSize(w, h)).toEqual(expected);
  });
});
