// @vitest-environment jsdom
import '@testing-library/jest-dom/vitest';
import { useState } from 'react';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { DateField, TimeField } from './DateTimeFields';
import { Modal } from './Modal';

afterEach(cleanup);

/** A field in a dialog, as the forms use it; `seen` records every value handed on. */
function Harness({ kind, initial, seen, onClose }: { kind: 'date' | 'time'; initial: string; seen: string[]; onClose?: () => void }) {
  const [value, setValue] = useState(initial);
  const take = (v: string) => {
    seen.push(v);
    setValue(v);
  };
  return (
    <Modal title="Stay" onClose={onClose ?? (() => undefined)}>
      {kind === 'date' ? <DateField label="Arrival Date" value={value} onChange={take} /> : <TimeField label="Arrival Time" value={value} onChange={take} />}
      <output data-testid="stored">{value}</output>
    </Modal>
  );
}

const field = (name: string) => screen.getByLabelText(name) as HTMLInputElement;
const stored = () => screen.getByTestId('stored').textContent;

describe('the date field', () => {
  test('shows the shared form, takes typed text in any accepted form, and steps by keys', () => {
    const seen: string[] = [];
    render(<Harness kind="date" initial="2026-12-16" seen={seen} />);
    expect(field('Arrival Date').value).toBe('16 Dec 2026');
    fireEvent.change(field('Arrival Date'), { target: { value: '1/1/2027' } });
    expect(stored()).toBe('2027-01-01');
    fireEvent.blur(field('Arrival Date'));
    expect(field('Arrival Date').value).toBe('01 Jan 2027');
    fireEvent.keyDown(field('Arrival Date'), { key: 'ArrowDown' });
    expect(field('Arrival Date').value).toBe('31 Dec 2026');
    fireEvent.keyDown(field('Arrival Date'), { key: 'PageUp' });
    expect(stored()).toBe('2027-01-31');
  });

  test('a last day: a later typed day is refused with the reason, the keys and the calendar stop at it', () => {
    const seen: string[] = [];
    function Capped() {
      const [value, setValue] = useState('2026-12-16');
      return <DateField label="Business day" value={value} max="2026-12-17" onChange={(v) => (seen.push(v), setValue(v))} />;
    }
    render(<Capped />);
    fireEvent.change(field('Business day'), { target: { value: '18 Dec 2026' } });
    expect(field('Business day')).toHaveAccessibleDescription('Choose a day up to 17 Dec 2026');
    expect(seen).toEqual([]);
    fireEvent.change(field('Business day'), { target: { value: '16 Dec 2026' } });
    fireEvent.keyDown(field('Business day'), { key: 'PageUp' });
    expect(seen).toEqual(['2026-12-17']);
    fireEvent.click(screen.getByRole('button', { name: 'Choose date' }));
    expect(screen.getByRole('button', { name: '18 Dec 2026' })).toBeDisabled();
    expect(screen.getByRole('button', { name: '17 Dec 2026' })).toBeEnabled();
  });

  test('a text that is no date keeps the last date and says what to type', () => {
    const seen: string[] = [];
    render(<Harness kind="date" initial="2026-12-16" seen={seen} />);
    fireEvent.change(field('Arrival Date'), { target: { value: '31 Jun 2026' } });
    fireEvent.blur(field('Arrival Date'));
    expect(stored()).toBe('2026-12-16');
    expect(field('Arrival Date').value).toBe('31 Jun 2026');
    expect(field('Arrival Date')).toHaveAttribute('aria-invalid', 'true');
    expect(field('Arrival Date')).toHaveAccessibleDescription('Type a date like 05 Jun 2025');
    expect(seen).toEqual([]);
  });

  test('the calendar opens on the chosen day, moves by keys and picks a day; Escape closes it, not the dialog', () => {
    const onClose = vi.fn();
    render(<Harness kind="date" initial="2026-12-16" seen={[]} onClose={onClose} />);
    fireEvent.click(screen.getByRole('button', { name: 'Choose date' }));
    const calendar = screen.getByRole('dialog', { name: 'Arrival Date: calendar' });
    expect(document.activeElement).toHaveAccessibleName('16 Dec 2026');
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowDown' });
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowRight' });
    expect(document.activeElement).toHaveAccessibleName('24 Dec 2026');
    fireEvent.keyDown(document.activeElement!, { key: 'PageDown' });
    expect(calendar).toHaveTextContent('January 2027');
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect(screen.queryByRole('dialog', { name: 'Arrival Date: calendar' })).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    expect(document.activeElement).toBe(field('Arrival Date'));
    expect(stored()).toBe('2026-12-16');

    fireEvent.keyDown(field('Arrival Date'), { key: 'ArrowDown', altKey: true });
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowLeft' });
    fireEvent.click(document.activeElement!);
    expect(stored()).toBe('2026-12-15');
    expect(field('Arrival Date').value).toBe('15 Dec 2026');
    expect(screen.queryByRole('dialog', { name: 'Arrival Date: calendar' })).toBeNull();
  });
});

describe('the time field', () => {
  test('24-hour text; twelve-hour typing is read; the arrows step the part under the caret', () => {
    const seen: string[] = [];
    render(<Harness kind="time" initial="12:00" seen={seen} />);
    expect(field('Arrival Time').value).toBe('12:00');
    fireEvent.change(field('Arrival Time'), { target: { value: '2:30 pm' } });
    fireEvent.blur(field('Arrival Time'));
    expect(field('Arrival Time').value).toBe('14:30');
    field('Arrival Time').setSelectionRange(1, 1);
    fireEvent.keyDown(field('Arrival Time'), { key: 'ArrowUp' });
    expect(stored()).toBe('15:30');
    field('Arrival Time').setSelectionRange(4, 4);
    fireEvent.keyDown(field('Arrival Time'), { key: 'ArrowDown' });
    expect(stored()).toBe('15:29');
  });

  test('a part typed so far is not handed on until it is a time; a bad one says so', () => {
    const seen: string[] = [];
    render(<Harness kind="time" initial="12:00" seen={seen} />);
    fireEvent.change(field('Arrival Time'), { target: { value: '1' } });
    expect(seen).toEqual([]);
    fireEvent.change(field('Arrival Time'), { target: { value: '25:00' } });
    fireEvent.blur(field('Arrival Time'));
    expect(field('Arrival Time')).toHaveAttribute('aria-invalid', 'true');
    expect(stored()).toBe('12:00');
  });
});
