// Marks in the page's performance timeline for the order benchmark: from the click on "place" to
// the receipt on screen, beside the store's own save of the same change. Cheap enough to keep on.

export const ORDER_CLICK = 'rv-order-click';
export const ORDER_SAVE = 'rv-order-save';
export const ORDER_RECEIPT = 'rv-order-receipt';

const perf = () => (typeof performance !== 'undefined' && typeof performance.mark === 'function' ? performance : null);

export function markOrderClick(): void {
  const p = perf();
  if (!p) return;
  p.clearMarks(ORDER_CLICK);
  p.clearMeasures(ORDER_SAVE);
  p.clearMeasures(ORDER_RECEIPT);
  p.mark(ORDER_CLICK);
}

/** Times one store write; the figure lands in the timeline as ORDER_SAVE. */
export async function timedSave<T>(save: () => Promise<T>): Promise<T> {
  const p = perf();
  const t0 = p ? p.now() : 0;
  const v = await save();
  if (p) p.measure(ORDER_SAVE, { start: t0, end: p.now() });
  return v;
}

/** Called once the receipt has been painted. */
export function markReceiptShown(): void {
  const p = perf();
  if (!p || p.getEntriesByName(ORDER_CLICK, 'mark').length === 0) return;
  if (p.getEntriesByName(ORDER_RECEIPT, 'measure').length) return;
  p.measure(ORDER_RECEIPT, ORDER_CLICK);
}
