// Transient notifications. A plain store so that rules, pages and tests can raise them without
// React; the Toasts component only draws what is here.

export type ToastKind = 'success' | 'error' | 'info' | 'warn';
export interface ToastItem {
  id: number;
  kind: ToastKind;
  message: string;
  /** Milliseconds; 0 keeps the notification until it is dismissed. */
  duration: number;
}

type Listener = (items: readonly ToastItem[]) => void;

let nextId = 1;
let items: readonly ToastItem[] = [];
const listeners = new Set<Listener>();
const timers = new Map<number, ReturnType<typeof setTimeout>>();

function emit() {
  for (const l of listeners) l(items);
}

function push(kind: ToastKind, message: string, duration: number): number {
  const id = nextId++;
  items = [...items, { id, kind, message, duration }];
  if (duration > 0) timers.set(id, setTimeout(() => dismiss(id), duration));
  emit();
  return id;
}

export function dismiss(id: number): void {
  const t = timers.get(id);
  if (t) clearTimeout(t);
  timers.delete(id);
  if (!items.some((i) => i.id === id)) return;
  items = items.filter((i) => i.id !== id);
  emit();
}

export const Toast = {
  success: (message: string, duration = 3500) => push('success', message, duration),
  info: (message: string, duration = 3500) => push('info', message, duration),
  warn: (message: string, duration = 3500) => push('warn', message, duration),
  error: (message: string, duration = 5000) => push('error', message, duration),
  dismiss,
};

export function getToasts(): readonly ToastItem[] {
  return items;
}

export function subscribeToasts(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Test helper: forget every notification (ids keep counting, as for the life of the interface). */
export function clearToasts(): void {
  for (const t of timers.values()) clearTimeout(t);
  timers.clear();
  items = [];
  emit();
}
