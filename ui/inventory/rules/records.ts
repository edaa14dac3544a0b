// Stock records of the hotel's stores: items, their movement log and the storage locations.

import type { InventoryItem, InventoryLog } from '../../store';

export type { Godown, InventoryItem, InventoryLog as StockLog } from '../../store';
type StockLog = InventoryLog;

export function inStoreQuantity(item: Pick<InventoryItem, 'godownStock'>): number {
  let sum = 0;
  for (const v of Object.values(item.godownStock ?? {})) sum += Number(v) || 0;
  return sum;
}

export function totalOwned(item: Pick<InventoryItem, 'godownStock' | 'inUseCount'>): number {
  return inStoreQuantity(item) + (Number(item.inUseCount) || 0);
}

/** A log without a kind is read from its direction: received = purchase, taken = consumption. */
export function logKind(log: Pick<StockLog, 'logType' | 'type'>): string {
  return log.logType || (log.type === 'received' ? 'purchase' : 'consume');
}
