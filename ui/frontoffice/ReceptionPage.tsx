// Route "/": the Reception page. The shell lazy-loads this module.
import { ReceptionView } from './reception/ReceptionView';

export default function ReceptionPage() {
  return <ReceptionView />;
}
