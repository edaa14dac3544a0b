// The month's GSTR-1 from the register of tax invoices and credit notes: invoices to registered
// recipients (B2B), supplies to everyone else summed by place of supply and rate (B2C small, net of
// their credit notes), credit notes to registered recipients, the HSN/SAC summary, the documents
// issued, and the check that the return's tax equals what the output tax ledgers took that month.
// The same rows feed the screen, the offline tool's CSV files and the portal's JSON.

import { placeOfSupplyText } from '../../books/gstin';
import { OUTPUT_CGST, OUTPUT_IGST, OUTPUT_SGST, type Transaction } from '../../books/ledgers';
import { SAC_ACCOMMODATION, SAC_RESTAURANT, type GstDocument } from '../../books/gst';

export interface TaxAmounts {
  taxable: number;
  cgst: number;
  sgst: number;
  igst: number;
}

export interface RateItem extends TaxAmounts {
  rate: number;
}

export interface B2bInvoice {
  gstin: string;
  name: string;
  number: string;
  /** YYYY-MM-DD. */
  date: string;
  value: number;
  pos: string;
  items: RateItem[];
}

export interface B2csRow extends RateItem {
  pos: string;
  supplyType: 'INTRA' | 'INTER';
}

export interface CreditNoteRow {
  gstin: string;
  name: string;
  number: string;
  date: string;
  against: string;
  value: number;
  pos: string;
  items: RateItem[];
}

export interface HsnRow extends RateItem {
  sac: string;
  description: string;
  /** Taxable value plus tax. */
  value: number;
}

export interface DocRow {
  nature: 'Invoices for outward supply' | 'Credit Note';
  /** Table 13's number of the kind of document. */
  docNum: 1 | 5;
  from: string;
  to: string;
  total: number;
  cancelled: number;
  net: number;
}

export interface Gstr1 {
  /** YYYY-MM. */
  month: string;
  /** MMYYYY, the return period as the portal writes it. */
  fp: string;
  gstin: string;
  b2b: B2bInvoice[];
  b2cs: B2csRow[];
  cdnr: CreditNoteRow[];
  /** Credit notes to unregistered recipients: netted into B2C small, shown for what they took off. */
  b2cCreditNotes: { count: number } & TaxAmounts;
  hsnB2b: HsnRow[];
  hsnB2c: HsnRow[];
  docs: DocRow[];
  /** The return's tax: invoices less credit notes. */
  tax: TaxAmounts;
  /** Credits less debits on the output tax ledgers, of postings dated in the month. */
  ledgers: Omit<TaxAmounts, 'taxable'>;
  reconciled: boolean;
}

const SAC_NAMES: Record<string, string> = {
  [SAC_ACCOMMODATION]: 'Accommodation services',
  [SAC_RESTAURANT]: 'Restaurant services',
};

const zero = (): TaxAmounts => ({ taxable: 0, cgst: 0, sgst: 0, igst: 0 });

function add(into: TaxAmounts, from: TaxAmounts, sign = 1) {
  into.taxable += sign * from.taxable;
  into.cgst += sign * from.cgst;
  into.sgst += sign * from.sgst;
  into.igst += sign * from.igst;
}

function byRate(doc: GstDocument): RateItem[] {
  const m = new Map<number, RateItem>();
  for (const l of doc.lines) {
    const r = m.get(l.rate) ?? { rate: l.rate, ...zero() };
    add(r, l);
    m.set(l.rate, r);
  }
  return [...m.values()].sort((a, b) => a.rate - b.rate);
}

const inMonth = (month: string) => (d: GstDocument) => d.date.slice(0, 7) === month;

/** "2025-10" → "102025". */
export const returnPeriod = (month: string) => `${month.slice(5, 7)}${month.slice(0, 4)}`;

/**
 * Local YYYY-MM of a posting's instant: documents are dated by the local day they were issued. An
 * instant the program wrote (toISOString, in UTC) from the 2nd to the 27th of a month lies in that
 * month wherever the clock is, since no time zone is a day away; only the days near a month's ends
 * are worked out through the clock.
 */
