// What the page and the sealing worker say to each other.

export const IV_BYTES = 12;

/** A chunk of the plain text (in order), then the request to seal what came. */
export type SealRequest = { chunk: ArrayBuffer } | { seal: true; key: CryptoKey };

export type SealReply = { ok: true; iv: Uint8Array; body: ArrayBuffer } | { ok: false; error: string };

/** The chunks as one buffer, in order. */
export function joinChunks(chunks: readonly ArrayBuffer[]): Uint8Array<ArrayBuffer> {
  const out = new Uint8Array(chunks.reduce((n, c) => n + c.byteLength, 0));
  let at = 0;
  for (const chunk of chunks) {
    out.set(new Uint8Array(chunk), at);
    at += chunk.byteLength;
  }
  return out;
}

/**
 * Vector ‖ body as slices of `sliceBytes` (the last may be shorter): the first is a small copy that
 * joins the vector to the body's start, the rest are views into the body, so nothing the size of the
 * document is copied.
 */
export function sliceSealed(iv: Uint8Array, body: Uint8Array<ArrayBuffer>, sliceBytes: number): Uint8Array<ArrayBuffer>[] {
  const size = iv.length + body.length;
  const slices: Uint8Array<ArrayBuffer>[] = [];
  for (let from = 0; from < size; from += sliceBytes) {
    const to = Math.min(size, from + sliceBytes);
    if (from >= iv.length) {
      slices.push(body.subarray(from - iv.length, to - iv.length));
      continue;
    }
    const slice = new Uint8Array(to - from);
    const head = iv.subarray(from, Math.min(iv.length, to));
    slice.set(head, 0);
    slice.set(body.subarray(0, Math.max(0, to - iv.length)), head.length);
    slices.push(slice);
  }
  return slices;
}
