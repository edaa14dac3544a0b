// A long computation run a few milliseconds at a time between frames, so typing, clicks and repaints
// are never held behind it. The computation is a generator that pauses (`yield`) between short steps.

import { useEffect, useMemo, useState } from 'react';

/** Work done in one go before the screen gets its turn. */
const BUDGET_MS = 8;
/**
 * Work done while the screen is drawn: a small book's result is there with the first paint, with
 * no flicker of a pending state; only a long computation goes on after it.
 */
const FIRST_BUDGET_MS = 20;

// A message to ourselves is the quickest way back after the browser has had its turn: a zero-delay
// timer is clamped to 4 ms once nested, which would more than double a long computation.
const queue: (() => void)[] = [];
let channel: MessageChannel | null = null;
function nextTurn(fn: () => void) {
  if (typeof MessageChannel === 'undefined') {
    setTimeout(fn, 0);
    return;
  }
  if (!channel) {
    channel = new MessageChannel();
    channel.port1.onmessage = () => queue.shift()?.();
  }
  queue.push(fn);
  channel.port2.postMessage(null);
}

type Run<T> = { steps: Generator<unknown, T, void>; done: false } | { done: true; value: T };

function advance<T>(steps: Generator<unknown, T, void>, budgetMs: number): Run<T> {
  const until = performance.now() + budgetMs;
  for (;;) {
    const step = steps.next();
    if (step.done) return { done: true, value: step.value };
    if (performance.now() >= until) return { steps, done: false };
  }
}

/**
 * The result of `start()`'s steps once they have all run, or `null` while they run. Up to
 * `firstBudgetMs` of them run while the screen is drawn (0: none, when that draw is busy enough). A change of
 * `start` (keep it stable with `useCallback`/`useMemo`) drops the running computation and begins
 * the new one; `null` skips the work altogether.
 */
export function useStepped<T>(start: (() => Generator<unknown, T, void>) | null, firstBudgetMs = FIRST_BUDGET_MS): T | null {
  const first = useMemo(() => (start ? advance(start(), firstBudgetMs) : null), [start, firstBudgetMs]);
  const [later, setLater] = useState<{ first: unknown; value: T } | null>(null);
  useEffect(() => {
    if (!first || first.done) return;
    let cancelled = false;
    const run = () => {
      if (cancelled) return;
      const next = advance(first.steps, BUDGET_MS);
      if (next.done) setLater({ first, value: next.value });
      else nextTurn(run);
    };
    nextTurn(run);
    return () => {
      cancelled = true;
    };
  }, [first]);
  if (!first) return null;
  if (first.done) return first.value;
  return later && later.first === first ? later.value : null;
}
