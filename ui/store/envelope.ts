// The encrypted envelope around every stored copy of the document: "ENC:" + Base64 of
// (12-byte IV ‖ AES-256-GCM ciphertext ‖ 16-byte tag), the key derived from the installation's
// passphrase and salt with PBKDF2-HMAC-SHA-256. Plain JSON without the prefix is still read.

import { gcm } from '@noble/ciphers/aes.js';
import { decodeBase64, encodeBase64, encodeBase64Native } from './base64';
import { NotEncryptedError } from './errors';
import { installation } from './installation';
import { IV_BYTES, joinChunks, sliceSealed, type SealReply, type SealRequest } from './sealProtocol';

export const ENVELOPE_PREFIX = 'ENC:';
const ITERATIONS = 100000;

export interface EnvelopeKeyMaterial {
  passphrase: string;
  salt: string;
}

const utf8Encoder = new TextEncoder();
const utf8Decoder = new TextDecoder('utf-8', { fatal: true });

// Deriving costs 100000 PBKDF2 rounds: once per key material for the life of the interface.
// The cache holds the promise, so callers that arrive while it runs share the one derivation.
// The raw bytes are kept beside the engine's key for the small seals done in script (below).
interface EnvelopeKeys {
  key: CryptoKey;
  raw: Uint8Array;
}
const keyCache = new Map<string, Promise<EnvelopeKeys>>();

