// Around a Modal: a click on the dimmed ground beside the dialog closes it, as the close button
// would. Without `onClose` (the dialog is saving) the click does nothing.

import type { ReactNode } from 'react';

export function BackdropClick({ onClose, className, children }: { onClose?: () => void; className?: string; children: ReactNode }) {
  return (
    <div
      className={className}
      onClick={(e) => {
        if (onClose && (e.target as HTMLElement).classList.contains('rv-overlay')) onClose();
      }}
    >
      {children}
    </div>
  );
}
