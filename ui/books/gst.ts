// GST on the hotel's bills: the settings and their defaults, the rate of a room by the table in
// force, the lines of a stay's tax invoice and of a restaurant order, the numbering of the
// per-financial-year series and the register of issued documents. Pure: callers give the clock.
//
// Amounts stay whole rupees. Tax is rounded per line, and with CGST and SGST each half is rounded
// on its own so that the two are always equal; the invoice shows the exact tax beside the rounded.

import { roundRupees } from './money';
import { isStateCode, isValidGstin, gstinProblem } from './gstin';
import type { GstDocument, GstLine, GstRecipient, GstSettings, GstSlab, OrderLine } from '../store/types';
import { UnreadList, type SeriesShape } from '../store/unreadList';

export type { GstDocument, GstLine, GstRecipient, GstSettings, GstSlab } from '../store/types';

/** Room or unit accommodation services provided by hotels. */
export const SAC_ACCOMMODATION = '996311';
/** Services provided by restaurants and similar eating facilities, room service included. */
export const SAC_RESTAURANT = '996331';

/** The accommodation table in force since 22 September 2025: up to ₹7,500 a unit a day 5%, above 18%. */
export const DEFAULT_SLABS: readonly GstSlab[] = [{ effectiveFrom: '2025-09-22', threshold: 7500, lowerRate: 5, upperRate: 18 }];

/** Restaurant rate by premises: 5% without input tax credit, 18% in "specified" premises. */
export const RESTAURANT_RATES: Readonly<Record<string, number>> = { regular: 5, specified: 18 };

export function defaultGstSettings(): GstSettings {
  return {
    enabled: false,
    gstin: '',
    stateCode: '',
    slabs: DEFAULT_SLABS.map((s) => ({ ...s })),
    premises: 'regular',
    restaurantRate: RESTAURANT_RATES.regular,
    invoicePrefix: 'INV',
    creditNotePrefix: 'CN',
  };
}

/** Settings as stored, with defaults for anything missing: an older record reads as today's. */
export function resolveGstSettings(stored: Partial<GstSettings> | null | undefined): GstSettings {
  const d = defaultGstSettings();
  if (!stored) return d;
  return {
    ...d,
    ...stored,
    slabs: Array.isArray(stored.slabs) && stored.slabs.length ? stored.slabs : d.slabs,
  };
}

/** GST applies to new bills only when it is switched on with a usable number. */
export const gstActive = (s: GstSettings | null | undefined): s is GstSettings => !!s && s.enabled === true && isValidGstin(s.gstin);

const PREFIX = /^[A-Z0-9-]{1,4}$/;
const DATE = /^\d{4}-\d{2}-\d{2}$/;
const rateOk = (r: unknown) => typeof r === 'number' && Number.isFinite(r) && r >= 0 && r <= 40;

/** Why the settings cannot be saved as they are, or null. Switching on needs a valid GSTIN. */
export function gstSettingsProblem(s: GstSettings): string | null {
  if (s.enabled && !s.gstin) return "Enter the hotel's GSTIN before switching GST on";
  if (s.gstin) {
    const p = gstinProblem(s.gstin);
    if (p) return p;
  }
  if (s.stateCode && !isStateCode(s.stateCode)) return `State code ${s.stateCode} is not a state or union territory`;
  if (s.gstin && s.stateCode && s.gstin.slice(0, 2) !== s.stateCode) return 'The state must be the one of the GSTIN (its first two digits)';
  if (!s.slabs.length) return 'Keep at least one rate table for rooms';
  const dates = new Set<string>();
  for (const t of s.slabs) {
    if (!DATE.test(t.effectiveFrom) || Number.isNaN(Date.parse(t.effectiveFrom))) return 'Each rate table needs an effective date';
    if (dates.has(t.effectiveFrom)) return `Two rate tables start on ${t.effectiveFrom}`;
    dates.add(t.effectiveFrom);
    if (!(t.threshold > 0)) return 'The tariff threshold must be above 0';
    if (!rateOk(t.lowerRate) || !rateOk(t.upperRate)) return 'Rates must be percentages from 0 to 40';
  }
  if (!rateOk(s.restaurantRate)) return 'The restaurant rate must be a percentage from 0 to 40';
  if (!PREFIX.test(s.invoicePrefix)) return 'The invoice prefix takes 1 to 4 letters, digits or hyphens';
  if (!PREFIX.test(s.creditNotePrefix)) return 'The credit note prefix takes 1 to 4 letters, digits or hyphens';
  if (s.invoicePrefix === s.creditNotePrefix) return 'Invoices and credit notes need different prefixes';
  return null;
}

