// A number field that can be emptied and retyped: it keeps the text as typed and hands on a number
// only when the text is one. With `commitOnBlur` the number is handed on when the field is left,
// so a setting stored per change is written once, not per keystroke.
import { useState, type InputHTMLAttributes } from 'react';

type Props = Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onChange' | 'type'> & {
  value: number | null | undefined;
  onValue(value: number): void;
  commitOnBlur?: boolean;
};

/** The number a typed text stands for, or null while it is empty or not a number yet. */
export function parseNumberText(text: string): number | null {
  const t = text.trim();
  if (t === '') return null;
  const n = Number(t);
  return Number.isFinite(n) ? n : null;
}

const textOf = (v: number | null | undefined) => (v == null || Number.isNaN(v) ? '' : String(v));

export function NumberInput({ value, onValue, commitOnBlur = false, onBlur, ...rest }: Props) {
  const [text, setText] = useState(() => textOf(value));
  const [seen, setSeen] = useState(value);

  // A value changed from outside (a reload, another form) replaces the text; our own does not.
  // Taken in the render that sees the change: an effect would run after it and could overwrite a
  // keystroke typed in between.
  if (!Object.is(seen, value)) {
    setSeen(value);
    setText((t) => (parseNumberText(t) === (value ?? null) ? t : textOf(value)));
  }

  return (
    <input
      {...rest}
      type="number"
      value={text}
      onChange={(e) => {
        setText(e.target.value);
        const n = parseNumberText(e.target.value);
        if (!commitOnBlur && n !== null) onValue(n);
      }}
      onBlur={(e) => {
        const n = parseNumberText(text);
        if (commitOnBlur) {
          if (n === null) setText(textOf(value));
          else if (n !== value) onValue(n);
        }
        onBlur?.(e);
      }}
    />
  );
}
