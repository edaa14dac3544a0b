// The statement views of the Finance page: account heads and ledger statements, trial balance,
// profit and loss, balance sheet.
import type { FinanceViewContext, StatementViewKind } from '../financeView';

export function StatementView({ view }: { view: StatementViewKind; ctx: FinanceViewContext }) {
  return <p className="rv-muted">{view}</p>;
}
