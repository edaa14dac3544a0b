// Ticked rows and opened sections are kept as sets and replaced, never changed in place, so React
// sees each click as a new state.

/** A copy of `set` with `value` taken out when it was in, put in when it was not. */
export function toggled<T>(set: ReadonlySet<T>, value: T): Set<T> {
  const next = new Set(set);
  if (next.has(value)) next.delete(value);
  else next.add(value);
  return next;
}