function localMonth(iso: string): string {
  if (iso.length === 24 && iso.charCodeAt(23) === 90 /* Z */ && iso.charCodeAt(10) === 84 /* T */) {
    const day = (iso.charCodeAt(8) - 48) * 10 + (iso.charCodeAt(9) - 48);
    if (day >= 2 && day <= 27) return iso.slice(0, 7);
  }
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return '';
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}`;
}

export type LedgerTax = Omit<TaxAmounts, 'taxable'>;

/**
 * Output tax the ledgers took, month by month: credits less debits. One pass over the book, so that
 * moving between months costs only the month's documents.
 */
export function outputTaxByMonth(transactions: readonly Transaction[]): Map<string, LedgerTax> {
  const out = new Map<string, LedgerTax>();
  for (const t of transactions) {
    const key = t.ledgerId === OUTPUT_CGST ? 'cgst' : t.ledgerId === OUTPUT_SGST ? 'sgst' : t.ledgerId === OUTPUT_IGST ? 'igst' : null;
    if (!key) continue;
    const month = localMonth(t.date);
    let m = out.get(month);
    if (!m) out.set(month, (m = { cgst: 0, sgst: 0, igst: 0 }));
    m[key] += (t.isDebit ? -1 : 1) * (Number(t.amount) || 0);
  }
  return out;
}

export interface ReturnInput {
  /** The register, or any part of it that holds the month's documents. */
  register: readonly GstDocument[];
  month: string;
  gstin: string;
  /** The book's postings, or the output tax already summed by month. */
  transactions?: readonly Transaction[];
  ledgerTax?: ReadonlyMap<string, LedgerTax>;
}

export function buildGstr1(input: ReturnInput): Gstr1 {
  const docs = input.register.filter(inMonth(input.month));
  const issued = docs.filter((d) => d.status === 'issued');
  const b2b: B2bInvoice[] = [];
  const cdnr: CreditNoteRow[] = [];
  const b2cs = new Map<string, B2csRow>();
  const b2cNotes = { count: 0, ...zero() };
  const hsn = { b2b: new Map<string, HsnRow>(), b2c: new Map<string, HsnRow>() };
  const tax = zero();

  for (const d of issued) {
    const sign = d.kind === 'credit_note' ? -1 : 1;
    const registered = !!d.recipient.gstin;
    const items = byRate(d);
    if (d.kind === 'invoice' && registered) {
      b2b.push({ gstin: d.recipient.gstin!, name: d.recipient.name, number: d.number, date: d.date, value: d.total, pos: d.placeOfSupply, items });
    } else if (d.kind === 'credit_note' && registered) {
      cdnr.push({
        gstin: d.recipient.gstin!,
        name: d.recipient.name,
        number: d.number,
        date: d.date,
        against: d.against?.number ?? '',
        value: d.total,
        pos: d.placeOfSupply,
        items,
      });
    } else {
      // B2C small: every supply to an unregistered recipient, net of the credit notes against them.
      const supplyType = d.interState ? 'INTER' : 'INTRA';
      for (const it of items) {
        const key = `${d.placeOfSupply}|${it.rate}|${supplyType}`;
        const row = b2cs.get(key) ?? { pos: d.placeOfSupply, supplyType, rate: it.rate, ...zero() };
        add(row, it, sign);
        b2cs.set(key, row);
      }
      if (sign < 0) {
        b2cNotes.count += 1;
        add(b2cNotes, { taxable: d.taxable, cgst: d.cgst, sgst: d.sgst, igst: d.igst });
      }
    }
    add(tax, { taxable: d.taxable, cgst: d.cgst, sgst: d.sgst, igst: d.igst }, sign);
    const table = registered ? hsn.b2b : hsn.b2c;
    for (const l of d.lines) {
      const key = `${l.sac}|${l.rate}`;
      const row = table.get(key) ?? { sac: l.sac, description: SAC_NAMES[l.sac] ?? '', rate: l.rate, value: 0, ...zero() };
      add(row, l, sign);
      row.value += sign * (l.taxable + l.cgst + l.sgst + l.igst);
      table.set(key, row);
    }
  }

  const byMonth = input.ledgerTax ?? outputTaxByMonth(input.transactions ?? []);
  const ledgers = { cgst: 0, sgst: 0, igst: 0, ...byMonth.get(input.month) };
  // A bill and its credit note in the same month leave nothing to report in their row.
  const sortRows = <T extends RateItem>(rows: Iterable<T>, key: (r: T) => string) =>
    [...rows].filter((r) => r.taxable || r.cgst || r.sgst || r.igst).sort((a, b) => key(a).localeCompare(key(b)) || a.rate - b.rate);
  return {
    month: input.month,
    fp: returnPeriod(input.month),
    gstin: input.gstin,
    b2b: b2b.sort((a, b) => a.date.localeCompare(b.date) || a.number.localeCompare(b.number)),
    b2cs: sortRows(b2cs.values(), (r) => `${r.pos}${r.supplyType}`),
    cdnr: cdnr.sort((a, b) => a.date.localeCompare(b.date) || a.number.localeCompare(b.number)),
    b2cCreditNotes: b2cNotes,
    hsnB2b: sortRows(hsn.b2b.values(), (r) => r.sac),
    hsnB2c: sortRows(hsn.b2c.values(), (r) => r.sac),
    docs: documentRows(docs),
    tax,
    ledgers,
    reconciled: ledgers.cgst === tax.cgst && ledgers.sgst === tax.sgst && ledgers.igst === tax.igst,
  };
}

/** Table 13: each series' first and last number of the month, how many, and how many cancelled. */
function documentRows(docs: readonly GstDocument[]): DocRow[] {
  const series = new Map<string, GstDocument[]>();
  for (const d of docs) {
    const key = `${d.kind}|${d.number.slice(0, d.number.lastIndexOf('/'))}`;
    const list = series.get(key);
    if (list) list.push(d);
    else series.set(key, [d]);
  }
  const rows: DocRow[] = [];
  for (const list of series.values()) {
    list.sort((a, b) => a.seq - b.seq);
    const cancelled = list.filter((d) => d.status === 'cancelled').length;
    const note = list[0].kind === 'credit_note';
    rows.push({
      nature: note ? 'Credit Note' : 'Invoices for outward supply',
      docNum: note ? 5 : 1,
      from: list[0].number,
      to: list[list.length - 1].number,
      total: list.length,
      cancelled,
      net: list.length - cancelled,
    });
  }
  return rows.sort((a, b) => a.docNum - b.docNum || a.from.localeCompare(b.from));
}

// ---------------------------------------------------------------------------------------------
// The offline tool's CSV files

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

/** "05-Oct-2025", the offline tool's date. */
export const toolDate = (d: string) => `${d.slice(8, 10)}-${MONTHS[Number(d.slice(5, 7)) - 1]}-${d.slice(0, 4)}`;
/** "05-10-2025", the portal's date. */
export const portalDate = (d: string) => `${d.slice(8, 10)}-${d.slice(5, 7)}-${d.slice(0, 4)}`;
const money = (n: number) => n.toFixed(2);

// Text cells are quoted when they must be and never start a formula; numbers are written as they
// are, negatives included, because the tool reads them as numbers.
function cell(v: string | number): string {
  if (typeof v === 'number') return String(v);
  let text = /^[=+\-@\t\r]/.test(v) ? `'${v}` : v;
  text = text.replace(/"/g, '""');
  return /[",\n\r]/.test(text) ? `"${text}"` : text;
}

const csv = (header: string, rows: (string | number)[][]) => [header, ...rows.map((r) => r.map(cell).join(','))].join('\r\n') + '\r\n';

export const CSV_HEADERS = {
  b2b: 'GSTIN/UIN of Recipient,Receiver Name,Invoice Number,Invoice date,Invoice Value,Place Of Supply,Reverse Charge,Applicable % of Tax Rate,Invoice Type,E-Commerce GSTIN,Rate,Taxable Value,Cess Amount',
  b2cs: 'Type,Place Of Supply,Rate,Applicable % of Tax Rate,Taxable Value,Cess Amount,E-Commerce GSTIN',
  cdnr: 'GSTIN/UIN of Recipient,Receiver Name,Note Number,Note Date,Note Type,Place Of Supply,Reverse Charge,Note Supply Type,Note Value,Applicable % of Tax Rate,Rate,Taxable Value,Cess Amount',
  hsn: 'HSN,Description,UQC,Total Quantity,Total Value,Rate,Taxable Value,Integrated Tax Amount,Central Tax Amount,State/UT Tax Amount,Cess Amount',
  docs: 'Nature of Document,Sr. No. From,Sr. No. To,Total Number,Cancelled',
} as const;

const hsnRows = (rows: readonly HsnRow[]) =>
  rows.map((r) => [r.sac, r.description, 'NA', 0, money(r.value), r.rate, money(r.taxable), money(r.igst), money(r.cgst), money(r.sgst), money(0)]);

/** One file per section, named as the offline tool names its sheets. */
export function gstr1CsvFiles(r: Gstr1): { name: string; text: string }[] {
  return [
    {
      name: 'b2b.csv',
      text: csv(
        CSV_HEADERS.b2b,
        r.b2b.flatMap((inv) =>
          inv.items.map((it) => [inv.gstin, inv.name, inv.number, toolDate(inv.date), money(inv.value), placeOfSupplyText(inv.pos), 'N', '', 'Regular B2B', '', it.rate, money(it.taxable), money(0)]),
        ),
      ),
    },
    {
      name: 'b2cs.csv',
      text: csv(CSV_HEADERS.b2cs, r.b2cs.map((row) => ['OE', placeOfSupplyText(row.pos), row.rate, '', money(row.taxable), money(0), ''])),
    },
    {
      name: 'cdnr.csv',
      text: csv(
        CSV_HEADERS.cdnr,
        r.cdnr.flatMap((n) =>
          n.items.map((it) => [n.gstin, n.name, n.number, toolDate(n.date), 'C', placeOfSupplyText(n.pos), 'N', 'Regular B2B', money(n.value), '', it.rate, money(it.taxable), money(0)]),
        ),
      ),
    },
    { name: 'hsn(b2b).csv', text: csv(CSV_HEADERS.hsn, hsnRows(r.hsnB2b)) },
    { name: 'hsn(b2c).csv', text: csv(CSV_HEADERS.hsn, hsnRows(r.hsnB2c)) },
    { name: 'docs.csv', text: csv(CSV_HEADERS.docs, r.docs.map((d) => [d.nature, d.from, d.to, d.total, d.cancelled])) },
  ];
}

// ---------------------------------------------------------------------------------------------
// The portal's JSON

const itemDetail = (it: RateItem, inter: boolean) =>
  inter ? { txval: it.taxable, rt: it.rate, iamt: it.igst, csamt: 0 } : { txval: it.taxable, rt: it.rate, camt: it.cgst, samt: it.sgst, csamt: 0 };

// Items are numbered as the offline tool numbers them: the rate times 100, plus 1.
const items = (list: readonly RateItem[], inter: boolean) => list.map((it) => ({ num: Math.round(it.rate * 100) + 1, itm_det: itemDetail(it, inter) }));

function groupByRecipient<T extends { gstin: string }>(rows: readonly T[]): Map<string, T[]> {
  const m = new Map<string, T[]>();
  for (const r of rows) {
    const list = m.get(r.gstin);
    if (list) list.push(r);
    else m.set(r.gstin, [r]);
  }
  return m;
}

const hsnJson = (rows: readonly HsnRow[]) =>
  rows.map((r, i) => ({
    num: i + 1,
    hsn_sc: r.sac,
    desc: r.description,
    uqc: 'NA',
    qty: 0,
    rt: r.rate,
    txval: r.taxable,
    iamt: r.igst,
    camt: r.cgst,
    samt: r.sgst,
    csamt: 0,
  }));

/** The return in the portal's JSON shape. */
export function gstr1Json(r: Gstr1, supplierState: string): Record<string, unknown> {
  const inter = (pos: string) => pos !== supplierState;
  const out: Record<string, unknown> = { gstin: r.gstin, fp: r.fp };
  if (r.b2b.length) {
    out.b2b = [...groupByRecipient(r.b2b)].map(([ctin, invs]) => ({
      ctin,
      inv: invs.map((inv) => ({
        inum: inv.number,
        idt: portalDate(inv.date),
        val: inv.value,
        pos: inv.pos,
        rchrg: 'N',
        inv_typ: 'R',
        itms: items(inv.items, inter(inv.pos)),
      })),
    }));
  }
  if (r.b2cs.length) {
    out.b2cs = r.b2cs.map((row) => ({
      sply_ty: row.supplyType,
      pos: row.pos,
      typ: 'OE',
      ...itemDetail(row, row.supplyType === 'INTER'),
    }));
  }
  if (r.cdnr.length) {
    out.cdnr = [...groupByRecipient(r.cdnr)].map(([ctin, notes]) => ({
      ctin,
      nt: notes.map((n) => ({
        ntty: 'C',
        nt_num: n.number,
        nt_dt: portalDate(n.date),
        val: n.value,
        pos: n.pos,
        rchrg: 'N',
        inv_typ: 'R',
        itms: items(n.items, inter(n.pos)),
      })),
    }));
  }
  out.hsn = { hsn_b2b: hsnJson(r.hsnB2b), hsn_b2c: hsnJson(r.hsnB2c) };
  if (r.docs.length) {
    const byKind = new Map<number, DocRow[]>();
    for (const d of r.docs) byKind.set(d.docNum, [...(byKind.get(d.docNum) ?? []), d]);
    out.doc_issue = {
      doc_det: [...byKind].map(([docNum, rows]) => ({
        doc_num: docNum,
        docs: rows.map((d, i) => ({ num: i + 1, from: d.from, to: d.to, totnum: d.total, cancel: d.cancelled, net_issue: d.net })),
      })),
    };
  }
  return out;
}
