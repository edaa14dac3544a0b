// @vitest-environment jsdom
import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { FitPreview, fitScale } from './FitPreview';

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('previews fit their panel', () => {
  test.each([
    ['an A4 page in a narrow panel', { width: 794, height: 1123 }, { width: 397, height: 0 }, 0.5],
    ['a page that fits is not enlarged', { width: 500, height: 400 }, { width: 900, height: 800 }, 1],
    ['a tall invoice is shrunk until its bottom shows', { width: 794, height: 1123 }, { width: 800, height: 561.5 }, 0.5],
    ['the tighter side decides', { width: 800, height: 600 }, { width: 400, height: 150 }, 0.25],
    ['an unmeasured page is left alone', { width: 0, height: 0 }, { width: 400, height: 300 }, 1],
  ])('%s', (_n, natural, box, scale) => {
    expect(fitScale(natural, box)).toBeCloseTo(scale);
  });

  test('the page is scaled to the panel width and the frame takes the scaled size', () => {
    vi.spyOn(HTMLElement.prototype, 'offsetWidth', 'get').mockReturnValue(800);
    vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockReturnValue(1000);
    vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(400);
    render(
      <FitPreview>
        <p>Net Payable</p>
      </FitPreview>,
    );
    const page = screen.getByText('Net Payable').parentElement!;
    expect(page.style.transform).toBe('scale(0.5)');
    expect(page.parentElement!.style.width).toBe('400px');
    expect(page.parentElement!.style.height).toBe('500px');
  });
});
