// @vitest-environment jsdom
// The web view's native encoder (FileReader) must give exactly the text of the portable
// encoder, or sealed files would differ by where they were written. (Node's Buffer path is
// checked with the envelope tests.)
import { encodeBase64, encodeBase64Native } from './base64';

function sample(n: number): Uint8Array {
  const bytes = new Uint8Array(n);
  for (let i = 0; i < n; i++) bytes[i] = (i * 197 + 11) & 0xff;
  return bytes;
}

test.each([0, 5, (1 << 20) - 1, 1 << 20, (1 << 20) + 1, (1 << 20) + 2, 3 * (1 << 20) + 7])(
  'FileReader path, %d bytes of a view into a larger buffer',
  async (n) => {
    const bytes = sample(n + 10).subarray(3, 3 + n);
    expect(await encodeBase64Native(bytes)).toBe(encodeBase64(bytes));
  },
);
