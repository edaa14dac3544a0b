import { BlockedIcon } from '../shared/icons';

export function AccessDenied() {
  return (
    <section className="rv-denied" role="alert">
      <div className="rv-denied-icon" aria-hidden="true">
        <BlockedIcon />
      </div>
      <h2>Access Denied</h2>
      <p>You don&apos;t have permission to view this page.</p>
      <p className="rv-muted">Contact your administrator to request access.</p>
    </section>
  );
}
