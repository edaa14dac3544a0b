// Stands in for the Finance page until it is built; the route loads it lazily.
import { ComingSoon } from './ComingSoon';

export default function FinancePagePlaceholder() {
  return <ComingSoon title="Finance" />;
}
