// The audit recorder: screens call it after a change has been saved. It never waits for the
// write and never lets a failed write reach the screen's own operation.
import { dataApi } from '../shared/ports';
import type { NewAuditEntry } from '../shared/types';
import { Auth } from './auth';

export interface AuditOptions {
  entityId?: string;
  amount?: number;
  metadata?: Record<string, unknown>;
}

function log(category: string, action: string, summary: string, opts: AuditOptions = {}): void {
  const u = Auth.getCurrentUser();
  const entry: NewAuditEntry = { category, action, summary };
  if (opts.entityId !== undefined) entry.entityId = opts.entityId;
  if (opts.amount !== undefined) entry.amount = opts.amount;
  if (opts.metadata !== undefined) entry.metadata = opts.metadata;
  if (u) entry.performedBy = { id: u.id, displayName: u.displayName, username: u.username, role: u.role };
  try {
    Promise.resolve(dataApi().appendAuditLog(entry)).catch((err) => console.error('[audit] failed to log:', err));
  } catch (err) {
    console.error('[audit] failed to log:', err);
  }
}

const by = (category: string) => (action: string, summary: string, opts?: AuditOptions) =>
  log(category, action, summary, opts);

export const Audit = {
  log,
  booking: by('booking'),
  transaction: by('transaction'),
  ledger: by('ledger'),
  inventory: by('inventory'),
  customer: by('customer'),
  system: by('system'),
};
