// @vitest-environment jsdom
import '@testing-library/jest-dom/vitest';
import { act, cleanup, render, screen } from '@testing-library/react';
import { Suspense } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { pageModule } from './routes';

afterEach(cleanup);

function Board() {
  return <p>board</p>;
}

const load = () => Promise.resolve({ default: Board });

describe('a page module', () => {
  it('draws at once, with no fallback, when its module was readied ahead', async () => {
    const page = pageModule(load);
    await page.prepare();
    render(
      <Suspense fallback={<p>loading</p>}>
        <page.Page />
      </Suspense>,
    );
    expect(screen.getByText('board')).toBeInTheDocument();
    expect(screen.queryByText('loading')).toBeNull();
  });

  it('loads on its first opening otherwise, and stays mounted once loaded', async () => {
    const page = pageModule(load);
    const { rerender } = render(
      <Suspense fallback={<p>loading</p>}>
        <page.Page />
      </Suspense>,
    );
    expect(screen.getByText('loading')).toBeInTheDocument();
    expect(await screen.findByText('board')).toBeInTheDocument();
    const drawn = screen.getByText('board');
    // A later render of the same mount keeps the page it has (a switch would mount it afresh).
    await act(async () => {
      rerender(
        <Suspense fallback={<p>loading</p>}>
          <page.Page />
        </Suspense>,
      );
    });
    expect(screen.getByText('board')).toBe(drawn);
  });
});
