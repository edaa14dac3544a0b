// The access manager: the signed-in user, sign-in, permission questions and account upkeep.
// Every account change replaces the whole `users` member.
import { dataApi, getPorts } from '../shared/ports';
import type { UserRecord } from '../shared/types';
import { userHasPermission } from './rules/permissions';

export const SESSION_KEY = 'roomvale_uid';

type Listener = (user: UserRecord | null) => void;

let current: UserRecord | null = null;
const listeners = new Set<Listener>();

function notify() {
  for (const l of listeners) l(current);
}

function storage(): Storage | null {
  try {
    return typeof localStorage !== 'undefined' ? localStorage : null;
  } catch {
    return null;
  }
}

function base36(n: number): string {
  let s = '';
  for (let i = 0; i < n; i++) s += Math.floor(Math.random() * 36).toString(36);
  return s;
}

function newUserId(): string {
  return `u_${Date.now()}_${base36(5)}`;
}

async function readUsers(): Promise<UserRecord[]> {
  const users = await dataApi().getUsers();
  return Array.isArray(users) ? users : [];
}

function isActiveSuperadmin(u: UserRecord) {
  return u.role === 'superadmin' && u.isActive;
}

export const Auth = {
  async initialize(): Promise<void> {
    const store = storage();
    const id = store?.getItem(SESSION_KEY);
    current = null;
    if (id) {
      try {
        const found = (await readUsers()).find((u) => u.id === id && u.isActive);
        if (found) current = found;
        else store?.removeItem(SESSION_KEY);
      } catch {
        store?.removeItem(SESSION_KEY);
      }
    }
    notify();
  },

  async login(username: string, password: string): Promise<UserRecord> {
    const users = await readUsers();
    const wanted = username.trim().toLowerCase();
    const account = users.find((u) => (u.username ?? '').toLowerCase() === wanted && u.isActive);
    if (!account) throw new Error('Invalid username or password');
    const hash = await getPorts().hashPassword(password, account.salt);
    if (hash !== account.passwordHash) throw new Error('Invalid username or password');
    const updated: UserRecord = { ...account, lastLoginAt: new Date().toISOString() };
    await dataApi().saveUsers(users.map((u) => (u === account ? updated : u)));
    current = updated;
    storage()?.setItem(SESSION_KEY, updated.id);
    notify();
    return updated;
  },

  logout(): void {
    current = null;
    storage()?.removeItem(SESSION_KEY);
    notify();
  },

  getCurrentUser(): UserRecord | null {
    return current;
  },

  getSnapshot(): UserRecord | null {
    return current;
  },

  hasPermission(permission: string): boolean {
    return userHasPermission(current, permission);
  },

  async createUser(
    username: string,
    displayName: string,
    password: string,
    role: string,
    customPermissions: string[] = [],
  ): Promise<UserRecord> {
    const users = await readUsers();
    const name = username.trim();
    if (!name) throw new Error('Username is required');
    if (users.some((u) => (u.username ?? '').toLowerCase() === name.toLowerCase())) {
      throw new Error(`Username "${username}" is already taken`);
    }
    const ports = getPorts();
    const salt = ports.randomHexId();
    const passwordHash = await ports.hashPassword(password, salt);
    const user: UserRecord = {
      id: newUserId(),
      username: name,
      displayName: displayName.trim() || name,
      passwordHash,
      salt,
      role,
      ...(customPermissions.length ? { customPermissions: [...customPermissions] } : {}),
      isActive: true,
      createdAt: new Date().toISOString(),
    };
    await dataApi().saveUsers([...users, user]);
    return user;
  },

  async updateUser(id: string, changes: Partial<UserRecord>): Promise<UserRecord> {
    const users = await readUsers();
    const old = users.find((u) => u.id === id);
    if (!old) throw new Error('User not found');
    const refusal = changes.role === undefined ? null : roleChangeRefusal(users, old, changes.role);
    if (refusal) throw new Error(refusal);
    const merged: UserRecord = { ...old, ...changes };
    // Explicitly cleared optional fields are left out of the stored record.
    if ('customPermissions' in changes && !changes.customPermissions?.length) delete merged.customPermissions;
    await dataApi().saveUsers(users.map((u) => (u === old ? merged : u)));
    if (current?.id === id) {
      current = merged;
      notify();
    }
    return merged;
  },

  async changePassword(id: string, newPassword: string): Promise<void> {
    if (newPassword.length < 4) throw new Error('Password must be at least 4 characters');
    const users = await readUsers();
    const old = users.find((u) => u.id === id);
    if (!old) throw new Error('User not found');
    const ports = getPorts();
    const salt = ports.randomHexId();
    const passwordHash = await ports.hashPassword(newPassword, salt);
    const merged = { ...old, salt, passwordHash };
    await dataApi().saveUsers(users.map((u) => (u === old ? merged : u)));
    if (current?.id === id) {
      current = merged;
      notify();
    }
  },

  async deleteUser(id: string, signedInId: string | undefined): Promise<void> {
    if (id === signedInId) throw new Error('You cannot delete your own account');
    const users = await readUsers();
    const target = users.find((u) => u.id === id);
    if (!target) throw new Error('User not found');
    if (target.role === 'superadmin' && !users.some((u) => u.id !== id && isActiveSuperadmin(u))) {
      throw new Error('Cannot delete the last superadmin account');
    }
    await dataApi().saveUsers(users.filter((u) => u.id !== id));
  },

  async isUsingDefaultPassword(): Promise<boolean> {
    try {
      const u = current;
      if (!u || (u.username ?? '').toLowerCase() !== 'admin') return false;
      const ports = getPorts();
      return (await ports.hashPassword(ports.factoryPassword(), u.salt)) === u.passwordHash;
    } catch {
      return false;
    }
  },

  onChange(listener: Listener): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
};

/** Deactivation refusal text, or null when the flip is allowed. */
export function deactivateRefusal(users: readonly UserRecord[], target: UserRecord, signedInId: string | undefined): string | null {
  if (target.id === signedInId) return 'Cannot deactivate your own account';
  if (isActiveSuperadmin(target) && !users.some((u) => u.id !== target.id && isActiveSuperadmin(u))) {
    return 'Cannot deactivate the last superadmin';
  }
  return null;
}

/**
 * Refusal text when moving `target` to `role` would leave no active superadmin (nobody could manage
 * users any more), or null when the change is allowed.
 */
export function roleChangeRefusal(users: readonly UserRecord[], target: UserRecord, role: string): string | null {
  if (role === 'superadmin' || !isActiveSuperadmin(target)) return null;
  if (users.some((u) => u.id !== target.id && isActiveSuperadmin(u))) return null;
  return 'Cannot change the role of the last superadmin';
}
