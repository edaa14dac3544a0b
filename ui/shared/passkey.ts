// The workstation's security passkey and its authorization lock. Both live in local storage, not
// in the Database document, so backups never carry them. The passkey is stored as a salted
// PBKDF2 hash; a readable value left by an earlier installation is accepted once and replaced.
import { getPorts } from './ports';

export const PASSKEY_KEY = 'tqv_security_passkey';
export const ENABLED_KEY = 'tqv_security_enabled';
const PROTECTED_PREFIX = 'pbkdf2$';

type Listener = () => void;
const listeners = new Set<Listener>();
let watching = false;

function store(): Storage | null {
  try {
    return typeof localStorage !== 'undefined' ? localStorage : null;
  } catch {
    return null;
  }
}

function notify() {
  for (const l of listeners) l();
}

function watchOtherWindows() {
  if (watching || typeof window === 'undefined') return;
  watching = true;
  window.addEventListener('storage', (e) => {
    if (e.key === PASSKEY_KEY || e.key === ENABLED_KEY || e.key === null) notify();
  });
}

async function protect(passkey: string): Promise<string> {
  const ports = getPorts();
  const salt = ports.randomHexId();
  return `${PROTECTED_PREFIX}${salt}$${await ports.hashPassword(passkey, salt)}`;
}

export const SecurityPasskey = {
  isEnabled(): boolean {
    return store()?.getItem(ENABLED_KEY) !== 'false';
  },

  setEnabled(on: boolean): void {
    store()?.setItem(ENABLED_KEY, on ? 'true' : 'false');
    notify();
  },

  /** True when the typed text equals the passkey exactly, character for character. */
  async check(typed: string): Promise<boolean> {
    const s = store();
    const stored = s?.getItem(PASSKEY_KEY) ?? '';
    if (!stored) return typed === getPorts().factoryPasskey();
    if (stored.startsWith(PROTECTED_PREFIX)) {
      const [salt, hash] = stored.slice(PROTECTED_PREFIX.length).split('$');
      return (await getPorts().hashPassword(typed, salt ?? '')) === hash;
    }
    // Readable value from an earlier installation: honour it, then keep only its hash.
    try {
      s?.setItem(PASSKEY_KEY, await protect(stored));
    } catch {
      /* the check itself must not fail because the upgrade could not be written */
    }
    return typed === stored;
  },

  /** Stores a new passkey; an empty one makes the factory passkey apply again. */
  async setPasskey(passkey: string): Promise<void> {
    const s = store();
    if (!passkey) s?.removeItem(PASSKEY_KEY);
    else s?.setItem(PASSKEY_KEY, await protect(passkey));
    notify();
  },

  subscribe(listener: Listener): () => void {
    watchOtherWindows();
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
};
