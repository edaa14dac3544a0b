// One piece of work at a time from a dialog: a second click while the first is still saving is
// ignored, and the buttons can show `busy` meanwhile.

import { useState } from 'react';

/** `run(work)` resolves to what the work returned, or undefined when it was refused as busy. */
export function useBusy() {
  const [busy, setBusy] = useState(false);
  const run = async <T>(work: () => Promise<T>): Promise<T | undefined> => {
    if (busy) return undefined;
    setBusy(true);
    try {
      return await work();
    } finally {
      setBusy(false);
    }
  };
  return [busy, run] as const;
}
