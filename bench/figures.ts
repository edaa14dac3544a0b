// How the benches print their figures: milliseconds, percentiles, and one markdown table of
// rows (doc, what, figure, beside) at the end of a run.

export const ms = (t: number) => `${t.toFixed(0)} ms`;

/** The value at fraction `p` of the sorted list (0.5 the median, 0.95 the 95th percentile). */
export const pct = (xs: number[], p: number) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];

export const median = (xs: number[]) => pct(xs, 0.5);

/** Rows of four columns as a markdown table under an optional first line; the last column is left unpadded. */
export function printTable(rows: string[][], head = ['doc', 'what', 'figure', 'beside'], title?: string): void {
  const widths = [0, 1, 2].map((i) => Math.max(head[i].length, ...rows.map((r) => r[i].length)));
  const line = (r: string[]) => `| ${r.slice(0, 3).map((c, i) => c.padEnd(widths[i])).join(' | ')} | ${r[3]} |`;
  console.log(`\n${[...(title ? [title] : []), line(head), ...rows.map(line)].join('\n')}\n`);
}
