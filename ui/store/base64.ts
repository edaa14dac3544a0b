// Standard Base64 (with "=" padding, no line breaks) for the sealed envelope. The envelope of a
// large hotel is tens of megabytes, so both directions work on typed arrays in one pass and
// build no string character by character.

const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const ENC = new Uint8Array(64);
// Indexed by UTF-16 code unit, so characters beyond Latin-1 need no separate test.
const DEC = new Int8Array(65536).fill(-1);
for (let i = 0; i < 64; i++) {
  ENC[i] = ALPHABET.charCodeAt(i);
  DEC[ALPHABET.charCodeAt(i)] = i;
}
const PAD = 61; // "="

// Every byte written below is ASCII, which the UTF-8 decoder turns into text on its fast path.
const ascii = new TextDecoder();
// Decoding through TextDecoder in slices keeps peak memory near the output size.
const SLICE = 3 * 1024 * 1024; // bytes of input per slice, a multiple of 3

function encodeSlice(bytes: Uint8Array, from: number, to: number, out: Uint8Array): number {
  let o = 0;
  let i = from;
  const whole = from + Math.floor((to - from) / 3) * 3;
  for (; i < whole; i += 3) {
    const n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out[o++] = ENC[n >>> 18];
    out[o++] = ENC[(n >>> 12) & 63];
    out[o++] = ENC[(n >>> 6) & 63];
    out[o++] = ENC[n & 63];
  }
  const rest = to - i;
  if (rest === 1) {
    const n = bytes[i] << 16;
    out[o++] = ENC[n >>> 18];
    out[o++] = ENC[(n >>> 12) & 63];
    out[o++] = PAD;
    out[o++] = PAD;
  } else if (rest === 2) {
    const n = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out[o++] = ENC[n >>> 18];
    out[o++] = ENC[(n >>> 12) & 63];
    out[o++] = ENC[(n >>> 6) & 63];
    out[o++] = PAD;
  }
  return o;
}

export function encodeBase64(bytes: Uint8Array): string {
  const parts: string[] = [];
  const buf = new Uint8Array(Math.ceil(Math.min(SLICE, bytes.length) / 3) * 4);
  for (let from = 0; from < bytes.length; from += SLICE) {
    const to = Math.min(bytes.length, from + SLICE);
    const n = encodeSlice(bytes, from, to, buf);
    parts.push(ascii.decode(buf.subarray(0, n)));
  }
  return parts.join('');
}

// Beyond this size a native encoder is worth its set-up cost.
const NATIVE_MIN = 1 << 20;

interface NodeBufferLike {
  from(buf: ArrayBufferLike, offset: number, length: number): { toString(encoding: 'base64'): string };
}

/**
 * The same text as encodeBase64, from the platform's own encoder where one exists: Node's Buffer,
 * or the web view's FileReader (a data address is standard, padded Base64 without line breaks).
 * Sealing a large hotel spends most of its time here otherwise.
 */
export async function encodeBase64Native(bytes: Uint8Array): Promise<string> {
  if (bytes.length >= NATIVE_MIN) {
    if (typeof window !== 'undefined' && typeof FileReader !== 'undefined' && typeof Blob !== 'undefined') {
      const url = await new Promise<string>((resolve, reject) => {
        const reader = new FileReader();
        reader.onload = () => resolve(reader.result as string);
        reader.onerror = () => reject(reader.error);
        reader.readAsDataURL(new Blob([bytes as Uint8Array<ArrayBuffer>]));
      });
      return url.slice(url.indexOf(',') + 1);
    }
    const nodeBuffer = (globalThis as { Buffer?: NodeBufferLike }).Buffer;
    if (nodeBuffer) return nodeBuffer.from(bytes.buffer, bytes.byteOffset, bytes.length).toString('base64');
  }
  return encodeBase64(bytes);
}

/**
 * Decodes `text` from `start` on. Strict: the length must be a multiple of four, padding may
 * only end the text, and any character outside the alphabet is an error.
 */
export function decodeBase64(text: string, start = 0): Uint8Array<ArrayBuffer> {
  const len = text.length - start;
  if (len % 4 !== 0) throw new Error('Invalid base64 length');
  if (len === 0) return new Uint8Array(0);
  let pad = 0;
  if (text.charCodeAt(text.length - 1) === PAD) pad++;
  if (text.charCodeAt(text.length - 2) === PAD) pad++;
  const out = new Uint8Array((len / 4) * 3 - pad);
  const fullEnd = text.length - (pad ? 4 : 0);
  let o = 0;
  let bad = 0;
  for (let i = start; i < fullEnd; i += 4) {
    const a = DEC[text.charCodeAt(i)];
    const b = DEC[text.charCodeAt(i + 1)];
    const c = DEC[text.charCodeAt(i + 2)];
    const d = DEC[text.charCodeAt(i + 3)];
    bad |= a | b | c | d;
    const n = (a << 18) | (b << 12) | (c << 6) | d;
    out[o++] = n >>> 16;
    out[o++] = (n >>> 8) & 0xff;
    out[o++] = n & 0xff;
  }
  if (bad < 0) throw new Error('Invalid base64 character');
  if (pad) {
    const i = fullEnd;
    const a = DEC[text.charCodeAt(i)];
    const b = DEC[text.charCodeAt(i + 1)];
    const c = pad === 1 ? DEC[text.charCodeAt(i + 2)] : 0;
    if (a < 0 || b < 0 || c < 0) throw new Error('Invalid base64 character');
    const n = (a << 18) | (b << 12) | (c << 6);
    out[o++] = n >>> 16;
    if (pad === 1) out[o++] = (n >>> 8) & 0xff;
  }
  return out;
}
