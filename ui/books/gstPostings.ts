// What GST writes into the books. Output tax is posted when its document is issued — a stay's
// invoice at check-out, a restaurant bill when it is paid, a tab when it is settled — so that a
// month's output tax ledgers hold exactly the tax of the month's documents. A credit note posts the
// reverse. The output tax ledgers are plain ledgers, added to the book when GST first posts.

import { formatRupee } from './money';
import { OUTPUT_CGST, OUTPUT_IGST, OUTPUT_SGST, RESTAURANT_AR, type Ledger, type Transaction } from './ledgers';
import { gstLedgers } from '../store/defaults';
import { creditNoteDraft, issueDocument, orderRegisterLines, sameInvoice, type DocumentDraft, type GstDocument, type GstRegister, type GstSettings } from './gst';
import type { RestaurantOrder } from '../store/types';

export const OUTPUT_TAX_LEDGERS: readonly string[] = [OUTPUT_CGST, OUTPUT_SGST, OUTPUT_IGST];

const TAXES = [
  { key: 'cgst', ledgerId: OUTPUT_CGST, label: 'CGST', category: 'Output CGST' },
  { key: 'sgst', ledgerId: OUTPUT_SGST, label: 'SGST', category: 'Output SGST' },
  { key: 'igst', ledgerId: OUTPUT_IGST, label: 'IGST', category: 'Output IGST' },
] as const;

/** The ledger list with any missing output tax ledger appended; null when none is missing. */
export function withGstLedgers(ledgers: readonly Ledger[]): Ledger[] | null {
  const present = new Set(ledgers.map((l) => l.id));
  const missing = gstLedgers().filter((l) => !present.has(l.id));
  return missing.length ? [...ledgers, ...missing] : null;
}

export interface TaxPostingInput {
  doc: GstDocument;
  now: number;
  /** The money side: the settlement method, or "Journal" when the other side is posted on its own. */
  mode: string;
  bookingId?: string;
  orderId?: string;
  orderRef?: string;
  receiptNo?: string;
  /** A Pay Later guest: the tax is owed by the guest like the balance. */
  debtor?: { customerId: string; name: string; phone?: string };
}

const rateText = (doc: GstDocument, key: 'cgst' | 'sgst' | 'igst') => {
  const rates = [...new Set(doc.lines.filter((l) => l[key] > 0).map((l) => (key === 'igst' ? l.rate : l.rate / 2)))];
  return rates.map((r) => `${r}%`).join(', ');
};

/**
 * The output tax of a document, one record per tax that is above 0: credited for an invoice,
 * debited for a credit note, each in the document's money mode.
 */
export function outputTaxPostings(i: TaxPostingInput): Transaction[] {
  const { doc } = i;
  const note = doc.kind === 'credit_note';
  const date = new Date(i.now).toISOString();
  const out: Transaction[] = [];
  for (const t of TAXES) {
    const amount = doc[t.key];
    if (!(amount > 0)) continue;
    const metadata: Record<string, unknown> = { type: note ? 'gst_credit_note' : 'gst_output', tax: t.key, invoiceNo: doc.number };
    if (note && doc.against) metadata.against = doc.against.number;
    if (i.bookingId) metadata.bookingId = i.bookingId;
    if (i.orderId) metadata.orderId = i.orderId;
    if (i.orderRef) metadata.orderRef = i.orderRef;
    if (i.debtor && i.mode === 'Credit') {
      metadata.creditCustomerId = i.debtor.customerId;
      metadata.creditCustomerName = i.debtor.name;
      if (i.debtor.phone) metadata.creditCustomerPhone = i.debtor.phone;
    }
    const entry: Transaction = {
      id: `${i.now}-${note ? 'cn' : 'gst'}-${t.key}`,
      date,
      voucherType: 'Journal',
      type: 'Liability',
      ledgerId: t.ledgerId,
      category: t.category,
      amount,
      description: note
        ? `${t.label} ${rateText(doc, t.key)} reversed — credit note ${doc.number} against ${doc.against?.number ?? ''}`.trim()
        : `${t.label} ${rateText(doc, t.key)} on ${doc.number}`,
      paymentMode: i.mode,
      isDebit: note,
      metadata,
    };
    if (i.receiptNo) entry.receiptNo = i.receiptNo;
    out.push(entry);
  }
  return out;
}