// ---------------------------------------------------------------------------------------------
// Rates

/** The table in force on a date (YYYY-MM-DD): the latest that starts on or before it, else the earliest. */
export function slabOn(slabs: readonly GstSlab[], date: string): GstSlab {
  const sorted = [...slabs].sort((a, b) => (a.effectiveFrom < b.effectiveFrom ? -1 : 1));
  let pick = sorted[0];
  for (const s of sorted) if (s.effectiveFrom <= date) pick = s;
  return pick;
}

/** The rate for a unit whose value of supply per day (after discount) is `perDay`. */
export const accommodationRate = (slab: GstSlab, perDay: number): number => (perDay <= slab.threshold ? slab.lowerRate : slab.upperRate);

/** The tax of one line: CGST and SGST in equal halves, each rounded; IGST whole when inter-state. */
export function lineTax(taxable: number, rate: number, interState: boolean): Pick<GstLine, 'cgst' | 'sgst' | 'igst'> {
  if (interState) return { cgst: 0, sgst: 0, igst: roundRupees((taxable * rate) / 100) };
  const half = roundRupees((taxable * rate) / 200);
  return { cgst: half, sgst: half, igst: 0 };
}

/**
 * Splits a whole-rupee amount over weights in whole rupees, in proportion, the remainders going to
 * the largest fractions (earlier lines first on a tie), so that the shares add up exactly.
 */
export function apportion(amount: number, weights: readonly number[]): number[] {
  const total = weights.reduce((s, w) => s + Math.max(0, w), 0);
  if (!(amount > 0) || !(total > 0)) return weights.map(() => 0);
  const raw = weights.map((w) => (amount * Math.max(0, w)) / total);
  const shares = raw.map((r) => Math.floor(r + 1e-9));
  let left = amount - shares.reduce((s, v) => s + v, 0);
  const order = raw.map((r, i) => ({ i, frac: r - Math.floor(r + 1e-9) })).sort((a, b) => b.frac - a.frac || a.i - b.i);
  for (let k = 0; left > 0 && k < order.length; k++, left--) shares[order[k].i] += 1;
  return shares;
}

// ---------------------------------------------------------------------------------------------
// A stay's invoice

export interface StayRoom {
  number: string;
  typeName: string;
  /** Tariff per night. */
  price: number;
}

export interface StayInvoiceInput {
  /** Arrival instant (ISO); its local date is the first night's. */
  checkInDate: string;
  nights: number;
  rooms: readonly StayRoom[];
  /** Add-ons and services, priced. */
  extras: readonly { description: string; amount: number }[];
  discount: number;
  slabs: readonly GstSlab[];
  interState: boolean;
}

