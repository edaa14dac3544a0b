// Route "/billing": check-out. The shell lazy-loads this module.
import { BillingView } from './billing/BillingView';

export default function BillingPage() {
  return <BillingView />;
}
