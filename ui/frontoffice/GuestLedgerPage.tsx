// Route "/guests": the Guest register. The shell lazy-loads this module.
import { GuestRegister } from './guests/GuestRegister';

export default function GuestLedgerPage() {
  return <GuestRegister />;
}
