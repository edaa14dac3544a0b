// What the Finance page hands to each of its views. The page owns the data, the filters and the
// dialogs that several views open (Voucher Details, the voucher form, the ledger form), so a
// statement never reads the store on its own and every view shows the same filtered books.

import type { Booking, FinancialYear, Ledger, LedgerGroup, Transaction } from '../store';

export type StatementViewKind = 'ledger' | 'trial' | 'pl' | 'balance_sheet';

export interface FinanceViewContext {
  /** Every transaction, normalised (older shapes completed). */
  allTransactions: Transaction[];
  /** The transactions of the chosen financial year (all of them under "All Time"). */
  transactions: Transaction[];
  ledgers: Ledger[];
  groups: LedgerGroup[];
  financialYears: FinancialYear[];
  bookings: Booking[];
  /** The chosen financial year, or null for "All Time". */
  fy: FinancialYear | null;
  /** Search text shared by the Day Book and the Account heads list. */
  search: string;
  setSearch(text: string): void;
  /** The ledger whose statement is open in the "ledger" view; Escape closes it. */
  openLedgerId: string | null;
  setOpenLedgerId(id: string | null): void;
  /** True when the signed-in user holds edit_finance. */
  canEdit: boolean;
  /** Re-reads the page's data after a change was saved. */
  reload(): Promise<void>;
  /** Voucher Details for one transaction. */
  openVoucherDetails(tx: Transaction): void;
  /** The voucher form for one transaction (asks for the passkey first). */
  editVoucher(tx: Transaction): void;
  /** Single deletion under the passkey, with its deletion reversal. */
  deleteVoucher(tx: Transaction): void;
  /** The ledger form: empty for a new ledger, or for the given one. */
  openLedgerForm(ledger?: Ledger): void;
  /** Deletes a ledger under the ledger deletion rules (and the passkey). */
  deleteLedger(ledger: Ledger): void;
  /** Switches the page to another statement view (a trial-balance row opens its ledger). */
  setView?(view: StatementViewKind): void;
}
