// The Billing page: the guests in house, the bill of the chosen stay, and check-out.

import { FitPreview } from '../../shared/FitPreview';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useParams, useSearchParams } from 'react-router-dom';
import { dataApi, displayBookingId } from '../../store';
import type { Addon, Booking, CompanyDetails, Customer, GstDocument, GstSettings, PrintConfig, RestaurantOrder, Room, RoomType, Service } from '../../store';
import { gstActive, resolveGstSettings, totalsByRate } from '../../books/gst';
import { BillToFields, billToProblem, type BillToForm, EMPTY_BILL_TO, billToForm, billToOf } from '../BillToFields';
import { issuedGstView } from '../../documents/gstView';
import { formatRupee } from '../../books/money';
import { Toast } from '../../shared/toast';
import { confirmDialog } from '../../shared/confirm';
import { errorText } from '../../shared/ports';
import { useLoad } from '../../shared/useLoad';
import { localDateISO } from '../../shared/format';
import { DateField, TimeField } from '../../shared/DateTimeFields';
import { Modal } from '../../shared/Modal';
import { BackdropClick } from '../../shared/BackdropClick';
import { toggled } from '../../shared/sets';
import { Audit } from '../../shell/audit';
import { Auth } from '../../shell/auth';
import { roomNumbers } from '../../books/records';
import type { TabOrder } from '../../books/records';
import { StayDocument, printStayDocument, formatTimeHHmm, PRODUCT_NAME } from '../../documents';
import type { DocumentData } from '../../documents';
import { SendButtons, messageBody } from '../../messaging';
import {
  SETTLEMENT_METHODS,
  CREDIT_SETTLED_ERROR,
  buildInvoiceData,
  checkoutChange,
  checkoutWarning,
  computeBill,
  departureInstant,
  indexMasters,
  openTabsOf,
  tickedTabsTotal,
  type SettlementMethod,
} from './rules';
import './billing.css';

interface Lists {
  bookings: Booking[];
  rooms: Room[];
  roomTypes: RoomType[];
  addons: Addon[];
  services: Service[];
  customers: Customer[];
  printConfig: PrintConfig | null;
  company: CompanyDetails | null;
  /** As stored; null while GST has never been configured. */
  gst: GstSettings | null;
}

const EMPTY: Lists = { bookings: [], rooms: [], roomTypes: [], addons: [], services: [], customers: [], printConfig: null, company: null, gst: null };

async function loadLists(): Promise<Lists> {
  const [bookings, rooms, roomTypes, addons, services, customers, printConfig, company, gst] = await Promise.all([
    dataApi.getBookings(),
    dataApi.getRooms(),
    dataApi.getRoomTypes(),
    dataApi.getAddons(),
    dataApi.getServices(),
    dataApi.getCustomers(),
    dataApi.getPrintConfig(),
    dataApi.getCompanyDetails(),
    dataApi.getGstSettings(),
  ]);
  return {
    bookings: bookings ?? [],
    rooms: rooms ?? [],
    roomTypes: roomTypes ?? [],
    addons: addons ?? [],
    services: services ?? [],
    customers: customers ?? [],
    printConfig: printConfig ?? null,
    company: company ?? null,
    gst: gst ? resolveGstSettings(gst) : null,
  };
}

const initial = (name: string | undefined) => (name && name.trim() ? name.trim()[0].toUpperCase() : '?');

