import { useSyncExternalStore, type ReactNode } from 'react';
import { CheckIcon, CrossIcon } from './icons';
import { dismiss, getToasts, subscribeToasts, type ToastKind } from './toast';

const ICONS: Record<ToastKind, ReactNode> = { success: <CheckIcon strokeWidth={3} />, error: <CrossIcon strokeWidth={3} />, info: 'i', warn: '!' };

export function Toasts() {
  const items = useSyncExternalStore(subscribeToasts, getToasts, getToasts);
  return (
    <div className="rv-toasts" aria-live="polite">
      {items.map((t) => (
        <div key={t.id} className={`rv-toast rv-toast-${t.kind}`} role={t.kind === 'error' ? 'alert' : 'status'}>
          <span className="rv-toast-icon" aria-hidden="true">
            {ICONS[t.kind]}
          </span>
          <span className="rv-toast-msg">{t.message}</span>
          <button type="button" className="rv-toast-close" aria-label="Dismiss notification" onClick={() => dismiss(t.id)}>
            <CrossIcon />
          </button>
        </div>
      ))}
    </div>
  );
}
