// Printing a Stay document: mount it in a print-only root, ask for the platform print dialog,
// and take it away again once printing is over.
//
// In the window program window.print() only hands a request to the host and returns before the
// page has been laid out for paper, so the document must stay mounted until "afterprint" (or a
// safety timeout, in case the engine never sends it).

import { createRoot, type Root } from 'react-dom/client';
import { flushSync } from 'react-dom';
import type { ReactNode } from 'react';
import { StayDocument, type StayDocumentProps } from './StayDocument';

export const PRINT_ROOT_ID = 'rv-print-root';
const PRINT_TIMEOUT_MS = 60_000;

let current: { root: Root; host: HTMLElement; finish: () => void } | null = null;

/**
 * Prints any node through the print-only root. Resolves when printing has ended (or the
 * timeout passed); a second call while one is pending finishes the first.
 */
export function printNode(node: ReactNode, timeoutMs: number = PRINT_TIMEOUT_MS): Promise<void> {
  current?.finish();
  const host = document.createElement('div');
  host.id = PRINT_ROOT_ID;
  document.body.appendChild(host);
  document.body.classList.add('rv-printing');
  const root = createRoot(host);
  flushSync(() => root.render(node));

  return new Promise<void>((resolve) => {
    let done = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const finish = () => {
      if (done) return;
      done = true;
      if (timer) clearTimeout(timer);
      window.removeEventListener('afterprint', onAfter);
      root.unmount();
      host.remove();
      if (current?.host === host) current = null;
      if (!document.getElementById(PRINT_ROOT_ID)) document.body.classList.remove('rv-printing');
      resolve();
    };
    const onAfter = () => finish();
    current = { root, host, finish };
    window.addEventListener('afterprint', onAfter);
    timer = setTimeout(finish, timeoutMs);
    try {
      window.print();
    } catch {
      finish();
    }
  });
}

/** Prints the Stay document on its own page. */
export function printStayDocument(props: StayDocumentProps, timeoutMs?: number): Promise<void> {
  return printNode(<StayDocument {...props} claimPage />, timeoutMs);
}
