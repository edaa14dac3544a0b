// CSV text for exports: safe to open in a spreadsheet (formula-looking cells are neutralised),
// read as UTF-8 thanks to the byte-order mark, CRLF between lines.

export type Cell = string | number | boolean | null | undefined;
export type ExportRow = Record<string, Cell | unknown>;

const FORMULA_START = /^[=+\-@\t\r]/;

export function csvCell(value: unknown): string {
  let text = value === null || value === undefined ? '' : String(value);
  if (FORMULA_START.test(text)) text = `'${text}`;
  text = text.replace(/"/g, '""');
  if (/[",\n\r]/.test(text)) text = `"${text}"`;
  return text;
}

/** Columns are the first row's field names, in its order; other rows are read by those names. */
export function exportColumns(rows: readonly ExportRow[]): string[] {
  return rows.length ? Object.keys(rows[0]) : [];
}

export function buildCsv(rows: readonly ExportRow[]): string {
  const cols = exportColumns(rows);
  const lines = new Array<string>(rows.length + 1);
  lines[0] = cols.map(csvCell).join(',');
  for (let i = 0; i < rows.length; i++) {
    const row = rows[i];
    lines[i + 1] = cols.map((c) => csvCell(row[c])).join(',');
  }
  return '\uFEFF' + lines.join('\r\n');
}

/** The part of a path after the last "/" or "\". */
export function fileNameOf(path: string): string {
  const i = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return i >= 0 ? path.slice(i + 1) : path;
}