function localDate(ms: number): string {
  const d = new Date(ms);
  const p = (n: number) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}`;
}

/** The stay's nights grouped by the rate table in force on each: [table, first night's date, count]. */
function nightsByTable(checkIn: string, nights: number, slabs: readonly GstSlab[]): { slab: GstSlab; from: string; count: number }[] {
  const start = Date.parse(checkIn);
  const base = Number.isFinite(start) ? new Date(start) : new Date();
  const out: { slab: GstSlab; from: string; count: number }[] = [];
  for (let k = 0; k < Math.max(1, nights); k++) {
    // Calendar days, not 24-hour steps: a clock change must not skip or repeat a date.
    const day = localDate(new Date(base.getFullYear(), base.getMonth(), base.getDate() + k, 12).getTime());
    const slab = slabOn(slabs, day);
    const last = out[out.length - 1];
    if (last && last.slab === slab) last.count += 1;
    else out.push({ slab, from: day, count: 1 });
  }
  return out;
}

const nightsText = (n: number) => `${n} night${n === 1 ? '' : 's'}`;

/**
 * The lines of a stay's tax invoice. Each room is one line (split where the rate table changes
 * during the stay); add-ons and services follow as part of the same supply, at the rate of its
 * principal part, the room. The discount is spread over all lines by value and lowers each line's
 * taxable value before its rate is chosen: the rate follows the value of supply of a unit per day.
 */
export function stayInvoiceLines(input: StayInvoiceInput): GstLine[] {
  const nights = Math.max(1, Math.trunc(input.nights) || 1);
  const segments = nightsByTable(input.checkInDate, nights, input.slabs);
  const drafts: { description: string; value: number; perDayOf?: { nights: number; slab: GstSlab } }[] = [];
  for (const room of input.rooms) {
    for (const seg of segments) {
      const split = segments.length > 1 ? ` from ${seg.from}` : '';
      drafts.push({
        description: `Room ${room.number} (${room.typeName || 'Standard'}) × ${nightsText(seg.count)}${split}`,
        value: roundRupees(room.price * seg.count),
        perDayOf: { nights: seg.count, slab: seg.slab },
      });
    }
  }
  for (const e of input.extras) drafts.push({ description: e.description, value: roundRupees(e.amount) });

  const gross = drafts.reduce((s, d) => s + d.value, 0);
  const discount = Math.min(Math.max(0, roundRupees(input.discount)), gross);
  const shares = apportion(discount, drafts.map((d) => d.value));
  const lines: GstLine[] = drafts.map((d, i) => ({
    sac: SAC_ACCOMMODATION,
    description: d.description,
    value: d.value,
    discount: shares[i],
    taxable: d.value - shares[i],
    rate: 0,
    cgst: 0,
    sgst: 0,
    igst: 0,
  }));
  let principal = -1;
  drafts.forEach((d, i) => {
    if (!d.perDayOf) return;
    lines[i].rate = accommodationRate(d.perDayOf.slab, lines[i].taxable / d.perDayOf.nights);
    principal = Math.max(principal, lines[i].rate);
  });
  const extrasRate = principal >= 0 ? principal : slabOn(input.slabs, segments[0].from).lowerRate;
  for (let i = 0; i < lines.length; i++) {
    if (!drafts[i].perDayOf) lines[i].rate = extrasRate;
    Object.assign(lines[i], lineTax(lines[i].taxable, lines[i].rate, input.interState));
  }
  return lines;
}

// ---------------------------------------------------------------------------------------------
// A restaurant order's lines

/**
 * Order lines taxed at the restaurant rate. The order's discount is spread over the lines by value
 * and lowers their taxable value before tax; each line's tax is two equal rounded halves.
 * `lineTotal` stays the line's subtotal plus its tax, so totals are subtotal + tax − discount as before.
 */
export function gstOrderLines(lines: readonly OrderLine[], discount: number, rate: number): OrderLine[] {
  const subtotal = lines.reduce((s, l) => s + (Number(l.lineSubtotal) || 0), 0);
  const effective = Math.min(Math.max(0, roundRupees(Number(discount) || 0)), subtotal);
  const shares = apportion(effective, lines.map((l) => Number(l.lineSubtotal) || 0));
  return lines.map((l, i) => {
    const taxable = (Number(l.lineSubtotal) || 0) - shares[i];
    const tax = 2 * lineTax(taxable, rate, false).cgst;
    const next: OrderLine = { ...l, taxPercent: rate, lineTax: tax, lineTotal: (Number(l.lineSubtotal) || 0) + tax };
    if (shares[i] > 0) next.lineDiscount = shares[i];
    else delete next.lineDiscount;
    return next;
  });
}

/**
 * What the register keeps of a restaurant bill: one line per rate. The items themselves stay on the
 * order, which prints them; the return needs only the sums, and a busy restaurant's register stays small.
 */
export function orderRegisterLines(lines: readonly OrderLine[]): GstLine[] {
  const by = new Map<number, GstLine & { items: number }>();
  for (const l of orderInvoiceLines(lines)) {
    const r = by.get(l.rate) ?? { sac: SAC_RESTAURANT, description: '', value: 0, discount: 0, taxable: 0, rate: l.rate, cgst: 0, sgst: 0, igst: 0, items: 0 };
    r.value += l.value;
    r.discount += l.discount;
    r.taxable += l.taxable;
    r.cgst += l.cgst;
    r.sgst += l.sgst;
    r.items += 1;
    by.set(l.rate, r);
  }
  return [...by.values()].map(({ items, ...l }) => ({ ...l, description: `Restaurant service — ${items} item${items === 1 ? '' : 's'}` }));
}

/** The invoice lines of a GST order: one per order line. */
export function orderInvoiceLines(lines: readonly OrderLine[]): GstLine[] {
  return lines.map((l) => {
    const discount = Number(l.lineDiscount) || 0;
    const half = (Number(l.lineTax) || 0) / 2;
    return {
      sac: SAC_RESTAURANT,
      description: `${l.name} × ${l.qty}`,
      value: Number(l.lineSubtotal) || 0,
      discount,
      taxable: (Number(l.lineSubtotal) || 0) - discount,
      rate: Number(l.taxPercent) || 0,
      cgst: half,
      sgst: half,
      igst: 0,
    };
  });
}

// ---------------------------------------------------------------------------------------------
// Totals of a document

export interface GstTotals {
  value: number;
  discount: number;
  taxable: number;
  cgst: number;
  sgst: number;
  igst: number;
  tax: number;
  total: number;
  /** The tax before rounding, to the paisa. */
  exactTax: number;
}

const paise = (v: number) => Math.round(v * 100) / 100;

export function gstTotals(lines: readonly GstLine[], interState = false): GstTotals {
  const t = { value: 0, discount: 0, taxable: 0, cgst: 0, sgst: 0, igst: 0, exact: 0 };
  for (const l of lines) {
    t.value += l.value;
    t.discount += l.discount;
    t.taxable += l.taxable;
    t.cgst += l.cgst;
    t.sgst += l.sgst;
    t.igst += l.igst;
    t.exact += interState || l.igst ? (l.taxable * l.rate) / 100 : 2 * paise((l.taxable * l.rate) / 200);
  }
  const tax = t.cgst + t.sgst + t.igst;
  return { value: t.value, discount: t.discount, taxable: t.taxable, cgst: t.cgst, sgst: t.sgst, igst: t.igst, tax, total: t.taxable + tax, exactTax: paise(t.exact) };
}

export interface RateRow {
  rate: number;
  taxable: number;
  cgst: number;
  sgst: number;
  igst: number;
}

/** Taxable value and tax per rate, lowest rate first. */
export function totalsByRate(lines: readonly Pick<GstLine, 'rate' | 'taxable' | 'cgst' | 'sgst' | 'igst'>[]): RateRow[] {
  const by = new Map<number, RateRow>();
  for (const l of lines) {
    const r = by.get(l.rate) ?? { rate: l.rate, taxable: 0, cgst: 0, sgst: 0, igst: 0 };
    r.taxable += l.taxable;
    r.cgst += l.cgst;
    r.sgst += l.sgst;
    r.igst += l.igst;
    by.set(l.rate, r);
  }
  return [...by.values()].sort((a, b) => a.rate - b.rate);
}

// ---------------------------------------------------------------------------------------------
// Series and the register

/** Financial year (April to March) of a local date YYYY-MM-DD, as "2025-26". */
export function financialYearLabel(date: string): string {
  const y = Number(date.slice(0, 4));
  const m = Number(date.slice(5, 7));
  const start = m >= 4 ? y : y - 1;
  return `${start}-${String((start + 1) % 100).padStart(2, '0')}`;
}

/**
 * The printed serial: prefix, the year as "25-26" and the number in four digits (more past 9999),
 * joined by slashes. At most 16 characters of letters, digits, "-" and "/", unique in the year.
 */
export function documentNumber(prefix: string, fy: string, seq: number): string {
  return `${prefix}/${fy.slice(2)}/${String(seq).padStart(4, '0')}`;
}

/**
 * The register as a change that issues documents gets it: the list itself, or, where the store has
 * not read it, the last number of each series and the documents the change put in front.
 */
export type GstRegister = readonly GstDocument[] | UnreadList<GstDocument>;

/** The register's series: each kind of document numbered afresh in each financial year. */
export const GST_SERIES: SeriesShape = { group: ['kind', 'fy'], field: 'seq' };

export const registerOf = (doc: { gstInvoices?: GstDocument[] }): GstRegister => (doc.gstInvoices ?? []) as GstRegister;

/** The register as the document holds it: an unread one goes back to the store as it came, with its additions. */
export const storedRegister = (register: GstRegister): GstDocument[] => register as unknown as GstDocument[];

/** The next number of a series: one more than the highest issued in that year, cancelled ones included. */
export function nextSeq(register: GstRegister, kind: GstDocument['kind'], fy: string): number {
  if (register instanceof UnreadList) return register.last([kind, fy]) + 1;
  let max = 0;
  for (const d of register) if (d.kind === kind && d.fy === fy && d.seq > max) max = d.seq;
  return max + 1;
}

export interface DocumentDraft {
  kind: GstDocument['kind'];
  source: GstDocument['source'];
  bookingId?: string;
  orderId?: string;
  orderRef?: string;
  recipient: GstRecipient;
  interState?: boolean;
  /** State code; the hotel's own unless an inter-state supply names another. */
  placeOfSupply?: string;
  lines: GstLine[];
  against?: GstDocument['against'];
}

/**
 * Issues the next document of its series on the local date of `now`. The register is read and
 * written in the same change as the bill that carries the number, so no number is lost or given twice.
 */
export function issueDocument<R extends GstRegister>(
  register: R,
  draft: DocumentDraft,
  settings: GstSettings,
  now: number,
): { doc: GstDocument; register: R extends UnreadList<GstDocument> ? UnreadList<GstDocument> : GstDocument[] } {
  const date = localDate(now);
  const fy = financialYearLabel(date);
  const seq = nextSeq(register, draft.kind, fy);
  const prefix = draft.kind === 'invoice' ? settings.invoicePrefix : settings.creditNotePrefix;
  const t = gstTotals(draft.lines, !!draft.interState);
  const doc: GstDocument = {
    id: `gst_${now}_${draft.kind === 'invoice' ? 'i' : 'c'}${seq}`,
    kind: draft.kind,
    number: documentNumber(prefix, fy, seq),
    fy,
    seq,
    date,
    issuedAt: new Date(now).toISOString(),
    source: draft.source,
    recipient: cleanRecipient(draft.recipient),
    supplierGstin: settings.gstin,
    supplierState: settings.stateCode,
    placeOfSupply: draft.placeOfSupply || settings.stateCode,
    lines: draft.lines,
    taxable: t.taxable,
    cgst: t.cgst,
    sgst: t.sgst,
    igst: t.igst,
    total: t.total,
    status: 'issued',
  };
  if (draft.bookingId) doc.bookingId = draft.bookingId;
  if (draft.orderId) doc.orderId = draft.orderId;
  if (draft.orderRef) doc.orderRef = draft.orderRef;
  if (draft.interState) doc.interState = true;
  if (draft.against) doc.against = draft.against;
  const r: GstRegister = register;
  const next = r instanceof UnreadList ? r.prepend([doc]) : [doc, ...r];
  return { doc, register: next as R extends UnreadList<GstDocument> ? UnreadList<GstDocument> : GstDocument[] };
}

function cleanRecipient(r: GstRecipient): GstRecipient {
  const out: GstRecipient = { name: r.name.trim() || 'Guest' };
  if (r.address?.trim()) out.address = r.address.trim();
  if (r.gstin?.trim()) out.gstin = r.gstin.trim();
  return out;
}

/**
 * Place of supply of a stay: where the hotel is, so CGST and SGST. When the desk marks a supply as
 * inter-state (IGST), the recipient's state from its GSTIN.
 */
export function stayPlaceOfSupply(settings: Pick<GstSettings, 'stateCode'>, billTo: { gstin?: string; interState?: boolean } | undefined): string {
  const theirs = billTo?.gstin?.slice(0, 2);
  return billTo?.interState && theirs && isStateCode(theirs) ? theirs : settings.stateCode;
}

/** A credit note for the whole of an invoice: the same lines, against it. */
export function creditNoteDraft(invoice: GstDocument): DocumentDraft {
  return {
    kind: 'credit_note',
    source: invoice.source,
    bookingId: invoice.bookingId,
    orderId: invoice.orderId,
    orderRef: invoice.orderRef,
    recipient: invoice.recipient,
    interState: invoice.interState,
    placeOfSupply: invoice.placeOfSupply,
    lines: invoice.lines.map((l) => ({ ...l })),
    against: { number: invoice.number, date: invoice.date },
  };
}

/** A void keeps the number: the document is marked cancelled, with when and why. */
export function cancelDocument(register: readonly GstDocument[], number: string, reason: string, nowIso: string): GstDocument[] {
  return register.map((d) =>
    d.number === number && d.status !== 'cancelled' ? { ...d, status: 'cancelled', cancelledAt: nowIso, cancelReason: reason } : d,
  );
}

/** Undoes a cancellation (a deleted booking restored from the void register). */
export function reinstateDocument(register: readonly GstDocument[], number: string): GstDocument[] {
  return register.map((d) => {
    if (d.number !== number || d.status !== 'cancelled') return d;
    const { cancelledAt: _a, cancelReason: _r, ...rest } = d;
    return { ...rest, status: 'issued' };
  });
}

export const findDocument = (register: readonly GstDocument[], number: string | undefined): GstDocument | undefined =>
  number ? register.find((d) => d.number === number) : undefined;

/** Same lines, recipient and kind of supply: a corrected stay whose invoice still stands. */
export function sameInvoice(a: Pick<GstDocument, 'lines' | 'recipient' | 'interState'>, b: Pick<GstDocument, 'lines' | 'recipient' | 'interState'>): boolean {
  return JSON.stringify([a.lines, cleanRecipient(a.recipient), !!a.interState]) === JSON.stringify([b.lines, cleanRecipient(b.recipient), !!b.interState]);
}

// ---------------------------------------------------------------------------------------------
// A stay from its booking

interface Priced {
  name?: string;
  price?: number;
}

/** The masters a stay's lines are priced from, indexed by id. */
export interface StayPriceIndex {
  rooms: ReadonlyMap<string, { number: string; typeId: string }>;
  roomTypes: ReadonlyMap<string, Priced>;
  addons: ReadonlyMap<string, Priced>;
  services: ReadonlyMap<string, Priced>;
}

export interface StayShape {
  checkInDate: string;
  roomIds?: readonly string[];
  addons?: readonly { addonId: string; quantity: number }[];
  services?: readonly { serviceId: string; quantity: number }[];
}

const price = (p: Priced | undefined) => (Number.isFinite(Number(p?.price)) ? Number(p?.price) : 0);

/** The invoice lines of a stay priced at the given masters (rooms no longer known are left out). */
export function stayLines(
  stay: StayShape,
  idx: StayPriceIndex,
  o: { nights: number; discount: number; slabs: readonly GstSlab[]; interState: boolean },
): GstLine[] {
  const rooms: StayRoom[] = [];
  for (const id of stay.roomIds ?? []) {
    const room = idx.rooms.get(id);
    if (!room) continue;
    const type = idx.roomTypes.get(room.typeId);
    rooms.push({ number: room.number, typeName: type?.name ?? '', price: price(type) });
  }
  const extras: { description: string; amount: number }[] = [];
  for (const a of stay.addons ?? []) {
    const q = Number(a.quantity) || 0;
    if (q <= 0) continue;
    const addon = idx.addons.get(a.addonId);
    extras.push({ description: `${addon?.name || 'Addon'} × ${q}`, amount: price(addon) * q });
  }
  for (const s of stay.services ?? []) {
    const q = Number(s.quantity) || 0;
    if (q <= 0) continue;
    const service = idx.services.get(s.serviceId);
    extras.push({ description: `${service?.name || 'Service'} × ${q}`, amount: price(service) * q });
  }
  return stayInvoiceLines({ checkInDate: stay.checkInDate, nights: o.nights, rooms, extras, discount: o.discount, slabs: o.slabs, interState: o.interState });
}

/** Who a stay's invoice is made out to: the company it is billed to, else the guest. */
export function stayRecipient(
  billTo: { name?: string; address?: string; gstin?: string } | undefined,
  guest: { name?: string; address?: string } | undefined,
): GstRecipient {
  if (billTo?.name?.trim()) return { name: billTo.name.trim(), address: billTo.address?.trim() || undefined, gstin: billTo.gstin?.trim() || undefined };
  return { name: guest?.name?.trim() || 'Guest', address: guest?.address?.trim() || undefined };
}
