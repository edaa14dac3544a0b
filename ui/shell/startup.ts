// The start sequence: storage check, load, recovery notice, session, company profile.
import { dataApi, errorText } from '../shared/ports';
import { Toast } from '../shared/toast';
import type { CompanyDetails } from '../shared/types';
import { Auth } from './auth';

export type StartOutcome =
  | { kind: 'storage' }
  | { kind: 'ready'; company: CompanyDetails | null }
  | { kind: 'failed'; message: string };

export async function runStartSequence(): Promise<StartOutcome> {
  try {
    const config = await dataApi().getConfig();
    if (!config?.is_configured) return { kind: 'storage' };
    await dataApi().initialize();
    const recovery = await dataApi().getRecoveryInfo();
    if (recovery && recovery.message) Toast.error(`⚠️ Database Auto-Recovered — ${recovery.message}`, 0);
    await Auth.initialize();
    const company = (await dataApi().getCompanyDetails()) ?? null;
    return { kind: 'ready', company };
  } catch (err) {
    const message = errorText(err, 'Unknown error');
    console.error('DB init failed:', err);
    Toast.error('Database error — see banner below for details', 0);
    return { kind: 'failed', message };
  }
}
