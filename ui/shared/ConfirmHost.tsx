import { useSyncExternalStore } from 'react';
import { getOpenQuestion, subscribeQuestion } from './confirm';
import { Modal } from './Modal';

/** Draws the open question over everything; Escape answers no, Enter answers yes. */
export function ConfirmHost() {
  const q = useSyncExternalStore(subscribeQuestion, getOpenQuestion, getOpenQuestion);
  if (!q) return null;
  return (
    <Modal
      key={q.title + q.message}
      top
      title={q.title}
      onClose={() => q.answer(false)}
      onEnter={() => q.answer(true)}
      width={420}
      footer={
        <>
          <button type="button" className="rv-btn" onClick={() => q.answer(false)}>
            {q.cancelLabel}
          </button>
          <button
            type="button"
            data-autofocus
            className={`rv-btn ${q.danger ? 'rv-btn-danger' : 'rv-btn-confirm'}`}
            onClick={() => q.answer(true)}
          >
            {q.confirmLabel}
          </button>
        </>
      }
    >
      <p className="rv-question-text">{q.message}</p>
    </Modal>
  );
}
