// The sign-in screen, shown whenever nobody is signed in. The lockout counters live in this
// module so that they last for the life of the interface, not of one mount of the screen.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { RevealButton } from '../shared/RevealButton';
import { Toast } from '../shared/toast';
import { errorText } from '../shared/ports';
import { Auth } from './auth';
import { afterFailure, afterSuccess, initialLockout, lockedMessage, type LockoutState } from './rules/lockout';

let lockout: LockoutState = initialLockout;

/** Test helper: the lockout as at program start. */
export function resetLockout(): void {
  lockout = initialLockout;
}

export interface SignInScreenProps {
  companyName?: string | null;
  /** Shown above the form: the database-error banner after a failed start. */
  notice?: ReactNode;
}

export function SignInScreen({ companyName, notice }: SignInScreenProps) {
  const [username, setUsername] = useState('');
  const [password, setPassword] = useState('');
  const [show, setShow] = useState(false);
  const [busy, setBusy] = useState(false);
  const passwordRef = useRef<HTMLInputElement>(null);
  useEffect(() => {
    performance.mark('rv:signin');
    requestAnimationFrame(() => performance.mark('rv:frame'));
  }, []);
  const canSubmit = !busy && username.trim() !== '' && password !== '';

  const submit = async () => {
    if (busy || username.trim() === '' || password === '') return;
    const locked = lockedMessage(lockout, Date.now());
    if (locked) {
      Toast.error(locked);
      return;
    }
    setBusy(true);
    performance.mark('rv:submit');
    try {
      await Auth.login(username, password);
      lockout = afterSuccess();
    } catch (err) {
      const next = afterFailure(lockout, Date.now(), errorText(err));
      lockout = next.state;
      Toast.error(next.message);
      setBusy(false);
    }
  };

  return (
    <div className="rv-signin">
      {notice}
      <div className="rv-signin-card">
        <h1 className="rv-signin-title">{companyName || 'Roomvale'}</h1>
        <p className="rv-signin-sub">Hotel Management</p>
        <p className="rv-signin-lead">Sign in to continue</p>
        <form
          onSubmit={(e) => {
            e.preventDefault();
            void submit();
          }}
        >
          <label className="rv-field">
            <span>Username</span>
            <input
              autoFocus
              autoComplete="username"
              placeholder="admin"
              value={username}
              onChange={(e) => setUsername(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === 'Enter') {
                  e.preventDefault();
                  passwordRef.current?.focus();
                }
              }}
            />
          </label>
          <label className="rv-field">
            <span>Password</span>
            <span className="rv-password">
              <input
                ref={passwordRef}
                type={show ? 'text' : 'password'}
                autoComplete="current-password"
                placeholder="••••••••"
                value={password}
                onChange={(e) => setPassword(e.target.value)}
              />
              <RevealButton shown={show} onToggle={() => setShow((s) => !s)} />
            </span>
          </label>
          <button type="submit" className="rv-btn rv-btn-primary rv-btn-block" disabled={!canSubmit}>
            {busy ? 'Signing in…' : 'Sign In'}
          </button>
        </form>
        <p className="rv-signin-foot">Roomvale {'\u00a0'}·{'\u00a0'} Secure Hotel Management</p>
      </div>
    </div>
  );
}
