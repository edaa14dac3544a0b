// The routes with their permission gates; every page module is loaded when first opened.
import { lazy, useState, type ComponentType } from 'react';
import { Navigate, Route, Routes } from 'react-router-dom';
import { AccessDenied } from './AccessDenied';
import { useHasPermission } from './hooks';

interface PageModule {
  Page: ComponentType;
  /** Loads the module ahead of its first opening. */
  prepare(): Promise<unknown>;
}

/**
 * A page loaded when first opened. A page whose module is already here draws at once: a lazy
 * component suspends on its first render even then, and React holds back what a suspended page
 * reveals for its fallback's minimum time (300 ms) — between "Sign In" and the board.
 */
export function pageModule(load: () => Promise<{ default: ComponentType }>): PageModule {
  let loaded: ComponentType | null = null;
  const prepare = () =>
    load().then((m) => {
      loaded = m.default;
      return m;
    });
  const Lazy = lazy(prepare);
  function Page() {
    // Chosen once per mount: switching between the two later would mount the page afresh.
    const [Direct] = useState(() => loaded);
    return Direct ? <Direct /> : <Lazy />;
  }
  return { Page, prepare };
}

const reception = pageModule(() => import('../frontoffice/ReceptionPage'));
const ReceptionPage = reception.Page;
const BillingPage = pageModule(() => import('../frontoffice/BillingPage')).Page;
const GuestLedgerPage = pageModule(() => import('../frontoffice/GuestLedgerPage')).Page;
const FinancePage = pageModule(() => import('../accounts/FinancePage')).Page;
const InventoryPage = pageModule(() => import('../inventory/InventoryPage')).Page;
const RestaurantPage = pageModule(() => import('../restaurant/RestaurantPage')).Page;
const ActivityLogPage = pageModule(() => import('./ActivityLogPage')).Page;
const AdminPage = pageModule(() => import('../admin/AdminPage')).Page;
const AboutPage = pageModule(() => import('./AboutPage')).Page;

function Gate({ perm, page: Page }: { perm: string; page: ComponentType }) {
  const allowed = useHasPermission(perm);
  return allowed ? <Page /> : <AccessDenied />;
}

export const ROUTE_TABLE: { path: string; perm: string | null; page: ComponentType }[] = [
  { path: '/', perm: 'view_reception', page: ReceptionPage },
  { path: '/guests', perm: 'view_reception', page: GuestLedgerPage },
  { path: '/billing', perm: 'view_billing', page: BillingPage },
  { path: '/restaurant', perm: 'view_restaurant', page: RestaurantPage },
  { path: '/inventory', perm: 'view_inventory', page: InventoryPage },
  { path: '/finance', perm: 'view_finance', page: FinancePage },
  { path: '/activity', perm: 'view_activity', page: ActivityLogPage },
  { path: '/admin', perm: 'view_admin', page: AdminPage },
  { path: '/about', perm: null, page: AboutPage },
];

/**
 * The first page, in the order of the route table, that someone with these permissions may open:
 * where a fresh sign-in lands, so nobody starts on the page the previous user left open.
 */
export function landingPath(can: (permission: string) => boolean): string {
  return ROUTE_TABLE.find((r) => !r.perm || can(r.perm))?.path ?? '/about';
}

// The faces the pages draw with, each with text in the ranges they cover (the rupee sign lies in a
// subset of its own): a face is fetched and decoded when first drawn, in the middle of a layout.
const FACES = ['400', '500', '600'].map((w) => `${w} 14px Jost`).concat(['500', '600', '700'].map((w) => `${w} 20px "Cormorant Garamond"`));

/**
 * Readies what the first page after sign-in draws with, while the sign-in screen waits for the user:
 * the Reception page's module and the interface's type faces. Without it they are fetched, compiled
 * and decoded between the click on "Sign In" and the board.
 */
export function prepareFirstPage(): void {
  void reception.prepare().catch(() => undefined);
  const fonts = typeof document !== 'undefined' ? document.fonts : undefined;
  if (fonts) for (const face of FACES) void fonts.load(face, 'Room 101 ₹1,234.50 — · →').catch(() => undefined);
}

export function AppRoutes() {
  return (
    <Routes>
      {ROUTE_TABLE.map(({ path, perm, page: Page }) => (
        <Route key={path} path={path} element={perm ? <Gate perm={perm} page={Page} /> : <Page />} />
      ))}
      {/* The window opens on /index.html, and a stale address may name no page: both go home. */}
      <Route path="*" element={<Navigate to="/" replace />} />
    </Routes>
  );
}
