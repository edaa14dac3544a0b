import { createContext, useContext } from 'react';
import type { CompanyDetails } from '../shared/types';

export interface ShellContextValue {
  /** The company record read at start (or entered in the first-run form). */
  company: CompanyDetails | null;
  /** Database-error text of a failed start, or null. */
  dbError: string | null;
  /** Runs the start sequence again. */
  retryStart(): void;
}

export const ShellContext = createContext<ShellContextValue>({
  company: null,
  dbError: null,
  retryStart: () => undefined,
});

export const useShell = () => useContext(ShellContext);
