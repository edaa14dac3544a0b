// Stock records of the hotel's stores: items, their movement log and the storage locations.

export interface InventoryItem {
  id: string;
  name: string;
  category?: string;
  unit?: string;
  currentStock: number;
  minThreshold?: number;
  lastPrice?: number;
  assetType?: string;
  ledgerId?: string;
  itemType?: 'consumable' | 'non_consumable' | string;
  godownStock?: Record<string, number>;
  inUseCount?: number;
}

export interface StockLog {
  id: string;
  date: string;
  itemId: string;
  type: 'received' | 'taken' | string;
  quantity: number;
  price?: number;
  description?: string;
  logType?: string;
  godownId?: string;
  toGodownId?: string;
  issuedTo?: string;
}

export interface Godown {
  id: string;
  name: string;
  description?: string;
}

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
