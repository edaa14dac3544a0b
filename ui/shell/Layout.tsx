// The application layout: side navigation, header, banners and the page.
import { Suspense, useEffect, useState, type ReactNode } from 'react';
import { Link, useLocation, useNavigate } from 'react-router-dom';
import { MoonIcon, SunIcon } from '../shared/icons';
import { Toast } from '../shared/toast';
import { Auth } from './auth';
import { useCurrentUser, usePermissions } from './hooks';
import { roleLabel } from './rules/permissions';
import { useShell } from './ShellContext';
import { supplier } from './supplier';
import type { Theme } from './theme';

interface NavItem {
  label: string;
  to: string;
  perm: string;
  active(path: string, search: string): boolean;
}

const isCheckin = (search: string) => search.includes('checkin=true');

const FRONT_DESK: NavItem[] = [
  { label: 'Home', to: '/', perm: 'view_reception', active: (p, s) => p === '/' && !isCheckin(s) },
  { label: 'Check-in', to: '/?checkin=true', perm: 'view_reception', active: (p, s) => p === '/' && isCheckin(s) },
  { label: 'Check-out', to: '/billing?checkout=true', perm: 'view_billing', active: (p) => p === '/billing' },
];
const DINING: NavItem[] = [{ label: 'Restaurant', to: '/restaurant', perm: 'view_restaurant', active: (p) => p === '/restaurant' }];
const BACK_OFFICE: NavItem[] = [
  { label: 'Inventory', to: '/inventory', perm: 'view_inventory', active: (p) => p === '/inventory' },
  { label: 'Finance', to: '/finance', perm: 'view_finance', active: (p) => p === '/finance' },
  { label: 'Activity Log', to: '/activity', perm: 'view_activity', active: (p) => p === '/activity' },
];
const SYSTEM: NavItem[] = [{ label: 'Admin', to: '/admin', perm: 'view_admin', active: (p) => p === '/admin' }];
const INFO: NavItem[] = [{ label: 'About', to: '/about', perm: '', active: (p) => p === '/about' }];

function NavSection({ title, items, can }: { title: string; items: NavItem[]; can(p: string): boolean }) {
  const { pathname, search } = useLocation();
  const visible = items.filter((i) => !i.perm || can(i.perm));
  if (!visible.length) return null;
  return (
    <div className="rv-nav-section">
      <p className="rv-nav-title">{title}</p>
      {visible.map((i) => {
        const active = i.active(pathname, search);
        return (
          <Link key={i.label} to={i.to} className={`rv-nav-link${active ? ' active' : ''}`} aria-current={active ? 'page' : undefined}>
            {i.label}
          </Link>
        );
      })}
    </div>
  );
}

function SideNav() {
  const user = useCurrentUser();
  const can = usePermissions();
  // With nobody signed in every entry is hidden by its permission; the section headings follow
  // their own rules.
  const frontDesk = !user || can('view_reception') || can('view_billing');
  const backOffice = can('view_inventory') || can('view_finance') || can('view_activity');
  return (
    <nav className="rv-sidenav" aria-label="Main">
      <div className="rv-brand">
        <span className="rv-brand-name">Roomvale</span>
        <span className="rv-brand-sub">Property Management</span>
      </div>
      <div className="rv-nav-scroll">
        {frontDesk ? (
          <div className="rv-nav-section">
            <p className="rv-nav-title">Front Desk</p>
            <NavSectionLinks items={FRONT_DESK} can={can} />
          </div>
        ) : null}
        {can('view_restaurant') ? <NavSection title="Dining" items={DINING} can={can} /> : null}
        {backOffice ? <NavSection title="Back Office" items={BACK_OFFICE} can={can} /> : null}
        {can('view_admin') ? <NavSection title="System" items={SYSTEM} can={can} /> : null}
        <NavSection title="Info" items={INFO} can={can} />
      </div>
      <Link to="/about" className="rv-nav-footer">
        {supplier.name} · Helpline {supplier.helpline}
      </Link>
      {user ? (
        <div className="rv-usercard">
          <span className="rv-avatar" aria-hidden="true">
            {(user.displayName || user.username || '?').charAt(0).toUpperCase()}
          </span>
          <span className="rv-usercard-text">
            <span className="rv-usercard-name">{user.displayName || user.username}</span>
            <span className="rv-usercard-role">{roleLabel(user.role)}</span>
          </span>
          <button
            type="button"
            className="rv-btn rv-btn-small"
            aria-label="Sign out of Roomvale"
            onClick={() => {
              Auth.logout();
              Toast.success('Signed out');
            }}
          >
            Sign Out
          </button>
        </div>
      ) : null}
    </nav>
  );
}

