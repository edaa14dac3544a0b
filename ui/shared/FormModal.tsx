// A dialog that is one form: Cancel, any extra buttons, and the confirm button that submits the
// form (so Enter in a field confirms too). While `busy` the dialog cannot be closed and neither
// button answers; a submit then, or one while `confirmDisabled`, is ignored.

import type { FormEvent, ReactNode } from 'react';
import { Modal } from './Modal';

export interface FormModalProps {
  /** The form's id, which the confirm button submits. */
  id: string;
  title: ReactNode;
  subtitle?: ReactNode;
  onClose(): void;
  cancelLabel?: string;
  confirmLabel: ReactNode;
  confirmDisabled?: boolean;
  busy?: boolean;
  width?: number;
  /** Between Cancel and the confirm button. */
  extraButtons?: ReactNode;
  formClassName?: string;
  /** The form's own checks speak instead of the browser's bubbles. */
  noValidate?: boolean;
  onSubmit(): void;
  children: ReactNode;
}

export function FormModal(p: FormModalProps) {
  return (
    <Modal
      title={p.title}
      subtitle={p.subtitle}
      onClose={p.busy ? undefined : p.onClose}
      width={p.width}
      footer={
        <>
          <button type="button" className="rv-btn" onClick={p.onClose} disabled={p.busy}>
            {p.cancelLabel ?? 'Cancel'}
          </button>
          {p.extraButtons}
          <button type="submit" form={p.id} className="rv-btn rv-btn-primary" disabled={p.busy || p.confirmDisabled}>
            {p.confirmLabel}
          </button>
        </>
      }
    >
      <form
        id={p.id}
        className={p.formClassName}
        noValidate={p.noValidate}
        onSubmit={(e: FormEvent) => {
          e.preventDefault();
          if (!p.busy && !p.confirmDisabled) p.onSubmit();
        }}
      >
        {p.children}
      </form>
    </Modal>
  );
}
