// The shell: runs the start sequence and decides what fills the window.
import { useCallback, useEffect, useRef, useState } from 'react';
import { BrowserRouter } from 'react-router-dom';
import { ConfirmHost } from '../shared/ConfirmHost';
import { Toasts } from '../shared/Toasts';
import type { CompanyDetails } from '../shared/types';
import { startDailyBackupCheck } from './backupTimer';
import { CompanyForm } from './CompanyForm';
import { useCurrentUser } from './hooks';
import { Layout } from './Layout';
import { QuitProgress } from './QuitProgress';
import { RecoveryNotice } from './RecoveryNotice';
import { AppRoutes, landingPath, prepareFirstPage } from './routes';
import { userHasPermission } from './rules/permissions';
import { ShellContext } from './ShellContext';
import { SignInScreen } from './SignInScreen';
import { startSequence } from './startup';
import { StorageFolderScreen } from './StorageFolderScreen';
import { applyTheme, readTheme, storeTheme, type Theme } from './theme';

function Shell() {
  const [ready, setReady] = useState(false);
  const [company, setCompany] = useState<CompanyDetails | null>(null);
  const [storageOpen, setStorageOpen] = useState(false);
  const [companyFormOpen, setCompanyFormOpen] = useState(false);
  const [dbError, setDbError] = useState<string | null>(null);
  const [theme, setTheme] = useState<Theme>(() => readTheme());
  const user = useCurrentUser();
  // Set while the sign-in screen is up; a remembered session at start keeps the address it had.
  const signingIn = useRef(false);

  useEffect(() => applyTheme(theme), [theme]);
  // The window's first frame (the start screen), on the page's timeline for the start's measurements.
  useEffect(() => {
    requestAnimationFrame(() => performance.mark('rv:first-frame'));
  }, []);

  const start = useCallback(async () => {
    setDbError(null);
    const outcome = await startSequence();
    if (outcome.kind === 'storage') {
      setStorageOpen(true);
      // Not ready yet: the screen's completion runs the sequence again.
      setReady(true);
      return;
    }
    if (outcome.kind === 'failed') {
      setDbError(outcome.message);
    } else {
      setCompany(outcome.company);
      setCompanyFormOpen(!outcome.company);
    }
    setReady(true);
    startDailyBackupCheck();
  }, []);

  useEffect(() => {
    void start();
  }, [start]);

  const toggleTheme = () => {
    const next: Theme = theme === 'dark' ? 'light' : 'dark';
    setTheme(next);
    applyTheme(next);
    storeTheme(next);
  };

  const ctx = { company, dbError, retryStart: () => void start() };

  const signInShown = ready && !user && !storageOpen && !companyFormOpen;
  useEffect(() => {
    if (!signInShown) return;
    // Once the screen is drawn and the page is idle: the user types meanwhile.
    const idle = typeof requestIdleCallback === 'function' ? requestIdleCallback(prepareFirstPage, { timeout: 1000 }) : null;
    return () => {
      if (idle != null) cancelIdleCallback(idle);
    };
  }, [signInShown]);

  if (!ready) {
    return (
      <div className="rv-splash" aria-label="Starting Roomvale" role="progressbar">
        <span>Opening the hotel&rsquo;s records…</span>
        <span className="rv-splash-bar" aria-hidden="true" />
      </div>
    );
  }

  const overlays = (
    <>
      {storageOpen ? (
        <StorageFolderScreen
          onDone={() => {
            setStorageOpen(false);
            void start();
          }}
        />
      ) : null}
      {companyFormOpen ? (
        <CompanyForm
          onSaved={(details) => {
            setCompany(details);
            setCompanyFormOpen(false);
          }}
        />
      ) : null}
    </>
  );

  const showSignIn = !user && !storageOpen && !companyFormOpen;
  if (showSignIn) signingIn.current = true;
  else if (user && signingIn.current) {
    signingIn.current = false;
    // Set before the router below is created, so it starts on the landing page itself.
    const to = landingPath((p) => userHasPermission(user, p));
    if (window.location.pathname !== to) window.history.replaceState(null, '', to);
  }

  return (
    <ShellContext.Provider value={ctx}>
      {showSignIn ? (
        <SignInScreen
          companyName={company?.name}
          notice={dbError ? <RecoveryNotice message={dbError} onRetry={() => void start()} /> : null}
        />
      ) : (
        <BrowserRouter>
          <Layout theme={theme} onToggleTheme={toggleTheme}>
            {/* Pages read the document, which the first-start screens are still preparing. */}
            {user ? <AppRoutes /> : null}
          </Layout>
          {overlays}
        </BrowserRouter>
      )}
    </ShellContext.Provider>
  );
}

/** The root; notifications and the question live above the shell. */
export function App() {
  return (
    <>
      <Shell />
      <Toasts />
      <ConfirmHost />
      <QuitProgress />
    </>
  );
}
