import { useSyncExternalStore } from 'react';
import { dismiss, getToasts, subscribeToasts, type ToastKind } from './toast';

const ICONS: Record<ToastKind, string> = { success: '✓', error: '✕', info: 'i', warn: '!' };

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
            ×
          </button>
        </div>
      ))}
    </div>
  );
}
