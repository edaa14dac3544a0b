// Finance → "GST Returns": the GSTR-1 of a chosen month from the register of tax invoices and
// credit notes, with its totals, the line that reconciles it with the output tax ledgers, the
// offline tool's CSV files and the portal's JSON, and every document of the month for reprinting.

import { memo, useCallback, useEffect, useMemo, useState, type ReactNode } from 'react';
import { dataApi, type CompanyDetails, type GstDocument, type GstSettings, type PrintConfig, type Transaction } from '../../store';
import { formatRupee } from '../../books/money';
import { placeOfSupplyText } from '../../books/gstin';
import { errorText, getPorts } from '../../shared/ports';
import { Toast } from '../../shared/toast';
import { Modal } from '../../shared/Modal';
import { localDateISO, formatDate } from '../../shared/format';
import { StayDocument, printStayDocument, PRODUCT_NAME, type DocumentData } from '../../documents';
import { issuedGstView } from '../../documents/gstView';
import {
  buildGstr1,
  gstr1CsvFiles,
  gstr1Json,
  outputTaxByMonth,
  type Gstr1,
  type LedgerTax,
  type HsnRow,
  type RateItem,
  type TaxAmounts,
} from '../rules/gstReturn';
import './gst.css';

const MONTH_NAMES = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'];
const monthLabel = (m: string) => `${MONTH_NAMES[Number(m.slice(5, 7)) - 1]} ${m.slice(0, 4)}`;
const day = (d: string) => formatDate(`${d}T12:00:00`);
const rupee = (n: number) => (n < 0 ? `−${formatRupee(n)}` : formatRupee(n));

function TaxCells({ t, igst }: { t: TaxAmounts; igst?: boolean }) {
  return (
    <>
      <td className="rv-num">{rupee(t.taxable)}</td>
      <td className="rv-num">{rupee(t.cgst)}</td>
      <td className="rv-num">{rupee(t.sgst)}</td>
      {igst !== false ? <td className="rv-num">{rupee(t.igst)}</td> : null}
    </>
  );
}

const TAX_HEADS = (
  <>
    <th className="rv-num">Taxable Value</th>
    <th className="rv-num">CGST</th>
    <th className="rv-num">SGST</th>
    <th className="rv-num">IGST</th>
  </>
);

function totalOf(rows: readonly TaxAmounts[]): TaxAmounts {
  return rows.reduce((t, r) => ({ taxable: t.taxable + r.taxable, cgst: t.cgst + r.cgst, sgst: t.sgst + r.sgst, igst: t.igst + r.igst }), {
    taxable: 0,
    cgst: 0,
    sgst: 0,
    igst: 0,
  });
}

function Section({ title, code, count, children }: { title: string; code: string; count: number; children: ReactNode }) {
  return (
    <section className="rv-card rv-gstr-section" aria-label={title}>
      <div className="rv-card-head">
        <h3>
          {title} <span className="rv-muted rv-small">{code}</span>
        </h3>
        <span className="rv-badge">{count}</span>
      </div>
      {count ? <div className="rv-table-wrap">{children}</div> : <p className="rv-muted rv-small">Nothing this month</p>}
    </section>
  );
}

function HsnTable({ rows }: { rows: HsnRow[] }) {
  return (
    <table className="rv-table">
      <thead>
        <tr>
          <th>SAC</th>
          <th>Description</th>
          <th className="rv-num">Rate</th>
          <th className="rv-num">Total Value</th>
          {TAX_HEADS}
        </tr>
      </thead>
      <tbody>
        {rows.map((r) => (
          <tr key={`${r.sac}-${r.rate}`}>
            <td className="rv-mono">{r.sac}</td>
            <td>{r.description}</td>
            <td className="rv-num">{r.rate}%</td>
            <td className="rv-num">{rupee(r.value)}</td>
            <TaxCells t={r} />
          </tr>
        ))}
      </tbody>
    </table>
  );
}

