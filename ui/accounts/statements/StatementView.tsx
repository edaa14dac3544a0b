// The statement views of the Finance page: account heads and ledger statements, trial balance,
// profit and loss, balance sheet. The balances behind all of them come from one pass over the
// filtered transactions and are recomputed only when the data or the filter changes.
import { useEffect, useMemo, useState } from 'react';
import type { FinanceViewContext, StatementViewKind } from '../financeView';
import { computeStatements } from '../rules/statements';
import { AccountHeads, LedgerStatement } from './LedgerView';
import { BalanceSheetView, ProfitLossView, TrialBalanceView } from './Reports';
import './statements.css';

/**
 * A page may also let a statement switch views (a trial balance row opens a ledger statement, the
 * balance sheet opens the full profit and loss). Without it the switch stays inside this view.
 */
type Navigable = FinanceViewContext & { setView?: (view: StatementViewKind) => void };

export function StatementView({ view, ctx }: { view: StatementViewKind; ctx: FinanceViewContext }) {
  const nav = ctx as Navigable;
  const [local, setLocal] = useState<StatementViewKind | null>(null);
  useEffect(() => setLocal(null), [view]);
  const shown = local ?? view;

  const statements = useMemo(() => computeStatements(ctx.ledgers, ctx.groups, ctx.transactions), [ctx.ledgers, ctx.groups, ctx.transactions]);

  const go = (next: StatementViewKind) => {
    if (next === shown) return;
    if (nav.setView) nav.setView(next);
    else setLocal(next);
  };
  const openLedger = (id: string) => {
    ctx.setOpenLedgerId(id);
    go('ledger');
  };

  switch (shown) {
    case 'ledger':
      return ctx.openLedgerId ? (
        <LedgerStatement key={ctx.openLedgerId} ctx={ctx} balances={statements.balances} ledgerId={ctx.openLedgerId} onClose={() => ctx.setOpenLedgerId(null)} />
      ) : (
        <AccountHeads ctx={ctx} balances={statements.balances} />
      );
    case 'trial':
      return <TrialBalanceView ctx={ctx} statements={statements} openLedger={openLedger} />;
    case 'pl':
      return <ProfitLossView pl={statements.pl} openLedger={openLedger} />;
    case 'balance_sheet':
      return <BalanceSheetView ctx={ctx} statements={statements} openLedger={openLedger} openPl={() => go('pl')} />;
    default:
      return null;
  }
}