export function BillingView() {
  const [search] = useSearchParams();
  const params = useParams();
  const routeBookingId = params.bookingId ?? search.get('bookingId') ?? undefined;

  const { value: lists, loading, reload } = useLoad<Lists>(loadLists, EMPTY);
  const [selected, setSelected] = useState<Booking | null>(null);
  const [departDate, setDepartDate] = useState('');
  const [departTime, setDepartTime] = useState('');
  const [discountText, setDiscountText] = useState('');
  const [reason, setReason] = useState('');
  const [narration, setNarration] = useState('');
  const [method, setMethod] = useState<SettlementMethod>('Cash');
  const [tabs, setTabs] = useState<TabOrder[]>([]);
  const [ticked, setTicked] = useState<Set<string>>(new Set());
  const [running, setRunning] = useState(false);
  const [preview, setPreview] = useState(false);
  const [billTo, setBillTo] = useState<BillToForm>(EMPTY_BILL_TO);
  // The invoice just issued: what "Print" prints after a check-out with GST.
  const [issued, setIssued] = useState<GstDocument | null>(null);
  const runningRef = useRef(false);
  const routeApplied = useRef(false);
  const tabsRequest = useRef(0);

  const folios = useMemo(() => lists.bookings.filter((b) => b.status === 'checked-in'), [lists.bookings]);
  const idx = useMemo(() => indexMasters(lists), [lists]);
  const customersById = useMemo(() => new Map(lists.customers.map((c) => [c.id, c])), [lists.customers]);
  const roomList = (b: Booking) => roomNumbers(b, idx.rooms).join(', ');

  const select = useCallback((b: Booking) => {
    const now = new Date();
    setSelected(b);
    setDepartDate(localDateISO(now));
    setDepartTime(formatTimeHHmm(now));
    setDiscountText(b.discount ? String(b.discount) : '');
    setReason(b.discountReason ?? '');
    setNarration(b.narration ?? '');
    setTicked(new Set());
    setTabs([]);
    setBillTo(billToForm(b.billTo));
    setIssued(null);
    const req = ++tabsRequest.current;
    Promise.resolve(dataApi.getRestaurantOrdersOfBooking(b.id))
      .then((orders) => {
        if (req === tabsRequest.current) setTabs(openTabsOf((orders ?? []) as unknown as TabOrder[], b.id));
      })
      .catch(() => undefined);
  }, []);

  useEffect(() => {
    if (loading || routeApplied.current || !routeBookingId) return;
    routeApplied.current = true;
    const b = folios.find((f) => f.id === routeBookingId);
    if (b) select(b);
  }, [loading, routeBookingId, folios, select]);

  const guest = selected ? customersById.get(selected.customerId) : undefined;
  const discount = Math.max(0, Number(discountText) || 0);
  const departure = useMemo(() => departureInstant(departDate, departTime, new Date()), [departDate, departTime]);
  const gstOn = gstActive(lists.gst);
  const company = useMemo(() => billToOf(billTo), [billTo]);
  const billGst = useMemo(() => (gstOn && lists.gst ? { settings: lists.gst, billTo: company } : undefined), [gstOn, lists.gst, company]);
  const bill = useMemo(
    () => (selected ? computeBill(selected, idx, departure, discount, billGst) : null),
    [selected, idx, departure, discount, billGst],
  );
  const tabsTotal = tickedTabsTotal(tabs, ticked);
  const reference = selected ? displayBookingId(selected) : '';
  const format = lists.printConfig?.format || 'a4';

  const invoice: DocumentData | null = useMemo(() => {
    if (!selected || !bill) return null;
    return buildInvoiceData({
      booking: selected,
      guest,
      bill,
      idx,
      reference,
      typedDate: departDate,
      departureTime: departTime,
      method,
      discountReason: reason,
      narration,
      signedInName: Auth.getCurrentUser()?.displayName,
      today: new Date(),
      gst: billGst ? { ...billGst, issued: issued ?? undefined } : undefined,
    });
  }, [selected, guest, bill, idx, reference, departDate, departTime, method, reason, narration, billGst, issued]);

  const printInvoice = (doc: DocumentData) =>
    printStayDocument({ data: doc, company: lists.company, printConfig: lists.printConfig, format });

  const onPrint = () => {
    if (!invoice) return;
    const doc = invoice;
    setTimeout(() => void printInvoice(doc), 100);
  };

  const closePreview = () => {
    setPreview(false);
    setTimeout(() => void reload(), 80);
  };

  const finalize = async () => {
    if (runningRef.current || !selected || !bill || !invoice) return;
    const warning = checkoutWarning(bill, reason, method, tabsTotal);
    if (warning) {
      Toast.warn(warning);
      return;
    }
    const companyProblem = billToProblem(billTo, gstOn);
    if (companyProblem) {
      Toast.warn(companyProblem);
      return;
    }
    runningRef.current = true;
    setRunning(true);
    const booking = selected;
    let doc = invoice;
    const tickedIds = new Set(ticked);
    // Tabs opened while GST was on are invoiced when they are paid, even if GST is off by now.
    const gstTabs = tabs.some((t) => tickedIds.has(t.id) && (t as unknown as RestaurantOrder).gstRate != null);
    try {
      let outcome;
      try {
        outcome = await dataApi.mutate(
          checkoutChange({
            booking,
            guest,
            bill,
            departureTime: departTime,
            method,
            discountReason: reason,
            narration,
            tickedTabCount: tickedIds.size,
            tickedTabIds: tickedIds,
            now: Date.now(),
            gst: gstOn || gstTabs ? { settings: gstOn ? lists.gst : null, tabSettings: lists.gst, billTo: company } : undefined,
          }),
        );
      } catch (err) {
        Toast.error(`Checkout failed: ${errorText(err)}`, 8000);
        return;
      }
      if (outcome.kind === 'blocked') {
        Toast.error(CREDIT_SETTLED_ERROR, 9000);
        return;
      }
      const { batch, tabs: settledTabs } = outcome;
      if (outcome.invoice) {
        setIssued(outcome.invoice);
        doc = { ...doc, gst: issuedGstView(outcome.invoice) };
      }

      if (settledTabs) {
        Audit.system(settledTabs.audit.action, settledTabs.audit.summary, {
          entityId: settledTabs.audit.entityId,
          amount: settledTabs.audit.amount,
          metadata: settledTabs.audit.metadata,
        });
      }

      Audit.booking(batch.audit.action, batch.audit.summary, {
        entityId: batch.audit.entityId,
        amount: batch.audit.amount,
        metadata: batch.audit.metadata,
      });
      const number = doc.gst?.number;
      Toast.success(
        tickedIds.size
          ? `Checkout complete — ${tickedIds.size} restaurant tab(s) settled`
          : number
            ? `Checkout complete — tax invoice ${number} posted to ledger`
            : 'Checkout complete — invoice posted to ledger',
      );
      const wantsPrint = await confirmDialog({
        title: 'Print invoice?',
        message: `Booking ${booking.id} is finalised. Would you like to print the invoice now?`,
        confirmLabel: 'Print',
        cancelLabel: 'Skip',
      });
      await reload();
      if (wantsPrint) {
        requestAnimationFrame(() => {
          setTimeout(() => {
            void printInvoice(doc).then(() => setSelected((s) => (s?.id === booking.id ? null : s)));
          }, 50);
        });
      } else {
        setSelected(null);
      }
    } finally {
      runningRef.current = false;
      setRunning(false);
    }
  };

  const toggleTab = (id: string) =>
    setTicked((prev) => toggled(prev, id));

  const total = bill ? bill.net + tabsTotal : 0;

  return (
    <section className="rv-page rv-billing">
      <div className="rv-billing-panel">
        {!selected || !bill ? (
          <div className="rv-billing-standby">
            <h2>Terminal Standby</h2>
            <p>Please select an active guest folio from the registry below to begin the final settlement sequence.</p>
          </div>
        ) : (
          <div className="rv-bill">
            <div className="rv-bill-head">
              <div>
                <div className="rv-eyebrow">Folio Reference: {reference}</div>
                <div className="rv-bill-guest">
                  <span className="rv-avatar">{initial(guest?.name)}</span>
                  <div>
                    <div className="rv-bill-name">{guest?.name || 'Unknown Guest'}</div>
                    <div className="rv-muted">Room {roomList(selected)}</div>
                  </div>
                </div>
              </div>
              <div className="rv-bill-depart">
                <DateField label="Departure date" value={departDate} onChange={setDepartDate} />
                <TimeField label="Departure time" value={departTime} onChange={setDepartTime} />
              </div>
            </div>

            <dl className="rv-bill-lines">
              <div>
                <dt>Room Rent ({bill.nights} Nights)</dt>
                <dd>{formatRupee(bill.roomTotal, { bare: true })}</dd>
              </div>
              <div>
                <dt>Premium Add-ons</dt>
                <dd>{formatRupee(bill.extrasTotal, { bare: true })}</dd>
              </div>
              <div>
                <dt>Advance Adjustment</dt>
                <dd>(-) ₹{formatRupee(bill.advance, { bare: true })}</dd>
              </div>
              <div>
                <dt>Discount</dt>
                <dd>
                  (-) ₹
                  <input
                    type="number"
                    min={0}
                    aria-label="Discount"
                    className="rv-bill-discount"
                    value={discountText}
                    onChange={(e) => {
                      const v = e.target.value;
                      setDiscountText(v !== '' && Number(v) < 0 ? '0' : v);
                    }}
                  />
                </dd>
              </div>
            </dl>
            {discount > 0 ? (
              <label className="rv-field">
                <span>
                  Reason <span className="rv-required">*</span>
                </span>
                <input
                  aria-label="Reason"
                  maxLength={120}
                  value={reason}
                  placeholder="e.g. Repeat guest — manager approved"
                  onChange={(e) => setReason(e.target.value)}
                />
              </label>
            ) : null}

            {bill.gstLines ? (
              <dl className="rv-bill-lines rv-bill-gst" aria-label="GST">
                <div>
                  <dt>Taxable Value</dt>
                  <dd>{formatRupee(bill.gstLines.reduce((s, l) => s + l.taxable, 0), { bare: true })}</dd>
                </div>
                {totalsByRate(bill.gstLines).map((r) => (
                  <div key={r.rate}>
                    <dt>
                      {company?.interState ? `IGST ${r.rate}%` : `CGST ${r.rate / 2}% + SGST ${r.rate / 2}%`}
                      <span className="rv-muted"> on {formatRupee(r.taxable)}</span>
                    </dt>
                    <dd>(+) ₹{formatRupee(r.cgst + r.sgst + r.igst, { bare: true })}</dd>
                  </div>
                ))}
              </dl>
            ) : null}
            {gstOn ? <BillToFields value={billTo} onChange={setBillTo} disabled={running} /> : null}

            {tabs.length ? (
              <div className="rv-bill-tabs">
                <div className="rv-eyebrow">Open Restaurant Tabs ({tabs.length})</div>
                {tabs.map((t) => (
                  <label key={t.id} className="rv-bill-tab">
                    <input type="checkbox" checked={ticked.has(t.id)} onChange={() => toggleTab(t.id)} />
                    <span>{`${t.reference} · ${Array.isArray(t.items) ? t.items.length : 0} items`}</span>
                    <span className="rv-num">{formatRupee(Number(t.balance) || 0)}</span>
                  </label>
                ))}
                {tabsTotal > 0 || ticked.size ? (
                  <div className="rv-muted">+{formatRupee(tabsTotal)} will be added to net payable</div>
                ) : null}
              </div>
            ) : null}

            <div className={total < 0 ? 'rv-bill-total rv-bill-refund' : 'rv-bill-total'}>
              <span>{total < 0 ? 'Refund Due' : 'Net Payable'}</span>
              <strong data-testid="bill-total">{formatRupee(total)}</strong>
            </div>

            <div className="rv-bill-methods" role="group" aria-label="Settlement method">
              {SETTLEMENT_METHODS.map((m) => (
                <button
                  key={m.value}
                  type="button"
                  className={m.value === method ? 'rv-btn rv-btn-primary' : 'rv-btn'}
                  aria-pressed={m.value === method}
                  title={m.title}
                  onClick={() => setMethod(m.value)}
                >
                  {m.label}
                </button>
              ))}
            </div>
            {method === 'Credit' ? (
              <div className="rv-bill-paylater" role="note">
                <span aria-hidden>⚠</span> <strong>Pay Later</strong> — guest is leaving without settling. Outstanding balance will be added to{' '}
                <strong>Sundry Debtors</strong> and must be collected via <strong>Finance → Sundry Debtors → Settle</strong> when paid.
              </div>
            ) : null}

            <div className="rv-bill-meta">
              <div>
                <span className="rv-eyebrow">Booking / Invoice #</span> <span>{selected.id}</span>
              </div>
              <label className="rv-field">
                <span>Narration</span>
                <input
                  aria-label="Narration"
                  maxLength={240}
                  value={narration}
                  placeholder="optional note for the ledger — e.g. card last 4 digits, complimentary upgrade, corporate account"
                  onChange={(e) => setNarration(e.target.value)}
                />
              </label>
            </div>

            <div className="rv-bill-actions">
              <button type="button" className="rv-btn" onClick={() => setPreview(true)}>
                Preview
              </button>
              <button type="button" className="rv-btn" onClick={onPrint}>
                Print Invoice
              </button>
              <button type="button" className="rv-btn rv-btn-primary" disabled={running} onClick={() => void finalize()}>
                {running ? 'Processing…' : 'Finalize Checkout'}
              </button>
            </div>
          </div>
        )}
      </div>

      <div className="rv-folios">
        {loading ? (
          <>
            <div className="rv-folio rv-folio-placeholder" />
            <div className="rv-folio rv-folio-placeholder" />
            <div className="rv-folio rv-folio-placeholder" />
            <div className="rv-muted">Loading…</div>
          </>
        ) : folios.length === 0 ? (
          <div className="rv-empty">
            <strong>No checked-in guests</strong>
            <p>Guests will appear here once they have been checked in from Reception.</p>
          </div>
        ) : (
          folios.map((b) => {
            const g = customersById.get(b.customerId);
            return (
              <button
                key={b.id}
                type="button"
                className={selected?.id === b.id ? 'rv-folio rv-folio-active' : 'rv-folio'}
                onClick={() => select(b)}
              >
                <span className="rv-avatar">{initial(g?.name)}</span>
                <span className="rv-folio-text">
                  <span className="rv-folio-name">{g?.name || 'Unknown Guest'}</span>
                  <span className="rv-muted">Room {roomList(b)}</span>
                </span>
              </button>
            );
          })
        )}
      </div>

      {preview && invoice ? (
        // A click on the dimmed ground beside the dialog closes it too.
        <BackdropClick className="rv-preview-host" onClose={closePreview}>
        <Modal title="Live Document Preview" onClose={closePreview} width={860}>
          <FitPreview className="rv-doc-preview" viewportHeight={0.62}>
            <StayDocument data={invoice} company={lists.company} printConfig={lists.printConfig} format={format} claimPage={false} />
          </FitPreview>
          <div className="rv-bill-actions">
            <SendButtons
              email={guest?.email}
              phone={guest?.phone}
              size="md"
              message={{
                reference,
                body: messageBody({
                  hotelName: PRODUCT_NAME,
                  type: 'invoice',
                  reference,
                  guestName: guest?.name || 'Guest',
                  total: bill?.net ?? 0,
                  paymentMode: method,
                }),
              }}
            />
            <button type="button" className="rv-btn rv-btn-primary" onClick={() => void printInvoice(invoice)}>
              Execute Print
            </button>
            <button type="button" className="rv-btn" onClick={closePreview}>
              Close
            </button>
          </div>
        </Modal>
        </BackdropClick>
      ) : null}
    </section>
  );
}

export default BillingView;
