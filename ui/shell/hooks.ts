// React access to the signed-in user and the permission questions.
import { useSyncExternalStore } from 'react';
import type { UserRecord } from '../shared/types';
import { Auth } from './auth';
import { userHasPermission } from './rules/permissions';

const subscribe = (cb: () => void) => Auth.onChange(() => cb());

export function useCurrentUser(): UserRecord | null {
  return useSyncExternalStore(subscribe, Auth.getSnapshot, Auth.getSnapshot);
}

export function useHasPermission(permission: string): boolean {
  return userHasPermission(useCurrentUser(), permission);
}

/** A predicate for screens that check several permissions. */
export function usePermissions(): (permission: string) => boolean {
  const user = useCurrentUser();
  return (p) => userHasPermission(user, p);
}
