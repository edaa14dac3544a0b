// Seals the document off the page's main thread. The page hands over the plain text in chunks as
// it makes them (transferred, not copied), then the key; the worker joins them, encrypts, and hands
// back the vector and the ciphertext with its tag (transferred again). On a small machine each copy
// of a five-year document costs the thread that makes it about a second; here that thread is not
// the one the receptionist is typing into.

import { IV_BYTES, joinChunks, type SealRequest, type SealReply } from './sealProtocol';

const scope = self as unknown as {
  onmessage: ((e: MessageEvent<SealRequest>) => void) | null;
  postMessage(message: SealReply, transfer?: Transferable[]): void;
};

let chunks: ArrayBuffer[] = [];

scope.onmessage = async (e) => {
  const request = e.data;
  if ('chunk' in request) {
    chunks.push(request.chunk);
    return;
  }
  try {
    let plain: Uint8Array<ArrayBuffer> | null = joinChunks(chunks);
    // The chunks are joined: let them go before the ciphertext doubles what is held.
    chunks = [];
    const iv = new Uint8Array(IV_BYTES);
    crypto.getRandomValues(iv);
    const sealing = crypto.subtle.encrypt({ name: 'AES-GCM', iv, tagLength: 128 }, request.key, plain);
    plain = null;
    const body = await sealing;
    scope.postMessage({ ok: true, iv, body }, [body]);
  } catch (err) {
    scope.postMessage({ ok: false, error: String(err) });
  }
};
