// Password hashing for user accounts (and the workstation passkey): PBKDF2-HMAC-SHA-256 over
// the UTF-8 bytes of the password, salted with the UTF-8 bytes of the salt text.

const ITERATIONS = 100000;
const utf8 = new TextEncoder();

/** 64 lower-case hexadecimal digits. The salt is used as text, not as the bytes it spells. */
export async function hashPassword(password: string, salt: string): Promise<string> {
  const subtle = globalThis.crypto.subtle;
  const key = await subtle.importKey('raw', utf8.encode(password), 'PBKDF2', false, ['deriveBits']);
  const bits = await subtle.deriveBits(
    { name: 'PBKDF2', hash: 'SHA-256', salt: utf8.encode(salt), iterations: ITERATIONS },
    key,
    256,
  );
  let hex = '';
  for (const b of new Uint8Array(bits)) hex += b.toString(16).padStart(2, '0');
  return hex;
}
