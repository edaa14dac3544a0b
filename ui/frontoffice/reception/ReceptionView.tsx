// The Reception page: the room board, the room calendar, the Arrivals panel, the History view,
// housekeeping, the stuck-room reset, deletion of bookings, and the Registration dialog.

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useNavigate, useSearchParams } from 'react-router-dom';
import { dataApi } from '../../store';
import type { Booking } from '../../store';
import { PencilIcon, RoomStatusIcon } from '../../shared/icons';
import { Modal } from '../../shared/Modal';
import { PasskeyPrompt } from '../../shared/PasskeyPrompt';
import { SortHeader } from '../../shared/SortHeader';
import { Toast } from '../../shared/toast';
import { confirmDialog } from '../../shared/confirm';
import { exportCsv, exportPdf } from '../../shared/exportTable';
import { SecurityPasskey } from '../../shared/passkey';
import { errorText } from '../../shared/ports';
import { localDateISO } from '../../shared/format';
import { nextSort, sortRows, type SortState } from '../../shared/sort';
import { Audit } from '../../shell/audit';
import { Auth } from '../../shell/auth';
import { useHasPermission } from '../../shell/hooks';
import { StayDocument, printStayDocument } from '../../documents';
import { SendButtons, messageBody } from '../../messaging';
import {
  activeBookingForRoom,
  exportBaseName,
  filterRooms,
  formatDayMonth,
  formatListDate,
  historyBounds,
  historyExportRow,
  historyRows,
  indexById,
  latestBookingForRoom,
  STATUS_FILTERS,
  STATUS_MARKS,
  statusCounts,
  stuckRoomMessage,
  timeOfDay,
  type HistoryContext,
  type HistoryRange,
} from '../rules/board';
import { roomNumbers } from '../../books/records';
import type { Room } from '../../books/records';
import { availabilitySource, dayOfInstant } from '../rules/availability';
import { RoomCalendar } from '../calendar/RoomCalendar';
import { applyHousekeeping, deleteBooking, resetStuckRoom, type DeskEnv } from './deskActions';
import { RegistrationDialog, type DeskLists, type RegistrationStart } from './RegistrationDialog';
import { advanceReceiptData } from './stayDocs';
import './reception.css';

// The history list without a search reads neither guests nor rooms.
const NO_SEARCH_CONTEXT: HistoryContext = { customers: new Map(), rooms: new Map() };

const NO_ROWS: Booking[] = [];

const EMPTY: DeskLists = { rooms: [], roomTypes: [], addons: [], services: [], customers: [], bookings: [], printConfig: null, company: null };

async function loadLists(): Promise<DeskLists> {
  const [rooms, roomTypes, addons, bookings, customers, services, printConfig, floors, company, gst] = await Promise.all([
    dataApi.getRooms(), dataApi.getRoomTypes(), dataApi.getAddons(), dataApi.getBookings(), dataApi.getCustomers(),
    dataApi.getServices(), dataApi.getPrintConfig(), dataApi.getFloors(), dataApi.getCompanyDetails(), dataApi.getGstSettings(),
  ]);
  return {
    rooms: rooms ?? [], roomTypes: roomTypes ?? [], addons: addons ?? [], bookings: bookings ?? [], customers: customers ?? [],
    services: services ?? [], printConfig: printConfig ?? null, company: company ?? null, gst: gst ?? null,
    ...{ floors: floors ?? [] },
  } as DeskLists & { floors: { id: string; name: string }[] };
}

const deskEnv: DeskEnv = {
  api: dataApi,
  audit: (a) => Audit.log(a.category, a.action, a.summary, { entityId: a.entityId, amount: a.amount, metadata: a.metadata }),
  notify: (n) => (n.kind === 'warn' ? Toast.warn(n.message, n.duration) : n.kind === 'error' ? Toast.error(n.message, n.duration) : Toast.success(n.message, n.duration)),
};

type RegState = { booking: Booking | null; readOnly: boolean; roomId?: string; preview?: boolean; start?: RegistrationStart; key: number };
type Passkey = { kind: 'edit' | 'delete' | 'settings'; booking?: Booking };
type HistoryKey = 'id' | 'guest' | 'in' | 'out' | 'rooms';

