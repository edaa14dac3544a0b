// Route "/finance": the books kept by hand. The page reads the books once, owns the filters and the
// dialogs every view shares (Voucher Details, the voucher form, the ledger form, the passkey), and
// hands the statement views what they need through the finance view context.

import { useCallback, useDeferredValue, useEffect, useMemo, useRef, useState } from 'react';
import { dataApi } from '../store';
import type { Booking, CompanyDetails, DayCloseState, FinancialYear, GstSettings, Ledger, LedgerGroup, PrintConfig, Transaction } from '../store';
import { resolveGstSettings } from '../books/gst';
import { GstReturnsView } from './gst/GstReturnsView';
import { confirmDialog, getOpenQuestion } from '../shared/confirm';
import { errorText } from '../shared/ports';
import { localDateISO, MONTHS_SHORT } from '../shared/format';
import { PasskeyPrompt } from '../shared/PasskeyPrompt';
import { SecurityPasskey } from '../shared/passkey';
import { Toast } from '../shared/toast';
import { Audit } from '../shell/audit';
import { useHasPermission } from '../shell/hooks';
import type { FinanceViewContext, StatementViewKind } from './financeView';
import { StatementView } from './statements/StatementView';
import { DayBook } from './daybook/DayBook';
import { VoucherForm } from './dialogs/VoucherForm';
import { BulkAdd } from './dialogs/BulkAdd';
import { VoucherDetails } from './dialogs/VoucherDetails';
import { GroupFormDialog, LedgerFormDialog } from './masters/MasterForms';
import { MasterSettings } from './masters/MasterSettings';
import { printVoucherSlip } from './slip/VoucherSlip';
import { DayCloseView, prepareDayClose } from './dayclose/DayCloseView';
import { closedChangeAudit, EMPTY_DAY_CLOSE, lockedDays } from './rules/dayClose';
import { formatDate } from '../shared/format';
import { inFinancialYear } from '../books/ledgers';
import { bulkDelete, bulkSetLedger, bulkSetMode, deleteQuestion } from './rules/bulk';
import type { PendingAudit } from '../books/records';
import {
  buildDayBookIndex,
  dayBookRows,
  dayBookTotals,
  nextDayBookSort,
  normaliseTransactions,
  prepareSearch,
  shownSelection,
  totalsLabel,
  yearOptions,
  type DayBookPeriod,
  type DayBookSort,
  type DayBookSortKey,
} from './rules/daybook';
import { needsReversal, pairedLegs, pairedLegsNote, reversalChange } from '../books/reversal';
import { addGroup, groupDeletionProblem, ledgerDeletionProblem, saveLedgerForm, type GroupForm, type LedgerForm } from './rules/masters';
import {
  entryLockMessage,
  bulkAddVouchers,
  emptyVoucherForm,
  formForNext,
  formFromTransaction,
  postVoucher,
  type BulkRow,
  type VoucherFormValues,
} from './rules/voucher';
import './finance.css';

type View = 'gateway' | 'daybook' | StatementViewKind | 'master' | 'dayclose' | 'gst';

interface Books {
  transactions: Transaction[];
  ledgers: Ledger[];
  groups: LedgerGroup[];
  financialYears: FinancialYear[];
  bookings: Booking[];
}

/** A change to postings dated on closed days, waiting for the passkey and a reason. */
interface ClosedAsk {
  days: string[];
  action: string;
  run(): unknown;
}

type PasskeyAsk =
  | { kind: 'edit'; tx: Transaction }
  | { kind: 'delete'; tx: Transaction }
  | { kind: 'ledger'; ledger: Ledger };

const GATEWAY: { label: string; line: string; view: View }[] = [
  { label: 'Journal Entry', line: 'View all daily transactions', view: 'daybook' },
  { label: 'Ledgers', line: 'Account-wise detailed reporting', view: 'ledger' },
  { label: 'Trial Balance', line: 'Financial health checkup', view: 'trial' },
  { label: 'Profit & Loss', line: 'Income vs Expense statement', view: 'pl' },
  { label: 'Balance Sheet', line: 'Vitals of the organization', view: 'balance_sheet' },
  { label: 'Master Settings', line: 'Manage Ledgers & Groups', view: 'master' },
  { label: 'Day Close', line: "The day's figures, trends and close", view: 'dayclose' },
];

