// @vitest-environment jsdom
import '@testing-library/jest-dom/vitest';
import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, expect, test } from 'vitest';
import { useStepped } from './useStepped';

afterEach(cleanup);

/** Counts to `n`, pausing after every number and burning `msPerStep` of work at each. */
function counting(n: number, msPerStep: number, label: string) {
  return function* (): Generator<void, string, void> {
    for (let i = 0; i < n; i++) {
      const until = performance.now() + msPerStep;
      while (performance.now() < until);
      yield;
    }
    return `${label}:${n}`;
  };
}

function Show({ start }: { start: (() => Generator<void, string, void>) | null }) {
  const value = useStepped(start);
  return <p data-testid="v">{value ?? 'pending'}</p>;
}

test('a short computation is there with the first paint; none runs for a null start', () => {
  const { rerender } = render(<Show start={counting(3, 0, 'a')} />);
  expect(screen.getByTestId('v')).toHaveTextContent('a:3');
  rerender(<Show start={null} />);
  expect(screen.getByTestId('v')).toHaveTextContent('pending');
});

test('a long computation shows pending, goes on between turns, and a new start drops the old one', async () => {
  const slow = counting(40, 2, 'slow');
  const { rerender } = render(<Show start={slow} />);
  expect(screen.getByTestId('v')).toHaveTextContent('pending');
  const other = counting(40, 2, 'other');
  rerender(<Show start={other} />);
  expect(await screen.findByText('other:40', {}, { timeout: 2000 })).toBeInTheDocument();
  // The dropped computation never lands over the newer one.
  await new Promise((r) => setTimeout(r, 150));
  expect(screen.getByTestId('v')).toHaveTextContent('other:40');
});
