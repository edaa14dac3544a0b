// The receipt preview (food bill or tab statement) and the kitchen order ticket, both through the
// Stay document.

import { useEffect, useMemo, useState } from 'react';
import { dataApi, type GstDocument, type RestaurantOrder } from '../store';
import { Modal } from '../shared/Modal';
import { StayDocument, printStayDocument } from '../documents';
import { SendButtons, messageBody } from '../messaging';
import { roomNumbers } from '../books/records';
import type { Booking as FrontBooking, Room as FrontRoom } from '../books/records';
import { defaultDocumentKind, orderDocumentData, orderMessageLines, type OrderDocumentKind } from './rules/documents';
import { useRestaurant } from './context';
import { markReceiptShown } from './timing';

/** The order's tax invoice from the register, once the host has found it. */
function useIssued(number: string | undefined): GstDocument | null {
  const [doc, setDoc] = useState<GstDocument | null>(null);
  useEffect(() => {
    if (!number) return undefined;
    let live = true;
    dataApi
      .getGstDocument(number)
      .then((found) => live && setDoc(found))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [number]);
  return doc;
}

function useDocument(order: RestaurantOrder, kind?: OrderDocumentKind) {
  const { data, signedInName } = useRestaurant();
  // The kitchen ticket carries no tax.
  const issued = useIssued(kind === 'kot' ? undefined : order.gstInvoiceNo);
  return useMemo(() => {
    const customer = data.customers.find((c) => c.id === order.customerId);
    const booking = order.bookingId ? data.bookings.find((b) => b.id === order.bookingId) : undefined;
    const rooms = booking
      ? roomNumbers(booking as unknown as FrontBooking, new Map(data.rooms.map((r) => [r.id, r as unknown as FrontRoom])))
      : [];
    const gst = { settings: data.gst, issued };
    return { customer, doc: orderDocumentData({ order, kind, customer, booking, rooms, signedInName, today: new Date(), gst }) };
  }, [data, order, kind, signedInName, issued]);
}

export function ReceiptPreview({ order, onClose }: { order: RestaurantOrder; onClose: () => void }) {
  const { data } = useRestaurant();
  const { customer, doc } = useDocument(order);
  const format = data.settings.defaultPrintFormat || 'half_a4';
  // The restaurant's own setting decides the receipt's page, over the hotel's bill layout.
  const config = useMemo(() => (data.printConfig ? { ...data.printConfig, format } : null), [data.printConfig, format]);
  const kind = defaultDocumentKind(order);
  useEffect(() => {
    // The frame after this effect is the first one with the receipt painted.
    if (typeof requestAnimationFrame !== 'function') return undefined;
    const id = requestAnimationFrame(() => markReceiptShown());
    return () => cancelAnimationFrame(id);
  }, []);
  const print = () => void printStayDocument({ data: doc, company: data.company, printConfig: config, format });
  return (
    <Modal title="Receipt Preview" subtitle={order.reference} onClose={onClose} width={860}>
      <div className="rv-doc-preview">
        <div className="rv-doc-preview-scale">
          <StayDocument data={doc} company={data.company} printConfig={config} format={format} claimPage={false} />
        </div>
      </div>
      <div className="rv-rest-actions">
        <SendButtons
          email={customer?.email}
          phone={customer?.phone}
          size="md"
          message={{
            reference: order.reference,
            body: messageBody({
              hotelName: 'Roomvale',
              type: kind,
              reference: order.reference,
              guestName: customer?.name || 'Walk-in',
              extraLines: orderMessageLines(order),
              total: kind === 'food_order' ? order.total : order.balance,
              paymentMode: order.payments?.[0]?.mode,
            }),
          }}
        />
        <button type="button" className="rv-btn rv-btn-primary" onClick={print}>
          Print
        </button>
        <button type="button" className="rv-btn" onClick={onClose}>
          Close
        </button>
      </div>
    </Modal>
  );
}

export function KotPreview({ order, onClose }: { order: RestaurantOrder; onClose: () => void }) {
  const { data } = useRestaurant();
  const { doc } = useDocument(order, 'kot');
  // The kitchen ticket is always half A4, whatever the hotel's bills use.
  const config = useMemo(() => (data.printConfig ? { ...data.printConfig, format: 'half_a4' } : null), [data.printConfig]);
  const print = () => void printStayDocument({ data: doc, company: data.company, printConfig: config, format: 'half_a4' });
  return (
    <Modal title="Kitchen Order Ticket" subtitle={order.reference} onClose={onClose} width={860} top>
      <div className="rv-doc-preview">
        <div className="rv-doc-preview-scale">
          <StayDocument data={doc} company={data.company} printConfig={config} format="half_a4" claimPage={false} />
        </div>
      </div>
      <div className="rv-rest-actions">
        <button type="button" className="rv-btn rv-btn-primary" onClick={print}>
          Print KOT
        </button>
        <button type="button" className="rv-btn" onClick={onClose}>
          Close
        </button>
      </div>
    </Modal>
  );
}