/** Tax of a document's postings on the output tax ledgers: credits less debits. */
export function postedTax(transactions: readonly Transaction[]): { cgst: number; sgst: number; igst: number } {
  const sums = { cgst: 0, sgst: 0, igst: 0 };
  for (const t of transactions) {
    const tax = t.ledgerId === OUTPUT_CGST ? 'cgst' : t.ledgerId === OUTPUT_SGST ? 'sgst' : t.ledgerId === OUTPUT_IGST ? 'igst' : null;
    if (!tax) continue;
    sums[tax] += (t.isDebit ? -1 : 1) * (Number(t.amount) || 0);
  }
  return sums;
}

export interface OrderInvoice {
  doc: GstDocument;
  register: GstRegister;
  entries: Transaction[];
  order: RestaurantOrder;
}

/**
 * The tax invoice of a restaurant order placed while GST was on, issued when it is paid. A bill
 * paid at once takes its tax from the payment mode; a tab settled later owes its tax on the
 * receivable, which the payments have already cleared.
 */
export function issueOrderInvoice(
  register: GstRegister,
  order: RestaurantOrder,
  settings: GstSettings,
  now: number,
  o: { recipientName: string; mode: string },
): OrderInvoice {
  const { doc, register: next } = issueDocument(
    register,
    { kind: 'invoice', source: 'restaurant', orderId: order.id, orderRef: order.reference, recipient: { name: o.recipientName }, lines: orderRegisterLines(order.items ?? []) },
    settings,
    now,
  );
  const entries = outputTaxPostings({ doc, now, mode: o.mode, orderId: order.id, orderRef: order.reference, receiptNo: order.reference });
  const tax = doc.cgst + doc.sgst + doc.igst;
  if (o.mode === 'Journal' && tax > 0) {
    entries.push({
      id: `${now}-gst-ar`,
      date: new Date(now).toISOString(),
      voucherType: 'Journal',
      type: 'Asset',
      ledgerId: RESTAURANT_AR,
      category: 'Restaurant Tab — A/R',
      amount: tax,
      description: `Tax on ${order.reference} — invoice ${doc.number} (${formatRupee(tax)})`,
      paymentMode: 'Journal',
      isDebit: true,
      receiptNo: order.reference,
      metadata: { type: 'restaurant_ar_open', orderId: order.id, orderRef: order.reference, invoiceNo: doc.number },
    });
  }
  return { doc, register: next, entries, order: { ...order, gstInvoiceNo: doc.number } };
}

export interface Reissue {
  register: GstDocument[];
  entries: Transaction[];
  /** The new invoice; null when the corrected bill is the one already issued. */
  invoice: GstDocument | null;
  creditNote: GstDocument | null;
}

/**
 * A corrected stay whose invoice no longer matches it. An issued invoice is never rewritten: a
 * credit note reverses it in full and a new invoice states the corrected bill, each with its tax
 * postings dated today, so that the months already returned keep their figures.
 */
export function reissueStayInvoice(
  register: readonly GstDocument[],
  previous: GstDocument,
  draft: DocumentDraft,
  settings: GstSettings,
  now: number,
  o: { mode: string; bookingId: string; debtor?: TaxPostingInput['debtor'] },
): Reissue {
  if (previous.status === 'issued' && sameInvoice(previous, draft)) return { register: [...register], entries: [], invoice: null, creditNote: null };
  let reg: GstDocument[] = [...register];
  const entries: Transaction[] = [];
  let creditNote: GstDocument | null = null;
  if (previous.status === 'issued') {
    const cn = issueDocument(reg, creditNoteDraft(previous), settings, now);
    reg = cn.register;
    creditNote = cn.doc;
    entries.push(...outputTaxPostings({ doc: cn.doc, now, mode: o.mode, bookingId: o.bookingId, receiptNo: o.bookingId, debtor: o.debtor }));
  }
  const inv = issueDocument(reg, draft, settings, now + 1);
  reg = inv.register;
  entries.push(...outputTaxPostings({ doc: inv.doc, now: now + 1, mode: o.mode, bookingId: o.bookingId, receiptNo: o.bookingId, debtor: o.debtor }));
  return { register: reg, entries, invoice: inv.doc, creditNote };
}
