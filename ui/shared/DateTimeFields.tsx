// Date and time fields in the program's own forms (05 Jun 2025, 14:30) rather than the web
// engine's, which follow the machine's locale (16/12/2026, 12:00 pm). Both take typed text; the
// arrow keys step the value; the date field also opens a small calendar that works by keyboard.

import { useEffect, useId, useRef, useState, type KeyboardEvent } from 'react';
import { MONTHS_LONG, localDateISO } from './format';
import { parseDateText, parseTimeText, shiftDate, shiftTime, showDate } from './dateInput';
import { CalendarIcon, ChevronLeftIcon, ChevronRightIcon } from './icons';

interface FieldProps {
  label: string;
  value: string;
  onChange(value: string): void;
  required?: boolean;
  disabled?: boolean;
  className?: string;
}

interface DateFieldProps extends FieldProps {
  /** The last day that may be chosen ("YYYY-MM-DD"); later days are refused as typed and not offered. */
  max?: string;
}

/**
 * The text a field shows: the typed text while it is being typed, the stored value in the shown
 * form otherwise. A value changed from outside replaces the text; a text that reads as the value
 * is kept as typed.
 */
function useFieldText(value: string, parse: (t: string) => string | null, show: (v: string) => string) {
  const [text, setText] = useState(() => show(value));
  useEffect(() => {
    setText((t) => (parse(t) === value ? t : show(value)));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [value]);
  return [text, setText] as const;
}

function FieldShell(p: { id: string; label: string; hintId: string; hint: string | null; className?: string; children: React.ReactNode }) {
  return (
    <div className={`rv-field ${p.className ?? ''}`}>
      <label htmlFor={p.id}>{p.label}</label>
      {p.children}
      {p.hint ? (
        <small id={p.hintId} className="rv-field-error">
          {p.hint}
        </small>
      ) : null}
    </div>
  );
}

export function DateField(p: DateFieldProps) {
  const id = useId();
  const hintId = `${id}-hint`;
  const [text, setText] = useFieldText(p.value, parseDateText, showDate);
  const [open, setOpen] = useState(false);
  const input = useRef<HTMLInputElement>(null);
  const box = useRef<HTMLDivElement>(null);
  const typed = parseDateText(text);
  const late = typed !== null && p.max !== undefined && typed > p.max;
  const bad = text.trim() !== '' && (typed === null || late);
  const allowed = (iso: string) => p.max === undefined || iso <= p.max;

  // The calendar closes when a click or the focus goes anywhere else.
  useEffect(() => {
    if (!open) return;
    const away = (e: Event) => {
      if (e.target instanceof Node && !box.current?.contains(e.target)) setOpen(false);
    };
    document.addEventListener('mousedown', away);
    document.addEventListener('focusin', away);
    return () => {
      document.removeEventListener('mousedown', away);
      document.removeEventListener('focusin', away);
    };
  }, [open]);

  const take = (iso: string) => {
    if (!allowed(iso)) iso = p.max!;
    setText(showDate(iso));
    if (iso !== p.value) p.onChange(iso);
  };

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    const from = typed ?? (p.value || localDateISO());
    const step: Record<string, [number, number]> = { ArrowUp: [1, 0], ArrowDown: [-1, 0], PageUp: [0, 1], PageDown: [0, -1] };
    if (e.key === 'ArrowDown' && e.altKey) {
      e.preventDefault();
      setOpen(true);
    } else if (step[e.key]) {
      e.preventDefault();
      take(shiftDate(from, ...step[e.key]));
    }
  };

  return (
    <FieldShell
      id={id}
      label={p.label}
      hintId={hintId}
      hint={late ? `Choose a day up to ${showDate(p.max!)}` : bad ? 'Type a date like 05 Jun 2025' : null}
      className={p.className}
    >
      <div className="rv-datefield" ref={box}>
        <input
          ref={input}
          id={id}
          type="text"
          autoComplete="off"
          spellCheck={false}
          placeholder="dd Mon yyyy"
          required={p.required}
          disabled={p.disabled}
          value={text}
          aria-invalid={bad || undefined}
          aria-describedby={bad ? hintId : undefined}
          onKeyDown={onKeyDown}
          onChange={(e) => {
            setText(e.target.value);
            const iso = parseDateText(e.target.value);
            if (iso && iso !== p.value && allowed(iso)) p.onChange(iso);
          }}
          onBlur={() => {
            const iso = parseDateText(text);
            if (iso && allowed(iso)) setText(showDate(iso));
            else if (!text.trim()) setText(showDate(p.value));
          }}
        />
        <button
          type="button"
          className="rv-icon-btn rv-datefield-open"
          aria-label="Choose date"
          aria-haspopup="dialog"
          aria-expanded={open}
          title="Choose date"
          disabled={p.disabled}
          onClick={() => setOpen((o) => !o)}
        >
          <CalendarIcon />
        </button>
        {open ? (
          <Calendar
            value={typed && allowed(typed) ? typed : p.value}
            label={p.label}
            max={p.max}
            onPick={(iso) => {
              take(iso);
              setOpen(false);
              input.current?.focus();
            }}
            onClose={() => {
              setOpen(false);
              input.current?.focus();
            }}
          />
        ) : null}
      </div>
    </FieldShell>
  );
}