/** Documents listed at first; the rest on request (a busy restaurant issues a thousand a month). */
const LIST_AT_ONCE = 100;

const NO_DOCUMENTS: GstDocument[] = [];

const itemsText = (items: RateItem[]) => items.map((it) => `${it.rate}%`).join(', ');

/**
 * The return's figures and sections. Kept apart from the month picker: a change of month repaints
 * them once, when the new month's documents have arrived, not also while they are being read.
 */
const ReturnBody = memo(function ReturnBody({
  r,
  monthDocs,
  listed,
  onMore,
  onShow,
}: {
  r: Gstr1;
  monthDocs: readonly GstDocument[];
  listed: number;
  onMore: () => void;
  onShow: (d: GstDocument) => void;
}) {
  const b2csTotal = totalOf(r.b2cs);
  const b2bTotal = totalOf(r.b2b.flatMap((i) => i.items));
  const cdnrTotal = totalOf(r.cdnr.flatMap((n) => n.items));
  const diff = { cgst: r.tax.cgst - r.ledgers.cgst, sgst: r.tax.sgst - r.ledgers.sgst, igst: r.tax.igst - r.ledgers.igst };
  return (
    <>
      <div className={r.reconciled ? 'rv-gstr-recon rv-gstr-recon-ok' : 'rv-gstr-recon rv-gstr-recon-bad'} role="status" data-testid="gst-reconciliation">
        <div>
          <strong>{r.reconciled ? '✓ Return agrees with the output tax ledgers' : '⚠ Return and output tax ledgers differ'}</strong>
          <div className="rv-small">
            Return tax: CGST {rupee(r.tax.cgst)} · SGST {rupee(r.tax.sgst)} · IGST {rupee(r.tax.igst)} — Output tax ledgers for {monthLabel(r.month)}: CGST{' '}
            {rupee(r.ledgers.cgst)} · SGST {rupee(r.ledgers.sgst)} · IGST {rupee(r.ledgers.igst)}
          </div>
          {!r.reconciled ? (
            <div className="rv-small">
              Difference: CGST {rupee(diff.cgst)} · SGST {rupee(diff.sgst)} · IGST {rupee(diff.igst)} — look for tax postings edited or deleted on the Finance
              page, or postings of deleted bookings.
            </div>
          ) : null}
        </div>
        <div className="rv-gstr-figures">
          <div>
            <span className="rv-eyebrow">Taxable value</span>
            <strong>{rupee(r.tax.taxable)}</strong>
          </div>
          <div>
            <span className="rv-eyebrow">Total tax</span>
            <strong data-testid="gst-return-tax">{rupee(r.tax.cgst + r.tax.sgst + r.tax.igst)}</strong>
          </div>
        </div>
      </div>

      <Section title="B2B Invoices" code="Table 4A" count={r.b2b.length}>
        <table className="rv-table">
          <thead>
            <tr>
              <th>Recipient GSTIN</th>
              <th>Receiver Name</th>
              <th>Invoice No</th>
              <th>Date</th>
              <th className="rv-num">Invoice Value</th>
              <th>Place of Supply</th>
              <th>Rate</th>
              {TAX_HEADS}
            </tr>
          </thead>
          <tbody>
            {r.b2b.map((inv) => (
              <tr key={inv.number}>
                <td className="rv-mono">{inv.gstin}</td>
                <td>{inv.name}</td>
                <td className="rv-mono">{inv.number}</td>
                <td>{day(inv.date)}</td>
                <td className="rv-num">{rupee(inv.value)}</td>
                <td>{placeOfSupplyText(inv.pos)}</td>
                <td>{itemsText(inv.items)}</td>
                <TaxCells t={totalOf(inv.items)} />
              </tr>
            ))}
          </tbody>
          <tfoot>
            <tr>
              <th colSpan={4}>Total</th>
              <th className="rv-num">{rupee(r.b2b.reduce((s, i) => s + i.value, 0))}</th>
              <th colSpan={2} />
              <TaxCells t={b2bTotal} />
            </tr>
          </tfoot>
        </table>
      </Section>

      <Section title="B2C Small" code="Table 7" count={r.b2cs.length}>
        <table className="rv-table">
          <thead>
            <tr>
              <th>Place of Supply</th>
              <th>Supply</th>
              <th className="rv-num">Rate</th>
              {TAX_HEADS}
            </tr>
          </thead>
          <tbody>
            {r.b2cs.map((row) => (
              <tr key={`${row.pos}-${row.rate}-${row.supplyType}`}>
                <td>{placeOfSupplyText(row.pos)}</td>
                <td>{row.supplyType === 'INTRA' ? 'Intra-state' : 'Inter-state'}</td>
                <td className="rv-num">{row.rate}%</td>
                <TaxCells t={row} />
              </tr>
            ))}
          </tbody>
          <tfoot>
            <tr>
              <th colSpan={3}>Total</th>
              <TaxCells t={b2csTotal} />
            </tr>
          </tfoot>
        </table>
        {r.b2cCreditNotes.count ? (
          <p className="rv-muted rv-small rv-gstr-note">
            Net of {r.b2cCreditNotes.count} credit note{r.b2cCreditNotes.count === 1 ? '' : 's'} to unregistered recipients: taxable value{' '}
            {rupee(-r.b2cCreditNotes.taxable)}, tax {rupee(-(r.b2cCreditNotes.cgst + r.b2cCreditNotes.sgst + r.b2cCreditNotes.igst))}.
          </p>
        ) : null}
      </Section>

      <Section title="Credit Notes — Registered" code="Table 9B (CDNR)" count={r.cdnr.length}>
        <table className="rv-table">
          <thead>
            <tr>
              <th>Recipient GSTIN</th>
              <th>Receiver Name</th>
              <th>Note No</th>
              <th>Date</th>
              <th>Against Invoice</th>
              <th className="rv-num">Note Value</th>
              {TAX_HEADS}
            </tr>
          </thead>
          <tbody>
            {r.cdnr.map((n) => (
              <tr key={n.number}>
                <td className="rv-mono">{n.gstin}</td>
                <td>{n.name}</td>
                <td className="rv-mono">{n.number}</td>
                <td>{day(n.date)}</td>
                <td className="rv-mono">{n.against}</td>
                <td className="rv-num">{rupee(n.value)}</td>
                <TaxCells t={totalOf(n.items)} />
              </tr>
            ))}
          </tbody>
          <tfoot>
            <tr>
              <th colSpan={5}>Total</th>
              <th className="rv-num">{rupee(r.cdnr.reduce((s, n) => s + n.value, 0))}</th>
              <TaxCells t={cdnrTotal} />
            </tr>
          </tfoot>
        </table>
      </Section>

      <Section title="HSN/SAC Summary — B2B" code="Table 12" count={r.hsnB2b.length}>
        <HsnTable rows={r.hsnB2b} />
      </Section>
      <Section title="HSN/SAC Summary — B2C" code="Table 12" count={r.hsnB2c.length}>
        <HsnTable rows={r.hsnB2c} />
      </Section>

      <Section title="Documents Issued" code="Table 13" count={r.docs.length}>
        <table className="rv-table">
          <thead>
            <tr>
              <th>Nature of Document</th>
              <th>Sr. No. From</th>
              <th>Sr. No. To</th>
              <th className="rv-num">Total Number</th>
              <th className="rv-num">Cancelled</th>
              <th className="rv-num">Net Issued</th>
            </tr>
          </thead>
          <tbody>
            {r.docs.map((d) => (
              <tr key={`${d.nature}-${d.from}`}>
                <td>{d.nature}</td>
                <td className="rv-mono">{d.from}</td>
                <td className="rv-mono">{d.to}</td>
                <td className="rv-num">{d.total}</td>
                <td className="rv-num">{d.cancelled}</td>
                <td className="rv-num">{d.net}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </Section>

      <Section title="Invoices and Credit Notes of the Month" code="register" count={monthDocs.length}>
        <table className="rv-table">
          <thead>
            <tr>
              <th>Number</th>
              <th>Date</th>
              <th>Recipient</th>
              <th>For</th>
              <th className="rv-num">Value</th>
              <th>Status</th>
              <th aria-label="Open" />
            </tr>
          </thead>
          <tbody>
            {monthDocs.slice(0, listed).map((d) => (
              <tr key={d.id} className={d.status === 'cancelled' ? 'rv-dimmed' : undefined}>
                <td className="rv-mono">{d.number}</td>
                <td>{day(d.date)}</td>
                <td>
                  {d.recipient.name}
                  {d.recipient.gstin ? <span className="rv-muted rv-small"> · {d.recipient.gstin}</span> : null}
                </td>
                <td className="rv-mono rv-small">{d.bookingId ?? d.orderRef ?? ''}</td>
                <td className="rv-num">{d.kind === 'credit_note' ? rupee(-d.total) : rupee(d.total)}</td>
                <td>{d.status === 'cancelled' ? 'Cancelled' : d.kind === 'credit_note' ? 'Credit note' : 'Issued'}</td>
                <td>
                  <button type="button" className="rv-btn rv-btn-small" onClick={() => onShow(d)}>
                    View
                  </button>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
        {monthDocs.length > listed ? (
          <p className="rv-muted rv-small rv-gstr-note">
            {listed} of {monthDocs.length} listed; the return counts them all.{' '}
            <button type="button" className="rv-btn rv-btn-small" onClick={onMore}>
              Show more
            </button>
          </p>
        ) : null}
      </Section>
    </>
  );
});

export interface GstReturnsViewProps {
  allTransactions: Transaction[];
  settings: GstSettings;
  company: CompanyDetails | null;
  printConfig: PrintConfig | null;
}

export function GstReturnsView({ allTransactions, settings, company, printConfig }: GstReturnsViewProps) {
  const [month, setMonth] = useState(() => localDateISO().slice(0, 7));
  // The month's documents only: the host picks them out of the register, which may hold years.
  const [read, setRead] = useState<{ month: string; docs: GstDocument[] } | null>(null);
  const [showing, setShowing] = useState<GstDocument | null>(null);

  useEffect(() => {
    let live = true;
    dataApi
      .getGstDocumentsOfMonth(month)
      .then((docs) => live && setRead({ month, docs }))
      .catch((err) => {
        if (!live) return;
        Toast.error(`Could not read the tax invoices: ${errorText(err)}`);
        setRead({ month, docs: [] });
      });
    return () => {
      live = false;
    };
  }, [month]);

  // The book's output tax by month, summed while the host looks for the month's documents (this
  // effect runs after the one above has asked for them).
  const [ledgerTax, setLedgerTax] = useState<ReadonlyMap<string, LedgerTax> | null>(null);
  useEffect(() => {
    setLedgerTax(outputTaxByMonth(allTransactions));
  }, [allTransactions]);
  const monthDocs = read?.docs ?? NO_DOCUMENTS;
  const r: Gstr1 | null = useMemo(
    () => (read && ledgerTax ? buildGstr1({ register: read.docs, month: read.month, gstin: settings.gstin, ledgerTax }) : null),
    [read, settings.gstin, ledgerTax],
  );
  const [listed, setListed] = useState(LIST_AT_ONCE);
  const showMore = useCallback(() => setListed((n) => n + 500), []);
  useEffect(() => setListed(LIST_AT_ONCE), [read]);
  useEffect(() => {
    // The first frame with this month's return: what the speed of the view is measured to.
    if (r) requestAnimationFrame(() => performance.mark?.(`rv:gst-return:${r.month}`));
  }, [r]);

  const fileBase = `GSTR1_${settings.gstin}_${r?.fp ?? ''}`;

  const exportCsv = async () => {
    if (!r) return;
    let folder: string | null;
    try {
      folder = await getPorts().files.pickFolder('Folder for the GSTR-1 CSV files');
    } catch (err) {
      Toast.error(`Folder dialog failed: ${errorText(err)}`);
      return;
    }
    if (!folder) return;
    const sep = folder.includes('\\') && !folder.includes('/') ? '\\' : '/';
    const files = gstr1CsvFiles(r);
    try {
      for (const f of files) await getPorts().files.writeTextFile(`${folder.replace(/[\\/]+$/, '')}${sep}${fileBase}_${f.name}`, f.text);
      Toast.success(`Exported ${files.length} CSV files for ${monthLabel(r.month)}`);
    } catch (err) {
      Toast.error(`CSV save failed: ${errorText(err)}`, 6000);
    }
  };

  const exportJson = async () => {
    if (!r) return;
    try {
      const path = await getPorts().files.pickSavePath({
        defaultPath: `${fileBase}.json`,
        filters: [{ name: 'JSON', extensions: ['json'] }],
        title: 'Save GSTR-1 JSON',
      });
      if (!path) return;
      await getPorts().files.writeTextFile(path, JSON.stringify(gstr1Json(r, settings.stateCode)));
      Toast.success(`GSTR-1 JSON saved for ${monthLabel(r.month)}`);
    } catch (err) {
      Toast.error(`JSON save failed: ${errorText(err)}`, 6000);
    }
  };

  const documentData = (d: GstDocument): DocumentData => ({
    type: d.source === 'restaurant' ? 'food_order' : 'invoice',
    hotelName: PRODUCT_NAME,
    reference: d.bookingId ?? d.orderRef ?? d.number,
    date: day(d.date),
    customer: { name: d.recipient.name, phone: '', address: d.recipient.address },
    costs: [],
    total: d.total,
    gst: issuedGstView(d),
  });

  if (!r) return <div className="rv-page-loading" role="progressbar" aria-label="Loading GST returns…" />;

  return (
    <div className="rv-gstr" aria-busy={read?.month !== month}>
      <div className="rv-card rv-gstr-head">
        <div>
          <p className="rv-eyebrow">GSTR-1 · {settings.gstin}</p>
          <h2>GST Returns</h2>
          <p className="rv-muted">Outward supplies of {monthLabel(r.month)} from the tax invoices and credit notes issued</p>
        </div>
        <div className="rv-gstr-tools">
          <label className="rv-inline-field">
            <span>Month</span>
            <input type="month" aria-label="Return month" value={month} onChange={(e) => e.target.value && setMonth(e.target.value)} />
          </label>
          <button type="button" className="rv-btn rv-btn-small" onClick={() => void exportCsv()}>
            Export CSV files
          </button>
          <button type="button" className="rv-btn rv-btn-small" onClick={() => void exportJson()}>
            Export JSON
          </button>
          <button type="button" className="rv-btn rv-btn-small" onClick={() => window.print()}>
            Print
          </button>
        </div>
      </div>

      <ReturnBody r={r} monthDocs={monthDocs} listed={listed} onMore={showMore} onShow={setShowing} />

      {showing ? (
        <Modal title={showing.number} subtitle={showing.kind === 'credit_note' ? 'Credit Note' : 'Tax Invoice'} width={880} onClose={() => setShowing(null)}>
          <div className="rv-doc-preview">
            <StayDocument data={documentData(showing)} company={company} printConfig={printConfig} format="a4" claimPage={false} />
          </div>
          <div className="rv-gstr-actions">
            <button
              type="button"
              className="rv-btn rv-btn-primary"
              onClick={() => void printStayDocument({ data: documentData(showing), company, printConfig, format: 'a4' })}
            >
              Print
            </button>
            <button type="button" className="rv-btn" onClick={() => setShowing(null)}>
              Close
            </button>
          </div>
        </Modal>
      ) : null}
    </div>
  );
}
