// @vitest-environment jsdom
import '@testing-library/jest-dom/vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, test } from 'vitest';
import { ConfirmHost } from './ConfirmHost';
import { confirmDialog, getOpenQuestion } from './confirm';

afterEach(() => {
  getOpenQuestion()?.answer(false);
  cleanup();
});

async function ask() {
  render(<ConfirmHost />);
  let answer: boolean | undefined;
  await act(async () => {
    void confirmDialog({ title: 'Restore Backup', message: 'Replace all data?', confirmLabel: 'Restore', danger: true }).then(
      (yes) => (answer = yes),
    );
  });
  return () => answer;
}

describe('the yes/no question and the keyboard', () => {
  test.each([
    ['the message text', () => screen.getByText('Replace all data?')],
    ['the dialog itself', () => screen.getByRole('dialog')],
  ])('Enter on %s answers yes', async (_where, target) => {
    const answer = await ask();
    await act(async () => {
      fireEvent.keyDown(target(), { key: 'Enter' });
    });
    expect(answer()).toBe(true);
  });

  test.each(['Cancel', 'Restore'])('Enter on the focused "%s" button is left to that button', async (label) => {
    const answer = await ask();
    const button = screen.getByRole('button', { name: label });
    button.focus();
    let notPrevented = false;
    await act(async () => {
      notPrevented = fireEvent.keyDown(button, { key: 'Enter' });
    });
    // The browser turns an Enter that was not taken over into the button's click.
    expect(notPrevented).toBe(true);
    expect(answer()).toBeUndefined();
    await act(async () => {
      fireEvent.click(button);
    });
    expect(answer()).toBe(label === 'Restore');
  });
});