function usePasskeyOn() {
  const [on, setOn] = useState(() => SecurityPasskey.isEnabled());
  useEffect(() => SecurityPasskey.subscribe(() => setOn(SecurityPasskey.isEnabled())), []);
  return on;
}

export function ReceptionView() {
  const [lists, setLists] = useState<DeskLists & { floors?: { id: string; name: string }[] }>(EMPTY);
  const [loading, setLoading] = useState(true);
  const [counter, setCounter] = useState<number | null>(null);
  const [statusFilter, setStatusFilter] = useState('all');
  const [floorFilter, setFloorFilter] = useState('all');
  const [roomSearch, setRoomSearch] = useState('');
  const [view, setView] = useState<'operations' | 'calendar' | 'history'>('operations');
  const [range, setRange] = useState<HistoryRange>('all');
  const [custom, setCustom] = useState(() => {
    const d = new Date();
    const from = new Date(d.getFullYear(), d.getMonth(), d.getDate() - 30);
    return { from: localDateISO(from), to: localDateISO(d) };
  });
  const [historySearch, setHistorySearch] = useState('');
  const [sort, setSort] = useState<SortState<HistoryKey> | null>(null);
  const [reg, setReg] = useState<RegState | null>(null);
  const [arrivalsOpen, setArrivalsOpen] = useState(false);
  const [housekeeping, setHousekeeping] = useState<{ room: Room; note: string } | null>(null);
  const [passkey, setPasskey] = useState<Passkey | null>(null);
  const [receipt, setReceipt] = useState<{ booking: Booking; fresh?: { arrivalTime: string; checkoutTime: string; paymentMode: string } } | null>(null);
  const passkeyOn = usePasskeyOn();
  const canDelete = useHasPermission('delete_booking');
  const [params, setParams] = useSearchParams();
  const navigate = useNavigate();
  const regKey = useRef(0);

  const reload = useCallback(async () => {
    try {
      const [next, c] = await Promise.all([loadLists(), dataApi.getBookingCounter()]);
      setLists(next);
      setCounter(c);
    } catch (err) {
      Toast.error(`Could not load rooms: ${errorText(err)}`);
    } finally {
      setLoading(false);
    }
  }, []);

  useEffect(() => {
    void reload();
  }, [reload]);

  // The board's first frame with its rooms, on the page's timeline (for the start's measurements).
  const drawn = useRef(false);
  useEffect(() => {
    if (drawn.current || lists.rooms.length === 0) return;
    drawn.current = true;
    requestAnimationFrame(() => performance.mark('rv:board'));
  }, [lists.rooms]);

  const openReg = (s: Omit<RegState, 'key'>) => setReg({ ...s, key: ++regKey.current });

  // Route parameters: ?checkin=true opens a fresh dialog, ?bookingId=<id> opens that booking once loaded.
  useEffect(() => {
    if (params.get('checkin') === 'true') {
      openReg({ booking: null, readOnly: false });
      const next = new URLSearchParams(params);
      next.delete('checkin');
      setParams(next, { replace: true });
    }
  }, [params, setParams]);
  useEffect(() => {
    const id = params.get('bookingId');
    if (!id || loading) return;
    const b = lists.bookings.find((x) => x.id === id);
    const next = new URLSearchParams(params);
    next.delete('bookingId');
    setParams(next, { replace: true });
    if (b) requestEdit(b);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [params, loading, lists.bookings]);

  const customers = useMemo(() => indexById(lists.customers), [lists.customers]);
  const roomIndex = useMemo(() => indexById(lists.rooms), [lists.rooms]);
  const typeIndex = useMemo(() => indexById(lists.roomTypes), [lists.roomTypes]);
  const floors = lists.floors ?? [];
  // The board re-renders on every keystroke in its searches; the booking list can be long, so the
  // scans over it below run only when the list (or what they depend on) changes.
  const arrivals = useMemo(() => lists.bookings.filter((b) => b.status === 'advance'), [lists.bookings]);
  const shownRooms = filterRooms(lists.rooms, { status: statusFilter, floor: floorFilter, search: roomSearch });
  const counts = statusCounts(lists.rooms, { floor: floorFilter, search: roomSearch });

  const bounds = historyBounds(range, new Date(), custom);
  // Years of past stays are scanned again only when what the list shows can change: a room or a
  // guest edited on the board matters to it only while a search or a sort looks at rooms or names.
  const searching = historySearch.trim() !== '';
  const searchContext = useMemo(
    () => (searching ? { customers, rooms: roomIndex } : NO_SEARCH_CONTEXT),
    [searching, customers, roomIndex],
  );
  // Only while the history is shown: the board's first drawing after sign-in does not scan them.
  const showingHistory = view === 'history';
  const rangeRows = useMemo(
    () => (showingHistory ? historyRows(lists.bookings, bounds, historySearch, searchContext) : NO_ROWS),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [showingHistory, lists.bookings, range, custom, historySearch, searchContext],
  );
  const sortByGuest = sort?.key === 'guest' ? customers : null;
  const sortByRooms = sort?.key === 'rooms' ? roomIndex : null;
  const sortedRows = useMemo(
    () =>
      sortRows(rangeRows, sort, (b, key) => {
        switch (key) {
          case 'id': return b.id;
          case 'guest': return sortByGuest?.get(b.customerId)?.name;
          case 'in': return Date.parse(b.checkInDate);
          case 'out': return Date.parse(b.checkOutDate);
          case 'rooms': return sortByRooms ? roomNumbers(b, sortByRooms).join(', ') : '';
        }
      }),
    [rangeRows, sort, sortByGuest, sortByRooms],
  );
  const anyCheckedOut = useMemo(() => lists.bookings.some((b) => b.status === 'checked-out'), [lists.bookings]);
  // Availability is built when the calendar or a registration first asks, once per load of the lists.
  const today = dayOfInstant(new Date());
  const availability = useMemo(
    () => availabilitySource({ bookings: lists.bookings, rooms: lists.rooms, roomTypes: lists.roomTypes, today }),
    [lists.bookings, lists.rooms, lists.roomTypes, today],
  );
  // Reading years of bookings is most of building it: that is done while the page is idle, a
  // slice at a time, so the calendar's first opening and the first overbooking check find it built.
  useEffect(() => {
    if (loading || typeof requestIdleCallback !== 'function') return;
    let handle = 0;
    const step = (deadline: IdleDeadline) => {
      if (!availability.prepare(() => deadline.timeRemaining() > 2)) handle = requestIdleCallback(step);
    };
    handle = requestIdleCallback(step);
    return () => cancelIdleCallback(handle);
  }, [availability, loading]);
  const calendarFilter = useMemo(() => ({ floor: floorFilter, search: roomSearch }), [floorFilter, roomSearch]);

  const guestName = (b: Booking) => customers.get(b.customerId)?.name;

  /** A bar of the calendar: a stay in house opens as its tile does, a reservation as its Arrivals card, a past stay read-only. */
  function openFromCalendar(b: Booking) {
    if (b.status === 'checked-in') openReg({ booking: b, readOnly: false });
    else if (b.status === 'checked-out') openReg({ booking: b, readOnly: true });
    else requestEdit(b);
  }

  function requestEdit(b: Booking) {
    if (SecurityPasskey.isEnabled()) setPasskey({ kind: 'edit', booking: b });
    else openReg({ booking: b, readOnly: false });
  }

  async function runDelete(b: Booking, withVoid: boolean) {
    try {
      await deleteBooking(deskEnv, b, { voidRecord: withVoid, guest: customers.get(b.customerId) });
    } catch (err) {
      Toast.error(`Delete failed: ${errorText(err)}`);
    }
    await reload();
  }

  async function requestDelete(b: Booking) {
    if (SecurityPasskey.isEnabled()) {
      setPasskey({ kind: 'delete', booking: b });
      return;
    }
    const yes = await confirmDialog({
      title: 'Delete Booking',
      message: `Are you sure you want to delete the booking for ${guestName(b) ?? 'Guest'}?`,
      confirmLabel: 'Delete',
      danger: true,
    });
    if (yes) await runDelete(b, false);
  }

  async function clickTile(room: Room) {
    switch (room.status) {
      case 'available':
        openReg({ booking: null, readOnly: false, roomId: room.id });
        return;
      case 'occupied': {
        const b = activeBookingForRoom(lists.bookings, room.id);
        if (b) {
          openReg({ booking: b, readOnly: false });
          return;
        }
        const last = latestBookingForRoom(lists.bookings, room.id);
        const yes = await confirmDialog({
          title: `Room ${room.number} is in an inconsistent state`,
          message: stuckRoomMessage(room.number, last, last ? customers.get(last.customerId) : undefined),
          confirmLabel: 'Reset to Available',
          cancelLabel: 'Cancel',
        });
        if (!yes) return;
        try {
          await resetStuckRoom(deskEnv, room, last);
          Toast.success(`Room ${room.number} is now available`);
        } catch (err) {
          Toast.error(`Could not reset room ${room.number}: ${errorText(err)}`);
        }
        await reload();
        return;
      }
      case 'cleaning':
        setHousekeeping({ room, note: '' });
        return;
      case 'maintenance':
        setHousekeeping({ room, note: room.maintenanceNote ?? '' });
        return;
    }
  }

  async function applyHk() {
    if (!housekeeping) return;
    try {
      await applyHousekeeping(deskEnv, housekeeping.room, housekeeping.note);
    } catch (err) {
      Toast.error(`Save failed: ${errorText(err)}`);
    }
    setHousekeeping(null);
    await reload();
  }

  const exportRows = () =>
    rangeRows.map((b) =>
      historyExportRow(b, {
        rooms: roomIndex, roomTypes: typeIndex, customers,
        addons: indexById(lists.addons), services: indexById(lists.services),
      }),
    );
  async function doExport(kind: 'csv' | 'pdf') {
    const rows = exportRows();
    if (!rows.length) {
      Toast.warn('No data in selected range');
      return;
    }
    const base = exportBaseName(range, custom);
    if (kind === 'csv') await exportCsv(rows, base);
    else await exportPdf(rows, base, 'Booking History Report');
  }

  const later = (fn: () => void) => setTimeout(fn, 80);

  return (
    <section className="fo-reception">
      <header className="fo-head">
        <h1>Room Operations</h1>
        <div className="fo-head-actions">
          <button type="button" className="rv-btn" onClick={() => setArrivalsOpen(true)}>
            Arrivals <span className="fo-count" data-testid="arrivals-count">{arrivals.length}</span>
          </button>
          <input className="fo-search" placeholder="Room search..." value={roomSearch} onChange={(e) => setRoomSearch(e.target.value)} />
          <button type="button" className="rv-btn" onClick={() => navigate('/guests')}>Guest Ledger</button>
          <button
            type="button"
            className="rv-btn"
            title="Control Panel"
            onClick={() => (SecurityPasskey.isEnabled() ? setPasskey({ kind: 'settings' }) : navigate('/admin'))}
          >
            Settings
          </button>
        </div>
      </header>

      <div className="fo-filters">
        {/* The chips filter today's tiles by status; the calendar has no use for them. */}
        <div className="fo-chips" role="group" aria-label="Status filter" style={view === 'calendar' ? { display: 'none' } : undefined}>
          {STATUS_FILTERS.map((s) => (
            <button
              key={s}
              type="button"
              className={`fo-chip${statusFilter === s ? ' is-on' : ''}`}
              data-status={s}
              title={`${counts[s]} ${counts[s] === 1 ? 'room' : 'rooms'}`}
              onClick={() => setStatusFilter(s)}
            >
              {s === 'all' ? null : (
                <span className={`fo-chip-key fo-${s}`} aria-hidden="true"><RoomStatusIcon status={s} /></span>
              )}
              {s.toUpperCase()}
              <span className="fo-chip-count" aria-hidden="true">{counts[s]}</span>
            </button>
          ))}
        </div>
        <select aria-label="Floor" value={floorFilter} onChange={(e) => setFloorFilter(e.target.value)}>
          <option value="all">All Floors</option>
          {floors.map((f) => (
            <option key={f.id} value={f.name}>{f.name}</option>
          ))}
        </select>
        <div className="fo-mode" role="group" aria-label="View">
          <button type="button" className={view === 'operations' ? 'is-on' : ''} onClick={() => setView('operations')}>Operations</button>
          <button type="button" className={view === 'calendar' ? 'is-on' : ''} onClick={() => setView('calendar')}>Calendar</button>
          <button type="button" className={view === 'history' ? 'is-on' : ''} onClick={() => setView('history')}>History</button>
        </div>
      </div>

      {view === 'operations' ? (
        loading ? (
          <div className="fo-board" aria-busy="true">
            <p className="fo-loading">Loading rooms…</p>
            {Array.from({ length: 24 }, (_, i) => (
              <div key={i} className="fo-tile fo-tile-placeholder" />
            ))}
          </div>
        ) : shownRooms.length === 0 ? (
          <div className="rv-empty">
            {lists.rooms.length === 0 ? (
              <>
                <h3>No rooms configured</h3>
                <p>Add your floors and rooms in the Admin panel before checking guests in.</p>
              </>
            ) : (
              <>
                <h3>No rooms match this filter</h3>
                <p>Try a different floor, room type, or status filter.</p>
              </>
            )}
          </div>
        ) : (
          <div className="fo-board">
            {shownRooms.map((r) => (
              <button
                key={r.id}
                type="button"
                className={`fo-tile fo-${r.status}`}
                data-testid={`room-${r.number}`}
                data-status={r.status}
                title={r.status === 'maintenance' ? r.maintenanceNote : undefined}
                onClick={() => void clickTile(r)}
              >
                <small>{typeIndex.get(r.typeId)?.name ?? ''}</small>
                <strong>{r.number}</strong>
                {r.status in STATUS_MARKS ? (
                  <span className="fo-status-mark" title={STATUS_MARKS[r.status as keyof typeof STATUS_MARKS].label}>
                    <RoomStatusIcon status={r.status} />
                    <span className="fo-sr-only">{STATUS_MARKS[r.status as keyof typeof STATUS_MARKS].label}</span>
                  </span>
                ) : null}
                {r.status === 'occupied' ? <span className="fo-edit-mark" aria-hidden="true"><PencilIcon /></span> : null}
              </button>
            ))}
          </div>
        )
      ) : view === 'calendar' ? (
        loading ? (
          <p className="fo-loading" aria-busy="true">Loading rooms…</p>
        ) : lists.rooms.length === 0 ? (
          <div className="rv-empty">
            <h3>No rooms configured</h3>
            <p>Add your floors and rooms in the Admin panel before checking guests in.</p>
          </div>
        ) : (
          <RoomCalendar
            source={availability}
            rooms={lists.rooms}
            floors={floors}
            customers={customers}
            filter={calendarFilter}
            onOpenBooking={openFromCalendar}
            onRegister={(start) => openReg({ booking: null, readOnly: false, start })}
          />
        )
      ) : (
        <div className="fo-history">
          <div className="fo-history-bar">
            <div className="fo-chips" role="group" aria-label="Range">
              {(['all', 'today', 'week', 'month', 'year', 'custom'] as const).map((r) => (
                <button key={r} type="button" className={`fo-chip${range === r ? ' is-on' : ''}`} onClick={() => setRange(r)}>
                  {r[0].toUpperCase() + r.slice(1)}
                </button>
              ))}
            </div>
            {range === 'custom' ? (
              <span className="fo-inline">
                <input type="date" aria-label="From" value={custom.from} onChange={(e) => setCustom((c) => ({ ...c, from: e.target.value }))} />
                <input type="date" aria-label="To" value={custom.to} onChange={(e) => setCustom((c) => ({ ...c, to: e.target.value }))} />
              </span>
            ) : null}
            <input className="fo-search" placeholder="Search guest, phone, booking ID, room..." value={historySearch} onChange={(e) => setHistorySearch(e.target.value)} />
            <span className="fo-count-text">{rangeRows.length} Records</span>
            <button type="button" className="rv-btn rv-btn-small" onClick={() => void doExport('csv')}>CSV</button>
            <button type="button" className="rv-btn rv-btn-small" onClick={() => void doExport('pdf')}>PDF</button>
          </div>
          <div className="rv-table-wrap">
            <table className="rv-table fo-history-table">
              <thead>
                <tr>
                  <SortHeader label="Receipt No" col="id" sort={sort} onSort={(k) => setSort((s) => nextSort(s, k))} />
                  <SortHeader label="Guest Name" col="guest" sort={sort} onSort={(k) => setSort((s) => nextSort(s, k))} />
                  <SortHeader label="Check-In" col="in" sort={sort} onSort={(k) => setSort((s) => nextSort(s, k))} />
                  <SortHeader label="Check-Out" col="out" sort={sort} onSort={(k) => setSort((s) => nextSort(s, k))} />
                  <SortHeader label="Rooms" col="rooms" sort={sort} onSort={(k) => setSort((s) => nextSort(s, k))} />
                  <th>Actions</th>
                </tr>
              </thead>
              <tbody>
                {sortedRows.length === 0 ? (
                  <tr>
                    <td colSpan={6} className="rv-empty-cell">
                      {anyCheckedOut ? 'No records match the selected filters' : 'No past booking history found'}
                    </td>
                  </tr>
                ) : (
                  sortedRows.map((b) => {
                    const g = customers.get(b.customerId);
                    return (
                      <tr key={b.id}>
                        <td>{b.id}</td>
                        <td>
                          {g?.name ?? 'Unknown Guest'}
                          {g?.phone ? <small className="fo-sub">{g.phone}</small> : null}
                        </td>
                        <td>{formatListDate(b.checkInDate)} {timeOfDay(b.checkInDate, b.checkInTime)}</td>
                        <td>{formatListDate(b.checkOutDate)} {timeOfDay(b.checkOutDate, b.checkOutTime)}</td>
                        <td>{roomNumbers(b, roomIndex).join(', ')}</td>
                        <td>
                          <div className="fo-actions">
                            <button type="button" className="rv-btn rv-btn-small" onClick={() => openReg({ booking: b, readOnly: true })}>View</button>
                            <button type="button" className="rv-btn rv-btn-small" title={passkeyOn ? 'Edit (requires passkey)' : 'Edit'} onClick={() => requestEdit(b)}>Edit</button>
                            <button type="button" className="rv-btn rv-btn-small" onClick={() => openReg({ booking: b, readOnly: true, preview: true })}>Print Preview</button>
                            {canDelete ? (
                              <button type="button" className="rv-btn rv-btn-small rv-btn-danger" onClick={() => void requestDelete(b)}>Delete</button>
                            ) : null}
                          </div>
                        </td>
                      </tr>
                    );
                  })
                )}
              </tbody>
            </table>
          </div>
        </div>
      )}

      {arrivalsOpen ? (
        <Modal title="Expected Guests" onClose={() => setArrivalsOpen(false)} width={640}>
          {arrivals.length === 0 ? (
            <p className="rv-empty">No pending arrivals</p>
          ) : (
            <ul className="fo-arrivals">
              {arrivals.map((b) => {
                const m = b.members ?? { males: 0, females: 0, children: 0 };
                return (
                  <li key={b.id} className="fo-arrival" data-testid={`arrival-${b.id}`}>
                    <button type="button" className="fo-arrival-main" onClick={() => { setArrivalsOpen(false); requestEdit(b); }}>
                      <strong>{guestName(b) ?? 'Unknown Guest'}</strong>
                      <span>{formatDayMonth(b.checkInDate)}</span>
                      <span>{(m.males || 0) + (m.females || 0) + (m.children || 0)} Guests</span>
                      <span>{b.bookingDate ? timeOfDay(b.bookingDate) : 'N/A'}</span>
                      <span>₹{b.advancePayment || 0}</span>
                    </button>
                    <button type="button" className="rv-btn rv-btn-small" onClick={() => { setArrivalsOpen(false); requestEdit(b); }}>Edit</button>
                    <button type="button" className="rv-btn rv-btn-small" onClick={() => setReceipt({ booking: b })}>Print Receipt</button>
                    {canDelete ? (
                      <button type="button" className="rv-btn rv-btn-small rv-btn-danger" onClick={() => { setArrivalsOpen(false); void requestDelete(b); }}>Delete</button>
                    ) : null}
                  </li>
                );
              })}
            </ul>
          )}
        </Modal>
      ) : null}

      {housekeeping ? (
        <Modal
          title={`Room ${housekeeping.room.number} — Housekeeping`}
          onClose={() => setHousekeeping(null)}
          width={440}
          footer={
            <>
              <button type="button" className="rv-btn" onClick={() => setHousekeeping(null)}>Cancel</button>
              <button type="submit" form="fo-hk-form" className={`rv-btn ${housekeeping.note.trim() ? 'rv-btn-danger' : 'rv-btn-primary'}`}>
                {housekeeping.note.trim() ? '🔧 Flag for Maintenance' : '✓ Mark as Available'}
              </button>
            </>
          }
        >
          <form id="fo-hk-form" onSubmit={(e) => { e.preventDefault(); void applyHk(); }}>
            <label className="rv-field">
              <span>Issue / Note <small>(leave blank to mark available immediately)</small></span>
              <input
                data-autofocus
                placeholder="e.g. AC not cooling, tap leaking"
                value={housekeeping.note}
                onChange={(e) => setHousekeeping({ ...housekeeping, note: e.target.value })}
              />
            </label>
            <p className="fo-hint">{housekeeping.note.trim() ? 'Will be flagged for maintenance (red)' : 'No note → marked available (green)'}</p>
          </form>
        </Modal>
      ) : null}

      {passkey ? (
        <PasskeyPrompt
          heading="Security Clearance"
          caption={passkey.kind === 'settings' ? 'Admin access' : 'Deletion action'}
          confirmLabel={passkey.kind === 'settings' ? 'Enter Panel' : 'Confirm Delete'}
          wrongKeyMessage="Incorrect security passkey"
          onCancel={() => setPasskey(null)}
          onVerified={async () => {
            const p = passkey;
            setPasskey(null);
            if (p.kind === 'settings') navigate('/admin');
            else if (p.kind === 'edit' && p.booking) openReg({ booking: p.booking, readOnly: false });
            else if (p.kind === 'delete' && p.booking) await runDelete(p.booking, true);
          }}
        />
      ) : null}

      {reg ? (
        <RegistrationDialog
          key={reg.key}
          api={dataApi}
          lists={lists}
          booking={reg.booking}
          readOnly={reg.readOnly}
          initialRoomId={reg.roomId}
          start={reg.start}
          availability={availability.recent}
          openPreview={reg.preview}
          counter={counter}
          onClose={(result) => {
            const wasReadOnly = reg.readOnly;
            setReg(null);
            if (result?.ok) {
              void reload();
              if (result.openReceipt && result.booking) {
                const b = result.booking;
                setReceipt({
                  booking: b,
                  fresh: reg.booking ? undefined : { arrivalTime: b.checkInTime, checkoutTime: b.checkOutTime, paymentMode: b.advancePaymentMode || 'Cash' },
                });
              }
            } else if (result?.progress) {
              void reload();
            } else if (wasReadOnly) {
              later(() => void reload());
            }
          }}
          onAdvanceReceipt={(b) => setReceipt({ booking: b })}
          onGoToCheckout={(b) => {
            setReg(null);
            navigate(`/billing?bookingId=${encodeURIComponent(b.id)}`);
          }}
        />
      ) : null}

      {receipt ? <AdvanceReceipt {...receipt} lists={lists} onClose={() => { setReceipt(null); later(() => void reload()); }} /> : null}
    </section>
  );
}

function AdvanceReceipt({ booking, fresh, lists, onClose }: { booking: Booking; fresh?: { arrivalTime: string; checkoutTime: string; paymentMode: string }; lists: DeskLists; onClose(): void }) {
  const guest = lists.customers.find((c) => c.id === booking.customerId);
  useEffect(() => {
    if (!booking.id) {
      Toast.error('Cannot print receipt — booking has no reference number. Save the booking first.');
      onClose();
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  if (!booking.id) return null;
  const data = advanceReceiptData({ booking, guest, rooms: lists.rooms, signedInName: Auth.getCurrentUser()?.displayName, fresh });
  const format = lists.printConfig?.format || 'half_a4';
  return (
    <Modal
      top
      title="Advance Receipt"
      subtitle={`Receipt No: ${booking.id}`}
      onClose={onClose}
      width={900}
      footer={
        <>
          <SendButtons
            email={guest?.email}
            phone={guest?.phone}
            message={{
              reference: booking.id,
              body: messageBody({ hotelName: data.hotelName, type: 'advance', reference: booking.id, guestName: guest?.name ?? '', total: Number(booking.advancePayment) || 0, paymentMode: data.paymentMode }),
            }}
          />
          <button type="button" className="rv-btn rv-btn-primary" onClick={() => void printStayDocument({ data, company: lists.company, printConfig: lists.printConfig, format })}>
            Print
          </button>
          <button type="button" className="rv-btn" aria-label="Close" onClick={onClose}>×</button>
        </>
      }
    >
      <StayDocument data={data} company={lists.company} printConfig={lists.printConfig} format={format} />
    </Modal>
  );
}