function NavSectionLinks({ items, can }: { items: NavItem[]; can(p: string): boolean }) {
  const { pathname, search } = useLocation();
  return (
    <>
      {items
        .filter((i) => can(i.perm))
        .map((i) => {
          const active = i.active(pathname, search);
          return (
            <Link key={i.label} to={i.to} className={`rv-nav-link${active ? ' active' : ''}`} aria-current={active ? 'page' : undefined}>
              {i.label}
            </Link>
          );
        })}
    </>
  );
}

function Header({ theme, onToggleTheme }: { theme: Theme; onToggleTheme(): void }) {
  const { company } = useShell();
  const label = theme === 'dark' ? 'Switch to light mode' : 'Switch to dark mode';
  return (
    <header className="rv-header">
      <span className="rv-header-name">{company?.name || 'Viraz Urir'}</span>
      <span className="rv-header-divider" aria-hidden="true" />
      <span className="rv-header-sub">Hotel Management</span>
      <span className="rv-spacer" />
      <button type="button" className="rv-icon-btn" title={label} aria-label={label} onClick={onToggleTheme}>
        {theme === 'dark' ? <SunIcon /> : <MoonIcon />}
      </button>
    </header>
  );
}

export function DatabaseErrorBanner({ message, onRetry, restoreAction }: { message: string; onRetry(): void; restoreAction: ReactNode }) {
  return (
    <div className="rv-banner rv-banner-danger" role="alert">
      <div className="rv-banner-text">
        <strong>Database Error</strong>
        <p>{message}</p>
      </div>
      <div className="rv-banner-actions">
        <button type="button" className="rv-btn" onClick={onRetry}>
          Retry
        </button>
        {restoreAction}
      </div>
    </div>
  );
}

// "Later" holds for the life of the interface: signing out and in again does not bring it back.
let reminderDismissed = false;

export function PasswordReminder() {
  const user = useCurrentUser();
  const can = usePermissions();
  const navigate = useNavigate();
  const [due, setDue] = useState(false);
  const [dismissed, setDismissedState] = useState(reminderDismissed);
  const setDismissed = (v: boolean) => {
    reminderDismissed = v;
    setDismissedState(v);
  };
  useEffect(() => {
    let live = true;
    if (!user) {
      setDue(false);
      return;
    }
    void Auth.isUsingDefaultPassword().then((v) => live && setDue(v));
    return () => {
      live = false;
    };
  }, [user]);
  if (!due || dismissed) return null;
  return (
    <div className="rv-banner rv-banner-warn" role="status">
      <div className="rv-banner-text">
        <strong>Change your default password</strong>
        <p>
          This account still uses the factory password that every installation starts with. Anyone who knows it can
          open this till and view guest data. Set a private password now.
        </p>
      </div>
      <div className="rv-banner-actions">
        {can('view_admin') ? (
          <button type="button" className="rv-btn rv-btn-primary" onClick={() => navigate('/admin')}>
            Go to Admin
          </button>
        ) : null}
        <button type="button" className="rv-btn" aria-label="Dismiss password reminder" onClick={() => setDismissed(true)}>
          Later
        </button>
      </div>
    </div>
  );
}

export function PageLoading() {
  return <div className="rv-page-loading" aria-label="Loading page content" role="progressbar" />;
}

export function Layout({ theme, onToggleTheme, children }: { theme: Theme; onToggleTheme(): void; children: ReactNode }) {
  const { dbError, retryStart } = useShell();
  const navigate = useNavigate();
  return (
    <div className="rv-app">
      <SideNav />
      <div className="rv-main">
        <Header theme={theme} onToggleTheme={onToggleTheme} />
        <PasswordReminder />
        {dbError ? (
          <DatabaseErrorBanner
            message={dbError}
            onRetry={retryStart}
            restoreAction={
              <button type="button" className="rv-btn rv-btn-primary" onClick={() => navigate('/admin', { state: { tab: 'backup' } })}>
                Open Admin → Backups
              </button>
            }
          />
        ) : null}
        <main className="rv-content">
          <Suspense fallback={<PageLoading />}>{children}</Suspense>
        </main>
      </div>
    </div>
  );
}
