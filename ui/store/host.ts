// The single doorway to the host process. Nothing outside ui/store may import this module.
//
// In the window program the host injects `window.__rvHost` before any page script runs; its
// `invoke` resolves with the command's result or rejects with the host's error text itself
// (a string, not an Error). Tests swap in another transport, for example one that talks to
// the command-line runner.

export type HostInvoke = (cmd: string, args?: Record<string, unknown>) => Promise<unknown>;

declare global {
  interface Window {
    __rvHost?: { invoke: HostInvoke };
  }
}

let transport: HostInvoke | null = null;

export function setHostTransport(next: HostInvoke | null): void {
  transport = next;
}

export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const t = transport ?? (typeof window !== 'undefined' ? window.__rvHost?.invoke : undefined);
  if (!t) return Promise.reject('Host bridge is not available');
  return t(cmd, args) as Promise<T>;
}
