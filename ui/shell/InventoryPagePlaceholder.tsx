// Stands in for the Inventory page until it is built; the route loads it lazily.
import { ComingSoon } from './ComingSoon';

export default function InventoryPagePlaceholder() {
  return <ComingSoon title="Inventory" />;
}
