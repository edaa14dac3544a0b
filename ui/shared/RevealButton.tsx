// The eye beside a password field that shows or hides what was typed. It stays out of the tab
// order so that Tab moves from the password straight on to the next field.
import { EyeIcon, EyeOffIcon } from './icons';

export function RevealButton({ shown, onToggle }: { shown: boolean; onToggle(): void }) {
  return (
    <button
      type="button"
      tabIndex={-1}
      className="rv-eye"
      aria-label={shown ? 'Hide password' : 'Show password'}
      onClick={onToggle}
    >
      {shown ? <EyeOffIcon /> : <EyeIcon />}
    </button>
  );
}
