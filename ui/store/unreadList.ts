// A list member the host holds and the page has not read, as a change that only files new records at
// its front sees it. Such a change needs no more of the list than the last number of a series (the
// next invoice of a financial year): the host counts the series over its copy, the change numbers
// its records from that and puts them in front, and the store logs them as one insertion at the
// front, which the host's copy then follows. The list is never read whole for it.

/** A numbering series: the records whose `group` fields hold the same strings, numbered by `field`. */
export interface SeriesShape {
  readonly group: readonly string[];
  readonly field: string;
}

/** How a series' group values are kept as one map key. */
export const seriesKey = (values: readonly unknown[]): string => JSON.stringify(values);

/** The greatest numbers per group among `records`, added to `into` (a new map). */
export function withSeriesOf(into: ReadonlyMap<string, number>, shape: SeriesShape, records: readonly unknown[]): Map<string, number> {
  const out = new Map(into);
  for (const r of records) {
    if (r === null || typeof r !== 'object') continue;
    const rec = r as Record<string, unknown>;
    const n = rec[shape.field];
    const values = shape.group.map((g) => rec[g]);
    if (typeof n !== 'number' || !Number.isFinite(n) || values.some((v) => typeof v !== 'string')) continue;
    const k = seriesKey(values);
    if (!(n <= (out.get(k) ?? -Infinity))) out.set(k, n);
  }
  return out;
}

export class UnreadList<T = unknown> {
  constructor(
    readonly key: string,
    readonly shape: SeriesShape,
    /** The greatest number of each series in the list as it stood before the change. */
    private readonly greatest: ReadonlyMap<string, number>,
    /** Records the change put in front, first first. */
    readonly added: readonly T[] = [],
  ) {}

  /** The greatest number of the series `values` name, records added included; 0 for an empty series. */
  last(values: readonly string[]): number {
    return this.seriesAfter().get(seriesKey(values)) ?? 0;
  }

  /** The list with `records` in front of it. */
  prepend(records: readonly T[]): UnreadList<T> {
    return new UnreadList(this.key, this.shape, this.greatest, [...records, ...this.added]);
  }

  /** The series after the change, for the list the store keeps in its place. */
  seriesAfter(): Map<string, number> {
    return withSeriesOf(this.greatest, this.shape, this.added);
  }
}
