// Placeholder until the front-office page lands; the shell lazy-loads this module.
export default function BillingPage() {
  return <section className="page-placeholder">This page is being prepared.</section>;
}