function envelopeKeys(material: EnvelopeKeyMaterial): Promise<EnvelopeKeys> {
  const cacheKey = `${material.passphrase.length}:${material.passphrase}\u0000${material.salt}`;
  let p = keyCache.get(cacheKey);
  if (!p) {
    const subtle = globalThis.crypto.subtle;
    p = subtle
      .importKey('raw', utf8Encoder.encode(material.passphrase), 'PBKDF2', false, ['deriveBits'])
      .then((base) =>
        subtle.deriveBits({ name: 'PBKDF2', hash: 'SHA-256', salt: utf8Encoder.encode(material.salt), iterations: ITERATIONS }, base, 256),
      )
      .then(async (bits) => {
        const raw = new Uint8Array(bits);
        const key = await subtle.importKey('raw', raw, { name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
        return { key, raw };
      });
    // A failed derivation must not poison every later seal.
    p.catch(() => keyCache.delete(cacheKey));
    keyCache.set(cacheKey, p);
  }
  return p;
}

const envelopeKey = async (material: EnvelopeKeyMaterial): Promise<CryptoKey> => (await envelopeKeys(material)).key;

// The engine runs every WebCrypto operation of the page and its workers on one thread, in turn:
// measured here, a 2 KB seal asked for while a one-year document (55 MB) is being sealed waits
// 330 ms for it. A change's record is small, so it is sealed in script (AES-GCM from
// @noble/ciphers, ~0.2 ms for a record) and never queues behind a compaction's seal.
const SCRIPT_SEAL_MAX_BYTES = 256 * 1024;

const defaultMaterial = (): EnvelopeKeyMaterial => ({
  passphrase: installation.envelopePassphrase,
  salt: installation.envelopeSalt,
});

/** Seals `text`; always the "ENC:" form, with a fresh IV every time. */
export function encryptEnvelope(text: string, material: EnvelopeKeyMaterial = defaultMaterial()): Promise<string> {
  return encryptEnvelopeBytes(utf8Encoder.encode(text), material);
}

/** Seals text already encoded as UTF-8. */
export async function encryptEnvelopeBytes(
  plain: Uint8Array<ArrayBuffer>,
  material: EnvelopeKeyMaterial = defaultMaterial(),
): Promise<string> {
  return (await sealEnvelope(plain, material)).text;
}

/** Seals UTF-8 bytes into envelope text, and tells the vector and tag it was sealed with. */
export async function sealEnvelope(
  plain: Uint8Array<ArrayBuffer>,
  material: EnvelopeKeyMaterial = defaultMaterial(),
): Promise<{ text: string; iv: Uint8Array; tag: Uint8Array }> {
  const keys = await envelopeKeys(material);
  const iv = new Uint8Array(IV_BYTES);
  globalThis.crypto.getRandomValues(iv);
  const sealed =
    plain.length <= SCRIPT_SEAL_MAX_BYTES
      ? gcm(keys.raw, iv).encrypt(plain)
      : new Uint8Array(await globalThis.crypto.subtle.encrypt({ name: 'AES-GCM', iv, tagLength: 128 }, keys.key, plain));
  // The IV is a whole number of Base64 groups (12 bytes), so the two halves can be encoded
  // apart instead of copying tens of megabytes into one buffer first.
  const text = ENVELOPE_PREFIX + encodeBase64(iv) + (await encodeBase64Native(sealed));
  return { text, iv, tag: sealed.slice(sealed.length - 16) };
}

export function isEnvelope(text: string): boolean {
  return typeof text === 'string' && text.startsWith(ENVELOPE_PREFIX);
}

/**
 * Opens an envelope. Text without the prefix fails with NotEncryptedError ("not_encrypted"),
 * which callers read as "plain JSON"; any other failure means the text cannot be opened.
 */
export async function decryptEnvelope(text: string, material: EnvelopeKeyMaterial = defaultMaterial()): Promise<string> {
  return (await openEnvelope(text, material)).plain;
}

/** Opens an envelope and also hands back its sealed bytes (vector, ciphertext, tag). */
export async function openEnvelope(
  text: string,
  material: EnvelopeKeyMaterial = defaultMaterial(),
): Promise<{ plain: string; sealed: Uint8Array }> {
  if (!isEnvelope(text)) throw new NotEncryptedError();
  const bytes = decodeBase64(text, ENVELOPE_PREFIX.length);
  return { plain: await openSealed(bytes, material), sealed: bytes };
}

/** Opens sealed bytes to the UTF-8 bytes of the document text, not yet decoded. */
export async function openSealedToBytes(
  sealed: Uint8Array<ArrayBuffer>,
  material: EnvelopeKeyMaterial = defaultMaterial(),
): Promise<Uint8Array<ArrayBuffer>> {
  if (sealed.length < IV_BYTES + 16) throw new Error('Envelope is too short');
  const key = await envelopeKey(material);
  return new Uint8Array(
    await globalThis.crypto.subtle.decrypt({ name: 'AES-GCM', iv: sealed.subarray(0, IV_BYTES), tagLength: 128 }, key, sealed.subarray(IV_BYTES)),
  );
}

/**
 * Starts deriving the key now, so that it is ready when the sealed bytes arrive: the 100000
 * rounds then overlap the host's read instead of following it.
 */
export function prepareEnvelopeKey(material: EnvelopeKeyMaterial = defaultMaterial()): void {
  envelopeKeys(material).catch(() => undefined);
}

export interface SealedSlices {
  /** The sealed bytes (vector ‖ ciphertext ‖ tag) in order. */
  slices: Uint8Array<ArrayBuffer>[];
  iv: Uint8Array;
  tag: Uint8Array;
}

function sealedSlices(iv: Uint8Array, body: Uint8Array<ArrayBuffer>, sliceBytes: number): SealedSlices {
  return { slices: sliceSealed(iv, body, sliceBytes), iv, tag: body.subarray(body.length - 16) };
}

/** Takes the plain text of a document chunk by chunk and seals it. */
export interface Sealer {
  /** The next chunk; it is handed over, not copied, and unusable afterwards. */
  add(chunk: ArrayBuffer): void;
  /** Seals what was added and hands the sealed bytes back in slices of `sliceBytes`. */
  seal(sliceBytes: number): Promise<SealedSlices>;
  /** Gives up; nothing more is sealed. */
  close(): void;
}

/** Whether a worker answers here, found out once per page (no workers in tests or old engines). */
let sealWorkerReady: Promise<boolean> | null = null;
function sealWorkerWorks(): Promise<boolean> {
  sealWorkerReady ??= (async () => {
    if (typeof Worker === 'undefined') return false;
    try {
      const key = await globalThis.crypto.subtle.generateKey({ name: 'AES-GCM', length: 256 }, false, ['encrypt']);
      const probe = workerSealer(key);
      probe.add(new Uint8Array([1, 2, 3]).buffer);
      await probe.seal(64);
      return true;
    } catch {
      return false;
    }
  })();
  return sealWorkerReady;
}

function workerSealer(key: CryptoKey): Sealer {
  const worker = new Worker(new URL('./sealWorker.ts', import.meta.url), { type: 'module' });
  const send = (request: SealRequest, transfer: Transferable[] = []) => worker.postMessage(request, transfer);
  return {
    add: (chunk) => send({ chunk }, [chunk]),
    seal: (sliceBytes) =>
      new Promise<SealedSlices>((resolve, reject) => {
        worker.onmessage = (e: MessageEvent<SealReply>) => {
          worker.terminate();
          const reply = e.data;
          if (!reply.ok) {
            reject(new Error(reply.error));
            return;
          }
          resolve(sealedSlices(reply.iv, new Uint8Array(reply.body), sliceBytes));
        };
        worker.onerror = (e) => {
          worker.terminate();
          reject(new Error(`The sealing worker failed: ${e.message || 'unknown error'}`));
        };
        send({ seal: true, key });
      }),
    close: () => worker.terminate(),
  };
}

function hereSealer(material: EnvelopeKeyMaterial): Sealer {
  const chunks: ArrayBuffer[] = [];
  return {
    add: (chunk) => chunks.push(chunk),
    seal: async (sliceBytes) => {
      const sealed = await sealBytes(joinChunks(chunks), material);
      return sealedSlices(sealed.subarray(0, IV_BYTES), sealed.subarray(IV_BYTES), sliceBytes);
    },
    close: () => {
      chunks.length = 0;
    },
  };
}

/**
 * A sealer for a document given chunk by chunk. Where a worker can do it, the chunks go to the
 * worker as they come and the joining and the encryption happen off the page's main thread (on a
 * small machine a copy of a five-year document alone holds its thread for a second); elsewhere here.
 */
export async function openSealer(material: EnvelopeKeyMaterial = defaultMaterial()): Promise<Sealer> {
  const key = await envelopeKey(material);
  return (await sealWorkerWorks()) ? workerSealer(key) : hereSealer(material);
}

/** Opens sealed bytes (vector, ciphertext, tag) as the host hands them over. */
export async function openSealed(sealed: Uint8Array<ArrayBuffer>, material: EnvelopeKeyMaterial = defaultMaterial()): Promise<string> {
  return utf8Decoder.decode(await openSealedToBytes(sealed, material));
}

/** Seals UTF-8 bytes and returns the sealed bytes themselves (vector, ciphertext, tag). */
export async function sealBytes(
  plain: Uint8Array<ArrayBuffer>,
  material: EnvelopeKeyMaterial = defaultMaterial(),
): Promise<Uint8Array<ArrayBuffer>> {
  const key = await envelopeKey(material);
  const iv = new Uint8Array(IV_BYTES);
  globalThis.crypto.getRandomValues(iv);
  const body = new Uint8Array(await globalThis.crypto.subtle.encrypt({ name: 'AES-GCM', iv, tagLength: 128 }, key, plain));
  const out = new Uint8Array(IV_BYTES + body.length);
  out.set(iv, 0);
  out.set(body, IV_BYTES);
  return out;
}