const WEEKDAYS = [
  ['Su', 'Sunday'], ['Mo', 'Monday'], ['Tu', 'Tuesday'], ['We', 'Wednesday'], ['Th', 'Thursday'], ['Fr', 'Friday'], ['Sa', 'Saturday'],
] as const;

/** The days of the month of `iso` in whole weeks, Sunday first; days of other months are null. */
function monthWeeks(iso: string): (string | null)[][] {
  const [y, m] = iso.split('-').map(Number);
  const first = new Date(y, m - 1, 1);
  const days = new Date(y, m, 0).getDate();
  const cells: (string | null)[] = Array.from({ length: first.getDay() }, () => null);
  for (let d = 1; d <= days; d++) cells.push(localDateISO(new Date(y, m - 1, d)));
  while (cells.length % 7) cells.push(null);
  const weeks: (string | null)[][] = [];
  for (let i = 0; i < cells.length; i += 7) weeks.push(cells.slice(i, i + 7));
  return weeks;
}

function Calendar(p: { value: string; label: string; max?: string; onPick(iso: string): void; onClose(): void }) {
  const [focus, setFocus] = useState(() => p.value || localDateISO());
  const grid = useRef<HTMLTableElement>(null);
  const today = localDateISO();
  const [y, m] = focus.split('-').map(Number);

  useEffect(() => {
    // The chosen day takes focus when the calendar opens and whenever the keys move it.
    grid.current?.querySelector<HTMLButtonElement>(`[data-day="${focus}"]`)?.focus();
  }, [focus]);

  const onKeyDown = (e: KeyboardEvent) => {
    const weekday = new Date(y, m - 1, Number(focus.slice(8))).getDay();
    const moves: Record<string, () => string> = {
      ArrowLeft: () => shiftDate(focus, -1),
      ArrowRight: () => shiftDate(focus, 1),
      ArrowUp: () => shiftDate(focus, -7),
      ArrowDown: () => shiftDate(focus, 7),
      PageUp: () => shiftDate(focus, 0, e.shiftKey ? -12 : -1),
      PageDown: () => shiftDate(focus, 0, e.shiftKey ? 12 : 1),
      Home: () => shiftDate(focus, -weekday),
      End: () => shiftDate(focus, 6 - weekday),
    };
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      p.onClose();
    } else if (moves[e.key] && e.target instanceof HTMLElement && e.target.dataset.day) {
      e.preventDefault();
      // The keys stop at the last day that may be chosen: a day past it cannot hold the focus.
      const next = moves[e.key]();
      setFocus(p.max !== undefined && next > p.max ? p.max : next);
    }
  };

  return (
    <div
      className="rv-calendar"
      role="dialog"
      aria-label={`${p.label}: calendar`}
      onKeyDown={onKeyDown}
    >
      <div className="rv-calendar-head">
        <button type="button" className="rv-icon-btn" aria-label="Previous month" onClick={() => setFocus(shiftDate(focus, 0, -1))}>
          <ChevronLeftIcon />
        </button>
        <strong aria-live="polite">
          {MONTHS_LONG[m - 1]} {y}
        </strong>
        <button type="button" className="rv-icon-btn" aria-label="Next month" onClick={() => setFocus(shiftDate(focus, 0, 1))}>
          <ChevronRightIcon />
        </button>
      </div>
      <table ref={grid} role="grid" className="rv-calendar-grid" aria-label={`${MONTHS_LONG[m - 1]} ${y}`}>
        <thead>
          <tr>
            {WEEKDAYS.map(([short, long]) => (
              <th key={short} scope="col" abbr={long}>
                {short}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {monthWeeks(focus).map((week, i) => (
            <tr key={i}>
              {week.map((iso, j) =>
                iso ? (
                  <td key={iso} aria-selected={iso === p.value}>
                    <button
                      type="button"
                      data-day={iso}
                      tabIndex={iso === focus ? 0 : -1}
                      aria-label={showDate(iso)}
                      aria-current={iso === today ? 'date' : undefined}
                      className={`rv-calendar-day${iso === p.value ? ' is-on' : ''}`}
                      disabled={p.max !== undefined && iso > p.max}
                      onClick={() => p.onPick(iso)}
                    >
                      {Number(iso.slice(8))}
                    </button>
                  </td>
                ) : (
                  <td key={`x${j}`} />
                ),
              )}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

export function TimeField(p: FieldProps) {
  const id = useId();
  const hintId = `${id}-hint`;
  const [text, setText] = useFieldText(p.value, parseTimeText, (v) => parseTimeText(v) ?? '');
  const bad = text.trim() !== '' && parseTimeText(text) === null;

  const take = (hm: string) => {
    setText(hm);
    if (hm !== p.value) p.onChange(hm);
  };

  return (
    <FieldShell id={id} label={p.label} hintId={hintId} hint={bad ? 'Type a time like 14:30' : null} className={p.className}>
      <input
        id={id}
        type="text"
        inputMode="numeric"
        autoComplete="off"
        spellCheck={false}
        placeholder="HH:mm"
        required={p.required}
        disabled={p.disabled}
        value={text}
        aria-invalid={bad || undefined}
        aria-describedby={bad ? hintId : undefined}
        onKeyDown={(e) => {
          if (e.key !== 'ArrowUp' && e.key !== 'ArrowDown') return;
          e.preventDefault();
          // Before the colon the hour moves, after it the minute, as in a clock's own field.
          const input = e.currentTarget;
          const inHours = (input.selectionStart ?? 0) <= Math.max(0, text.indexOf(':'));
          const step = (inHours ? 60 : 1) * (e.key === 'ArrowUp' ? 1 : -1);
          const caret = input.selectionStart;
          take(shiftTime(parseTimeText(text) ?? p.value, step));
          requestAnimationFrame(() => input.setSelectionRange(caret, caret));
        }}
        onChange={(e) => {
          setText(e.target.value);
          const hm = parseTimeText(e.target.value);
          // "1" on its way to "14:30" is not yet a time worth handing on.
          if (hm && hm !== p.value && /[:.apm]|\d{3}/i.test(e.target.value)) p.onChange(hm);
        }}
        onBlur={() => {
          const hm = parseTimeText(text);
          if (hm) take(hm);
          else if (!text.trim()) setText(parseTimeText(p.value) ?? '');
        }}
      />
    </FieldShell>
  );
}
