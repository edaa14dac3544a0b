// The modal yes/no question. One question at a time: a caller asks the next only after the
// previous one was answered; if one arrives anyway the open one is answered "no" first.

export interface Question {
  title: string;
  message: string;
  confirmLabel?: string;
  cancelLabel?: string;
  danger?: boolean;
}

export interface OpenQuestion extends Required<Question> {
  answer(yes: boolean): void;
}

type Listener = (q: OpenQuestion | null) => void;
let open: OpenQuestion | null = null;
const listeners = new Set<Listener>();

function set(q: OpenQuestion | null) {
  open = q;
  for (const l of listeners) l(open);
}

export function confirmDialog(q: Question): Promise<boolean> {
  if (open) open.answer(false);
  return new Promise<boolean>((resolve) => {
    const me: OpenQuestion = {
      title: q.title,
      message: q.message,
      confirmLabel: q.confirmLabel ?? 'Confirm',
      cancelLabel: q.cancelLabel ?? 'Cancel',
      danger: q.danger ?? false,
      answer(yes) {
        if (open === me) set(null);
        resolve(yes);
      },
    };
    set(me);
  });
}

export function getOpenQuestion(): OpenQuestion | null {
  return open;
}

export function subscribeQuestion(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