const STATEMENT_VIEWS: readonly View[] = ['ledger', 'trial', 'pl', 'balance_sheet'];

/** Shown once GST has been configured: the month's return from the tax invoices issued. */
const GST_GATE = { label: 'GST Returns', line: 'GSTR-1 data for a month', view: 'gst' as View };

function audit(entry: PendingAudit) {
  Audit.log(entry.category, entry.action, entry.summary, { entityId: entry.entityId, amount: entry.amount, metadata: entry.metadata });
}

function saveFailed(err: unknown) {
  Toast.error(`Save failed: ${errorText(err)}`, 6000);
}

async function freshTransactions(): Promise<Transaction[]> {
  return normaliseTransactions((await dataApi.getTransactions()) ?? []);
}

function initialPeriod(now = new Date()): DayBookPeriod {
  return {
    custom: false,
    from: localDateISO(new Date(now.getFullYear(), now.getMonth(), now.getDate() - 30)),
    to: localDateISO(now),
    year: now.getFullYear(),
    month: null,
  };
}

export default function FinancePage() {
  const canEdit = useHasPermission('edit_finance');
  const [books, setBooks] = useState<Books | null>(null);
  const [fyId, setFyId] = useState<string | null>(null);
  const [period, setPeriod] = useState<DayBookPeriod>(initialPeriod);
  const [view, setView] = useState<View>('gateway');
  const [search, setSearch] = useState('');
  const [sort, setSort] = useState<DayBookSort | null>(null);
  const [selected, setSelected] = useState<Set<string>>(() => new Set());
  const [openLedgerId, setOpenLedgerId] = useState<string | null>(null);
  const [details, setDetails] = useState<Transaction | null>(null);
  const [voucher, setVoucher] = useState<VoucherFormValues | null>(null);
  const [voucherBusy, setVoucherBusy] = useState(false);
  const [bulkOpen, setBulkOpen] = useState(false);
  const [bulkPosting, setBulkPosting] = useState(false);
  const [ledgerForm, setLedgerForm] = useState<{ ledger: Ledger | null; name?: string } | null>(null);
  const [groupFormOpen, setGroupFormOpen] = useState(false);
  const [passkey, setPasskey] = useState<PasskeyAsk | null>(null);
  // Null while GST has never been configured: the page then looks as it always did.
  const [gst, setGst] = useState<{ settings: GstSettings; company: CompanyDetails | null; printConfig: PrintConfig | null } | null>(null);
  const [dayClose, setDayClose] = useState<DayCloseState>(EMPTY_DAY_CLOSE);
  const [closedAsk, setClosedAsk] = useState<ClosedAsk | null>(null);
  // Closed days the open voucher form was let into: saving it on the same day asks no second time.
  const voucherUnlocked = useRef<string[]>([]);
  useEffect(() => {
    if (!voucher) voucherUnlocked.current = [];
  }, [voucher]);

  const load = useCallback(async (first = false) => {
    const [transactions, ledgers, groups, financialYears, bookings] = await Promise.all([
      dataApi.getTransactions(),
      dataApi.getLedgers(),
      dataApi.getLedgerGroups(),
      dataApi.getFinancialYears(),
      dataApi.getBookings(),
    ]);
    const next: Books = {
      transactions: normaliseTransactions(transactions ?? []),
      ledgers: ledgers ?? [],
      groups: groups ?? [],
      financialYears: financialYears ?? [],
      bookings: bookings ?? [],
    };
    setBooks(next);
    if (first) setFyId(next.financialYears.find((y) => y.isCurrent)?.id ?? null);
    setDayClose((await dataApi.getDayClose()) ?? EMPTY_DAY_CLOSE);
    const settings = await dataApi.getGstSettings();
    if (settings) {
      const [company, printConfig] = await Promise.all([dataApi.getCompanyDetails(), dataApi.getPrintConfig()]);
      setGst({ settings: resolveGstSettings(settings), company: company ?? null, printConfig: printConfig ?? null });
    }
  }, []);

  useEffect(() => {
    load(true).catch((err) => {
      Toast.error(`Could not load finance data: ${errorText(err)}`, 6000);
      setBooks({ transactions: [], ledgers: [], groups: [], financialYears: [], bookings: [] });
    });
  }, [load]);

  // While the gateway waits for a choice, Day Close's own records are read (the one view that reads
  // the audit trail), so that opening it finds them.
  useEffect(() => {
    if (view !== 'gateway' || !books || typeof requestIdleCallback !== 'function') return;
    const handle = requestIdleCallback(() => prepareDayClose(), { timeout: 1000 });
    return () => cancelIdleCallback(handle);
  }, [view, books]);

  const all = books?.transactions ?? EMPTY_TX;
  const ledgers = books?.ledgers ?? EMPTY_LEDGERS;
  const groups = books?.groups ?? EMPTY_GROUPS;
  const financialYears = books?.financialYears ?? EMPTY_FY;
  const fy = (fyId && financialYears.find((y) => y.id === fyId)) || null;

  // Each year's postings are picked out once per change of the book: going back to a year hands the
  // statements (and the audit's memory of them) the very list they saw before.
  const yearLists = useMemo(() => new Map<FinancialYear, Transaction[]>(), [all]);
  const fyTransactions = useMemo(() => {
    if (!fy) return all;
    let list = yearLists.get(fy);
    if (!list) yearLists.set(fy, (list = all.filter((t) => inFinancialYear(t, fy))));
    return list;
  }, [all, fy, yearLists]);
  const index = useMemo(() => buildDayBookIndex(all, ledgers), [all, ledgers]);
  const years = useMemo(() => yearOptions(index), [index]);
  useEffect(() => {
    // The search text is lowered once, after the first rows are on screen, not before.
    const t = setTimeout(() => prepareSearch(index), 0);
    return () => clearTimeout(t);
  }, [index]);
  const deferredSearch = useDeferredValue(search);
  const rows = useMemo(
    () => dayBookRows(index, { fy, period, search: deferredSearch, sort }),
    [index, fy, period, deferredSearch, sort],
  );
  const totals = useMemo(() => dayBookTotals(rows), [rows]);
  // What is selected and still shown; anything a search hides or a deletion removed drops out.
  const shownSelected = useMemo(() => shownSelection(selected, rows), [selected, rows]);
  useEffect(() => {
    if (shownSelected !== selected) setSelected(new Set(shownSelected));
  }, [shownSelected, selected]);

  const setTransactions = (transactions: Transaction[]) => setBooks((b) => (b ? { ...b, transactions } : b));
  const clearSelection = () => setSelected(new Set());

  // With closed days locked, a change to postings dated on one runs only after the passkey and a
  // reason, which the audit trail keeps; otherwise it runs at once.
  const guardClosed = (postings: readonly Pick<Transaction, 'date'>[], action: string, run: () => unknown, unlocked: readonly string[] = []) => {
    const days = lockedDays(dayClose, postings).filter((d) => !unlocked.includes(d));
    if (!days.length) return void run();
    setClosedAsk({ days, action, run });
  };

  // ------------------------------------------------------------------ deletion and its reversal

  const runReversal = async (deleted: Transaction[]) => {
    if (!deleted.some(needsReversal)) return;
    try {
      const out = await dataApi.mutate(reversalChange(deleted));
      if (out.changed.includes('transactions')) setTransactions(out.state.transactions);
      out.audits.forEach(audit);
      for (const t of out.toasts) (t.kind === 'warn' ? Toast.warn : Toast.info)(t.message);
    } catch (err) {
      // The deletion itself is saved and stays.
      Toast.error(`Stock reversal failed: ${errorText(err)}`, 6000);
    }
  };

  const removeOne = async (tx: Transaction) => {
    try {
      const fresh = await freshTransactions();
      const gone = fresh.find((t) => t.id === tx.id);
      if (!gone) {
        Toast.error('Transaction no longer exists.');
        return;
      }
      const next = fresh.filter((t) => t.id !== tx.id);
      await dataApi.saveTransactions(next);
      setTransactions(next);
      setDetails((d) => (d?.id === tx.id ? null : d));
      setSelected((s) => {
        if (!s.has(tx.id)) return s;
        const n = new Set(s);
        n.delete(tx.id);
        return n;
      });
      Audit.transaction('delete', `Deleted ${gone.voucherType} voucher — ${gone.category || 'Unknown ledger'}`, {
        entityId: gone.id,
        amount: gone.amount,
        metadata: { ledgerId: gone.ledgerId, category: gone.category },
      });
      await runReversal([gone]);
    } catch (err) {
      saveFailed(err);
    }
  };

  // Deleting one leg of a stock consumption takes the other leg too; the question says so.
  const alsoDeleted = (chosen: Transaction[]) => pairedLegsNote(pairedLegs(chosen, all));

  const deleteVoucher = (tx: Transaction) => {
    if (!canEdit) return;
    if (lockedDays(dayClose, [tx]).length) {
      guardClosed([tx], `delete ${tx.voucherType} voucher ${tx.voucherNo ?? tx.id}`, async () => {
        const also = alsoDeleted([tx]);
        const message = `Are you sure? This accounting entry will be permanently removed.${also ? ` ${also}` : ''}`;
        if (await confirmDialog({ title: 'Delete Entry', message, confirmLabel: 'Delete', danger: true })) {
          await removeOne(tx);
        }
      });
      return;
    }
    if (SecurityPasskey.isEnabled()) {
      setPasskey({ kind: 'delete', tx });
      return;
    }
    const also = alsoDeleted([tx]);
    void confirmDialog({
      title: 'Delete Entry',
      message: `Are you sure you want to delete this accounting entry?${also ? ` ${also}` : ''} This cannot be undone.`,
      confirmLabel: 'Delete',
      danger: true,
    }).then((yes) => {
      if (yes) void removeOne(tx);
    });
  };

  const editVoucher = (tx: Transaction) => {
    if (!canEdit) return;
    const locked = entryLockMessage(tx);
    if (locked) {
      Toast.info(locked, 7000);
      return;
    }
    const closedDays = lockedDays(dayClose, [tx]);
    if (closedDays.length) {
      guardClosed([tx], `edit ${tx.voucherType} voucher ${tx.voucherNo ?? tx.id}`, () => {
        voucherUnlocked.current = closedDays;
        setVoucher(formFromTransaction(tx));
      });
      return;
    }
    voucherUnlocked.current = [];
    if (SecurityPasskey.isEnabled()) setPasskey({ kind: 'edit', tx });
    else setVoucher(formFromTransaction(tx));
  };

  // ------------------------------------------------------------------ bulk actions

  const applyBulk = async (build: (fresh: Transaction[]) => ReturnType<typeof bulkDelete> | null, isDelete: boolean) => {
    try {
      const fresh = await freshTransactions();
      const out = build(fresh);
      if (!out) {
        Toast.error('Pick a valid ledger');
        return;
      }
      await dataApi.saveTransactions(out.transactions);
      setTransactions(out.transactions);
      clearSelection();
      if (isDelete) await runReversal(out.affected);
      out.audits.forEach(audit);
      Toast.success(out.toast);
    } catch (err) {
      saveFailed(err);
    }
  };

  const chosen = () => all.filter((t) => shownSelected.has(t.id));

  const onBulkDelete = async () => {
    const ids = new Set(shownSelected);
    const also = alsoDeleted(chosen());
    if (!(await confirmDialog({ title: 'Delete Selected', message: deleteQuestion(ids.size, also), confirmLabel: 'Delete', danger: true }))) return;
    guardClosed(chosen(), `bulk delete of ${ids.size} voucher(s)`, () => applyBulk((fresh) => bulkDelete(fresh, ids), true));
  };

  // ------------------------------------------------------------------ vouchers

  const saveVoucher = async (addAnother: boolean) => {
    if (!voucher || voucherBusy) return;
    setVoucherBusy(true);
    try {
      const fresh = await freshTransactions();
      const out = postVoucher(voucher, fresh, ledgers, groups);
      if (out.kind === 'warn') return void Toast.warn(out.message);
      if (out.kind === 'error') return void Toast.error(out.message, 6000);
      if (out.kind === 'create-ledger') return void setLedgerForm({ ledger: null, name: out.name });
      const form = voucher;
      const commit = async () => {
        try {
          await dataApi.saveTransactions(out.transactions);
        } catch (err) {
          return void saveFailed(err);
        }
        setTransactions(out.transactions);
        audit(out.audit);
        const when = new Date(out.record.date);
        setPeriod((p) => ({ ...p, year: when.getFullYear(), month: p.month !== null && p.month !== when.getMonth() ? null : p.month }));
        setSearch('');
        Toast.success(out.toast);
        setDetails((d) => (d?.id === out.record.id ? out.record : d));
        setVoucher(addAnother && !form.editingId ? formForNext(form) : null);
      };
      guardClosed([out.record], form.editingId ? `edit voucher ${out.record.voucherNo ?? out.record.id}` : `post ${out.record.voucherType} voucher dated on a closed day`, commit, voucherUnlocked.current);
    } catch (err) {
      saveFailed(err);
    } finally {
      setVoucherBusy(false);
    }
  };

  const postBulk = async (bulkRows: BulkRow[]): Promise<boolean> => {
    setBulkPosting(true);
    try {
      const fresh = await freshTransactions();
      const out = bulkAddVouchers(bulkRows, fresh, ledgers, groups);
      if (out.kind === 'warn') {
        Toast.warn(out.message);
        return false;
      }
      const commit = async () => {
        try {
          await dataApi.saveTransactions(out.transactions);
        } catch (err) {
          saveFailed(err);
          return false;
        }
        setTransactions(out.transactions);
        out.audits.forEach(audit);
        Toast.success(out.toast);
        setBulkOpen(false);
        return true;
      };
      const known = new Set(fresh.map((t) => t.id));
      const added = out.transactions.filter((t) => !known.has(t.id));
      if (lockedDays(dayClose, added).length) {
        // The dialog stays open until the change is let through.
        guardClosed(added, `bulk add of ${added.length} voucher(s) dated on a closed day`, commit);
        return false;
      }
      return await commit();
    } catch (err) {
      saveFailed(err);
      return false;
    } finally {
      setBulkPosting(false);
    }
  };

  // ------------------------------------------------------------------ masters

  const saveLedger = async (values: LedgerForm) => {
    if (!ledgerForm) return;
    const out = saveLedgerForm(ledgers, values, ledgerForm.ledger);
    if (out.kind === 'warn') return void Toast.warn(out.message);
    try {
      await dataApi.saveLedgers(out.ledgers);
      setBooks((b) => (b ? { ...b, ledgers: out.ledgers } : b));
      setLedgerForm(null);
      // A ledger made from the voucher form becomes that voucher's ledger.
      if (!ledgerForm.ledger) {
        const nature = groups.find((g) => g.id === out.ledger.groupId)?.nature ?? 'Expense';
        setVoucher((v) => (v ? { ...v, ledgerId: out.ledger.id, category: out.ledger.name, type: nature } : v));
      }
    } catch (err) {
      saveFailed(err);
    }
  };

  const removeLedger = async (ledger: Ledger) => {
    if (!(await confirmDialog({ title: 'Delete Ledger', message: 'Are you sure you want to delete this ledger?', confirmLabel: 'Delete', danger: true }))) return;
    try {
      const next = ledgers.filter((l) => l.id !== ledger.id);
      await dataApi.saveLedgers(next);
      setBooks((b) => (b ? { ...b, ledgers: next } : b));
      setOpenLedgerId((id) => (id === ledger.id ? null : id));
    } catch (err) {
      saveFailed(err);
    }
  };

  const deleteLedger = (ledger: Ledger) => {
    if (!canEdit) return;
    const problem = ledgerDeletionProblem(ledger, all);
    if (problem) return void Toast.error(problem);
    if (SecurityPasskey.isEnabled()) setPasskey({ kind: 'ledger', ledger });
    else void removeLedger(ledger);
  };

  const createGroup = async (values: GroupForm) => {
    const next = addGroup(groups, values);
    if (!next) return;
    try {
      await dataApi.saveLedgerGroups(next);
      setBooks((b) => (b ? { ...b, groups: next } : b));
      setGroupFormOpen(false);
    } catch (err) {
      saveFailed(err);
    }
  };

  const deleteGroup = async (group: LedgerGroup) => {
    const problem = groupDeletionProblem(group, ledgers);
    if (problem) return void Toast.error(problem);
    if (!(await confirmDialog({ title: 'Delete Group', message: 'Are you sure? This group will be permanently removed.', confirmLabel: 'Delete', danger: true }))) return;
    try {
      const next = groups.filter((g) => g.id !== group.id);
      await dataApi.saveLedgerGroups(next);
      setBooks((b) => (b ? { ...b, groups: next } : b));
    } catch (err) {
      saveFailed(err);
    }
  };

  // ------------------------------------------------------------------ passkey

  const passkeyVerified = async () => {
    const ask = passkey;
    setPasskey(null);
    if (!ask) return;
    if (ask.kind === 'edit') {
      const current = (await freshTransactions()).find((t) => t.id === ask.tx.id);
      if (!current) return void Toast.error('Transaction no longer exists.');
      setVoucher(formFromTransaction(current));
    } else if (ask.kind === 'delete') {
      const also = alsoDeleted([ask.tx]);
      if (
        await confirmDialog({
          title: 'Delete Entry',
          message: `Are you sure? This accounting entry will be permanently removed.${also ? ` ${also}` : ''}`,
          confirmLabel: 'Delete',
          danger: true,
        })
      ) {
        await removeOne(ask.tx);
      }
    } else {
      await removeLedger(ask.ledger);
    }
  };

  // ------------------------------------------------------------------ Escape

  // Escape closes the first open item in this order; with nothing open it leaves for the gateway.
  const escapeRef = useRef<() => boolean>(() => false);
  escapeRef.current = () => {
    const order: [boolean, () => void][] = [
      [passkey !== null, () => setPasskey(null)],
      [closedAsk !== null, () => setClosedAsk(null)],
      [ledgerForm !== null, () => setLedgerForm(null)],
      [groupFormOpen, () => setGroupFormOpen(false)],
      [details !== null, () => setDetails(null)],
      [voucher !== null, () => !voucherBusy && setVoucher(null)],
      // Bulk Add cannot be closed while it posts: its rows would be lost with the outcome unseen.
      [bulkOpen, () => !bulkPosting && setBulkOpen(false)],
      [openLedgerId !== null, () => setOpenLedgerId(null)],
      [view !== 'gateway', () => setView('gateway')],
    ];
    const first = order.find(([open]) => open);
    first?.[1]();
    return first !== undefined;
  };
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      // Dialogs close themselves (and stop the key) when focus is inside them; the yes/no question
      // answers Escape itself.
      if (e.key !== 'Escape' || e.defaultPrevented || getOpenQuestion()) return;
      if (escapeRef.current()) e.preventDefault();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  // ------------------------------------------------------------------ context of the statement views

  const reload = useCallback(() => load(false), [load]);
  const ctx: FinanceViewContext = {
    allTransactions: all,
    transactions: fyTransactions,
    ledgers,
    groups,
    financialYears,
    bookings: books?.bookings ?? EMPTY_BOOKINGS,
    fy,
    search,
    setSearch,
    openLedgerId,
    setOpenLedgerId,
    canEdit,
    reload,
    openVoucherDetails: setDetails,
    editVoucher,
    deleteVoucher,
    openLedgerForm: (ledger?: Ledger) => canEdit && setLedgerForm({ ledger: ledger ?? null }),
    deleteLedger,
    setView,
  };

  if (!books) {
    return (
      <div className="rv-page rv-fin" aria-busy="true">
        <div role="status" aria-label="Loading finance data…" className="rv-fin-skeleton">
          <div />
          <div />
          <div />
        </div>
      </div>
    );
  }

  const showPeriod = !fy && !period.custom;
  const printSlip = async (tx: Transaction) => {
    let company = null;
    try {
      company = (await dataApi.getCompanyDetails()) ?? null;
    } catch {
      company = null;
    }
    await printVoucherSlip({ tx, ledgers, groups, company });
  };

  return (
    <div className="rv-page rv-fin">
      <header className="rv-page-head rv-fin-head">
        <div>
          <p className="rv-eyebrow">Accounts</p>
          <h1>Finance</h1>
        </div>
        <div className="rv-fin-controls">
          {financialYears.length ? (
            <label className="rv-inline-field">
              <span>FY</span>
              <select
                aria-label="FY"
                value={fyId ?? ''}
                onChange={(e) => {
                  setFyId(e.target.value || null);
                  if (e.target.value) setPeriod((p) => ({ ...p, custom: false }));
                  clearSelection();
                }}
              >
                <option value="">All Time</option>
                {financialYears.map((y) => (
                  <option key={y.id} value={y.id}>
                    {y.isCurrent ? `${y.label} ★` : y.label}
                  </option>
                ))}
              </select>
            </label>
          ) : null}
          {showPeriod ? (
            <>
              <select
                aria-label="Month"
                value={period.month === null ? 'all' : String(period.month)}
                onChange={(e) => {
                  const v = e.target.value;
                  setPeriod((p) => ({ ...p, month: v === 'all' ? null : Number(v) }));
                  clearSelection();
                }}
              >
                <option value="all">All Year</option>
                {MONTHS_SHORT.map((m, i) => (
                  <option key={m} value={i}>
                    {m}
                  </option>
                ))}
              </select>
              <select
                aria-label="Year"
                value={period.year}
                onChange={(e) => {
                  setPeriod((p) => ({ ...p, year: Number(e.target.value) }));
                  clearSelection();
                }}
              >
                {(years.includes(period.year) ? years : [...years, period.year].sort((a, b) => b - a)).map((y) => (
                  <option key={y} value={y}>
                    {y}
                  </option>
                ))}
              </select>
            </>
          ) : null}
          <button
            type="button"
            className={`rv-btn rv-btn-small${period.custom ? ' rv-btn-primary' : ''}`}
            aria-pressed={period.custom}
            onClick={() => {
              const on = !period.custom;
              if (on) setFyId(null);
              setPeriod((p) => ({ ...p, custom: on, month: on ? null : p.month }));
              clearSelection();
            }}
          >
            Custom Range
          </button>
          {period.custom ? (
            <>
              <label className="rv-inline-field">
                <span>From</span>
                <input type="date" value={period.from} onChange={(e) => e.target.value && setPeriod((p) => ({ ...p, from: e.target.value }))} />
              </label>
              <label className="rv-inline-field">
                <span>To</span>
                <input type="date" value={period.to} onChange={(e) => e.target.value && setPeriod((p) => ({ ...p, to: e.target.value }))} />
              </label>
            </>
          ) : null}
          {view !== 'gateway' ? (
            <button type="button" className="rv-btn rv-btn-small" onClick={() => setView('gateway')}>
              Esc: Gateway Of ERP
            </button>
          ) : null}
          {canEdit ? (
            <button type="button" className="rv-btn rv-btn-small rv-btn-primary" onClick={() => setVoucher(emptyVoucherForm())}>
              Alt+N: Quick Post
            </button>
          ) : null}
        </div>
      </header>

      {!canEdit ? <p className="rv-notice rv-notice-muted rv-fin-readonly">Read-only: you can view, filter, export and print the books.</p> : null}

      {view === 'gateway' ? (
        <nav className="rv-fin-gateway" aria-label="Finance views">
          {(gst ? [...GATEWAY, GST_GATE] : GATEWAY).map((g) => (
            <button key={g.view} type="button" className="rv-card rv-fin-gate" onClick={() => setView(g.view)}>
              <strong>{g.label}</strong>
              <span className="rv-muted">{g.line}</span>
            </button>
          ))}
        </nav>
      ) : null}

      {view === 'daybook' ? (
        <DayBook
          rows={rows}
          totals={totals}
          totalsLabel={totalsLabel({ fyId, financialYears, period })}
          canEdit={canEdit}
          search={search}
          onSearch={setSearch}
          sort={sort}
          onSort={(key: DayBookSortKey) => setSort((s) => nextDayBookSort(s, key))}
          selected={shownSelected}
          onSelect={setSelected}
          ledgers={ledgers}
          groups={groups}
          onOpen={setDetails}
          onEdit={editVoucher}
          onDelete={deleteVoucher}
          onPrintSlip={(tx) => void printSlip(tx)}
          onNewEntry={() => setVoucher(emptyVoucherForm())}
          onBulkAdd={() => setBulkOpen(true)}
          onBulkDelete={() => void onBulkDelete()}
          onBulkMode={(mode) => {
            const ids = new Set(shownSelected);
            guardClosed(chosen(), `bulk payment mode → ${mode}`, () => applyBulk((fresh) => bulkSetMode(fresh, ids, mode), false));
          }}
          onBulkLedger={(ledgerId) => {
            const ids = new Set(shownSelected);
            guardClosed(chosen(), 'bulk ledger re-assignment', () => applyBulk((fresh) => bulkSetLedger(fresh, ids, ledgerId, ledgers, groups), false));
          }}
        />
      ) : null}

      {STATEMENT_VIEWS.includes(view) ? <StatementView view={view as StatementViewKind} ctx={ctx} /> : null}

      {view === 'dayclose' ? (
        <DayCloseView
          timeline={index}
          bookings={books.bookings}
          ledgers={ledgers}
          groups={groups}
          financialYears={financialYears}
          canEdit={canEdit}
          dayClose={dayClose}
          onDayCloseSaved={setDayClose}
        />
      ) : null}

      {view === 'gst' && gst ? (
        <GstReturnsView allTransactions={all} settings={gst.settings} company={gst.company} printConfig={gst.printConfig} />
      ) : null}

      {view === 'master' ? (
        <MasterSettings groups={groups} ledgers={ledgers} canEdit={canEdit} onCreateGroup={() => setGroupFormOpen(true)} onDeleteGroup={(g) => void deleteGroup(g)} />
      ) : null}

      {bulkOpen && canEdit ? <BulkAdd ledgers={ledgers} groups={groups} onClose={() => setBulkOpen(false)} onPost={postBulk} /> : null}
      {voucher && canEdit ? (
        <VoucherForm
          values={voucher}
          onChange={setVoucher}
          ledgers={ledgers}
          groups={groups}
          busy={voucherBusy}
          onDiscard={() => setVoucher(null)}
          onSave={(another) => void saveVoucher(another)}
          onAddLedger={() => setLedgerForm({ ledger: null })}
        />
      ) : null}
      {details ? (
        <VoucherDetails
          tx={details}
          canEdit={canEdit}
          onClose={() => setDetails(null)}
          onEdit={() => {
            // The form takes the dialog's place rather than opening beneath it.
            if (!entryLockMessage(details)) setDetails(null);
            editVoucher(details);
          }}
          onDelete={() => deleteVoucher(details)}
        />
      ) : null}
      {groupFormOpen && canEdit ? <GroupFormDialog onCancel={() => setGroupFormOpen(false)} onSave={createGroup} /> : null}
      {ledgerForm && canEdit ? (
        <LedgerFormDialog
          key={ledgerForm.ledger?.id ?? `new:${ledgerForm.name ?? ''}`}
          ledger={ledgerForm.ledger}
          initialName={ledgerForm.name}
          groups={groups}
          onCancel={() => setLedgerForm(null)}
          onSave={saveLedger}
        />
      ) : null}
      {passkey ? (
        <PasskeyPrompt
          heading={passkey.kind === 'delete' ? 'Security Clearance' : 'Authorization Required'}
          caption={passkey.kind === 'delete' ? 'Deletion action' : 'Enter passkey'}
          confirmLabel="Authenticate"
          wrongKeyMessage="Incorrect security passkey"
          onCancel={() => setPasskey(null)}
          onVerified={passkeyVerified}
        />
      ) : null}
      {closedAsk ? (
        <PasskeyPrompt
          heading="Closed Day"
          caption={`${closedAsk.days.map(formatDate).join(', ')} ${closedAsk.days.length === 1 ? 'is' : 'are'} closed: changing its postings needs the passkey and a reason`}
          confirmLabel="Authenticate"
          wrongKeyMessage="Incorrect security passkey"
          reasonLabel="Reason for the change"
          onCancel={() => setClosedAsk(null)}
          onVerified={async (reason) => {
            const ask = closedAsk;
            setClosedAsk(null);
            const a = closedChangeAudit(ask.days, ask.action, reason);
            Audit.system('update', a.summary, { metadata: a.metadata });
            await ask.run();
          }}
        />
      ) : null}
    </div>
  );
}

const EMPTY_TX: Transaction[] = [];
const EMPTY_LEDGERS: Ledger[] = [];
const EMPTY_GROUPS: LedgerGroup[] = [];
const EMPTY_FY: FinancialYear[] = [];
const EMPTY_BOOKINGS: Booking[] = [];
