// The room calendar of the Reception page: rooms by type and floor down the side, days across,
// a bar for every stay from arrival to departure, and under each room type the reservations still
// waiting for a room. Only the rows and days in view are drawn. The mouse drags over free nights
// to start a registration; the keyboard moves a cell cursor with the arrow keys and acts on Enter.

import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { flushSync } from 'react-dom';
import { observeElementOffset, useVirtualizer } from '@tanstack/react-virtual';
import { DateField } from '../../shared/DateTimeFields';
import { Modal } from '../../shared/Modal';
import { Toast } from '../../shared/toast';
import { exportCsv, savePdf } from '../../shared/exportTable';
import {
  availabilityOn,
  availabilityRows,
  dateOfDay,
  dayOfDate,
  dayParts,
  formatDay,
  formatNights,
  staysBetween,
  weekdayOfDay,
  type Availability,
  type AvailabilitySource,
} from '../rules/availability';
import { STATUS_MARKS } from '../rules/board';
import { RoomStatusIcon } from '../../shared/icons';
import type { Booking, Floor, Guest, Room } from '../../books/records';
import type { RegistrationStart } from '../reception/reservation';
import {
  calendarRows,
  cellSentence,
  dayLabel,
  freeRun,
  isSelectable,
  overbookedDay,
  OVERBOOKED_MARK,
  registrationFor,
  roomBars,
  ROW_HEIGHT,
  rowAt,
  rowTops,
  STAY_MARKS,
  stayDetails,
  typeDayDetails,
  untypedCounts,
  waitingDetails,
  waitingOn,
  type CalendarRow,
  type CellContext,
} from './layout';
import './calendar.css';

const LABEL_W = 128;
const HEAD_H = 46;
export const ZOOMS = [7, 14, 30] as const;
export type Zoom = (typeof ZOOMS)[number];

export interface RoomCalendarProps {
  source: AvailabilitySource;
  rooms: readonly Room[];
  floors: readonly Floor[];
  customers: ReadonlyMap<string, Guest>;
  /** The page's floor choice and room search. */
  filter: { floor: string; search: string };
  onOpenBooking(b: Booking): void;
  onRegister(start: RegistrationStart): void;
}

// ------------------------------------------------------------------------------------------ tooltip

interface Tip {
  x: number;
  y: number;
  title: string;
  lines: string[];
}

/** The hover card lives outside the grid's state: moving the pointer never redraws the grid. */
function tipStore() {
  let tip: Tip | null = null;
  const listeners = new Set<() => void>();
  return {
    get: () => tip,
    set(next: Tip | null) {
      if (next === tip || (!next && !tip)) return;
      tip = next;
      for (const l of listeners) l();
    },
    subscribe(l: () => void) {
      listeners.add(l);
      return () => listeners.delete(l);
    },
  };
}
type TipStore = ReturnType<typeof tipStore>;

function HoverCard({ store }: { store: TipStore }) {
  const tip = useSyncExternalStore(store.subscribe, store.get);
  if (!tip) return null;
  const x = Math.min(tip.x, window.innerWidth - 300);
  const y = tip.y + 140 > window.innerHeight ? Math.max(8, tip.y - 150) : tip.y;
  return (
    <div className="fo-cal-tip" role="tooltip" style={{ left: Math.max(8, x), top: y }}>
      <strong>{tip.title}</strong>
      {tip.lines.map((l) => (
        <span key={l}>{l}</span>
      ))}
    </div>
  );
}

// ------------------------------------------------------------------------------------------ rows

interface RowProps {
  row: CalendarRow;
  top: number;
  width: number;
  /** Days drawn: [from, to). Room rows get whole weeks around the days in view, so a scroll
   *  redraws them once a week; the rows of figures get the days in view. */
  from: number;
  to: number;
  spanStart: number;
  colW: number;
  a: Availability;
  ctx: CellContext;
}

const CalendarRowView = memo(function CalendarRowView({ row, top, width, from, to, spanStart, colW, a, ctx }: RowProps) {
  const x = (day: number) => LABEL_W + (day - spanStart) * colW;
  const days: number[] = [];
  for (let d = from; d < to; d++) days.push(d);
  const style = { top, height: ROW_HEIGHT[row.kind], width };
  switch (row.kind) {
    case 'type': {
      const line = a.types[row.typeIndex];
      return (
        <div className="fo-cal-row fo-cal-type" style={style}>
          <div className="fo-cal-label">
            <strong>{row.label}</strong> <small>{line.roomIds.length} {line.roomIds.length === 1 ? 'room' : 'rooms'}</small>
          </div>
          {days.map((d) => {
            const v = availabilityOn(a, row.typeIndex, d);
            const over = v.free < 0;
            return (
              <div
                key={d}
                className={`fo-cal-free${over ? ' is-over' : v.free === 0 ? ' is-full' : ''}`}
                data-type={row.typeIndex}
                data-day={d}
                data-overbooked={over || undefined}
                style={{ left: x(d), width: colW }}
              >
                {over ? (
                  <span className="fo-cal-over-value">
                    {v.free}
                  </span>
                ) : (
                  v.free
                )}
              </div>
            );
          })}
        </div>
      );
    }
    case 'floor':
      return (
        <div className="fo-cal-row fo-cal-floor" style={style}>
          <div className="fo-cal-label">{row.label}</div>
        </div>
      );
    case 'room': {
      const status = STATUS_MARKS[row.room.status as keyof typeof STATUS_MARKS];
      return (
        <div className="fo-cal-row fo-cal-room" style={style} data-room={row.room.number}>
          <div className="fo-cal-label">
            <strong>{row.room.number}</strong>
            {status ? (
              <span className={`fo-cal-room-status fo-${row.room.status}`} role="img" aria-label={`Today: ${status.label}`} title={`Today: ${status.label}`}>
                <RoomStatusIcon status={row.room.status} />
              </span>
            ) : null}
          </div>
          {roomBars(a, row.room.id, from, to).map((bar) => {
            const s = bar.stay;
            const overstay = s.kind === 'in-house' && s.end > s.expectedEnd;
            return (
              <div
                key={s.id}
                className={`fo-cal-bar is-${s.kind}${bar.clash ? ` is-clash lane-${bar.lane}` : ''}${bar.from > s.start ? ' is-cut' : ''}`}
                data-stay={s.id}
                style={{ left: x(bar.from) + 2, width: Math.max(4, (bar.to - bar.from) * colW - 4) }}
              >
                {overstay && s.expectedEnd < bar.to ? (
                  <span className="fo-cal-overstay" style={{ left: Math.max(0, (s.expectedEnd - bar.from) * colW - 2) }} aria-hidden="true" />
                ) : null}
                {/* The stay's mark is the text's background (see the style sheet). */}
                <span className="fo-cal-bar-text">
                  {ctx.guestName(s.booking)}
                </span>
              </div>
            );
          })}
        </div>
      );
    }
    case 'waiting':
    case 'untyped': {
      const counts = row.kind === 'untyped' ? untypedCounts(a, from, to) : null;
      return (
        <div className={`fo-cal-row fo-cal-${row.kind}`} style={style}>
          <div className="fo-cal-label">{row.kind === 'waiting' ? 'Unassigned' : 'No room type'}</div>
          {days.map((d) => {
            const n = row.kind === 'waiting' ? availabilityOn(a, row.typeIndex, d).unassigned : counts![d - from];
            if (!n) return null;
            return (
              <div key={d} className="fo-cal-count" data-waiting={row.kind === 'waiting' ? row.typeIndex : 'untyped'} data-day={d} style={{ left: x(d) + 2, width: colW - 4 }}>
                {n}
              </div>
            );
          })}
        </div>
      );
    }
  }
});

// ------------------------------------------------------------------------------------------ the view

interface Cell {
  row: number;
  day: number;
}
interface Selection {
  row: number;
  anchor: number;
  from: number;
  to: number;
}

export function RoomCalendar({ source, rooms, floors, customers, filter, onOpenBooking, onRegister }: RoomCalendarProps) {
  const [zoom, setZoom] = useState<Zoom>(14);
  const [history, setHistory] = useState(() => source.hasFull());
  const [loadingHistory, setLoadingHistory] = useState(false);
  const [extraEnd, setExtraEnd] = useState(0);
  const [viewW, setViewW] = useState(0);
  const [cursor, setCursor] = useState<Cell | null>(null);
  const [selection, setSelection] = useState<Selection | null>(null);
  const [waitingList, setWaitingList] = useState<{ typeIndex: number | null; day: number } | null>(null);
  const scroller = useRef<HTMLDivElement>(null);
  const canvas = useRef<HTMLDivElement>(null);
  const tips = useMemo(tipStore, []);
  const drag = useRef<{ row: number; anchor: number; moved: boolean } | null>(null);
  const hovered = useRef('');
  const keyboardFocus = useRef(false);
  const pendingDay = useRef<number | null>(null);
  const placed = useRef<{ spanStart: number; colW: number } | null>(null);
  // Where the grid is scrolled across, once placed: the days drawn follow it. Days have one width,
  // so they need no measuring; the rows, of several heights, have a virtualiser.
  const [scrollX, setScrollX] = useState<number | null>(null);

  const a = history ? source.full() : source.recent();
  const today = a.today;
  const spanStart = history ? Math.min(a.from, today - 31) : a.since;
  const spanEnd = Math.max(a.to, today + 366, extraEnd) + 31;
  const dayCount = spanEnd - spanStart;
  const colW = viewW ? Math.max(22, (viewW - LABEL_W) / zoom) : 0;

  const ctx: CellContext = useMemo(() => {
    const numbers = new Map(rooms.map((r) => [r.id, r.number] as const));
    return { guestName: (b) => customers.get(b.customerId)?.name || 'Unknown Guest', roomNumber: (id) => numbers.get(id) ?? '' };
  }, [customers, rooms]);
  const rows = useMemo(() => calendarRows(a, rooms, floors, filter), [a, rooms, floors, filter]);
  const { tops, height: rowsHeight } = useMemo(() => rowTops(rows), [rows]);
  const width = LABEL_W + dayCount * colW;

  // Until the grid is measured, the window's size stands in for it: the first drawing then already
  // holds about the rows and days that will show.
  const initialRect = { width: window.innerWidth, height: window.innerHeight };
  const rowV = useVirtualizer({
    initialRect,
    count: rows.length,
    getScrollElement: () => scroller.current,
    estimateSize: (i) => ROW_HEIGHT[rows[i].kind],
    getItemKey: (i) => rows[i].key,
    overscan: 6,
    // The rows' virtualiser hears every scroll of the grid; one across moves no row, and passed on
    // it would redraw the grid twice (scrolling, then stopped) on top of the days' own redraw.
    observeElementOffset: (instance, report) => {
      let top: number | null = null;
      let scrolling = false;
      return observeElementOffset(instance, (offset, isScrolling) => {
        if (offset === top && (isScrolling || !scrolling)) return;
        top = offset;
        scrolling = isScrolling;
        report(offset, isScrolling);
      });
    },
    paddingStart: HEAD_H,
    scrollPaddingStart: HEAD_H,
  });
  useLayoutEffect(() => {
    rowV.measure();
  }, [rows, rowV]);

  // The grid fills the page's scrolling area below the tools, whatever the window's size.
  const [height, setHeight] = useState<number | undefined>(undefined);
  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const fit = () => {
      setViewW(el.clientWidth);
      const page = el.closest('.rv-content');
      if (!page) return;
      const top = el.getBoundingClientRect().top - page.getBoundingClientRect().top + page.scrollTop;
      setHeight(Math.max(260, page.clientHeight - top - 56));
    };
    const ro = new ResizeObserver(fit);
    ro.observe(el);
    window.addEventListener('resize', fit);
    fit();
    return () => {
      ro.disconnect();
      window.removeEventListener('resize', fit);
    };
  }, []);

  const firstDayOf = useCallback(
    (left: number, start = spanStart, w = colW) => (w ? start + Math.round(left / w) : today),
    [spanStart, colW, today],
  );
  // Keep the first day in view across a zoom, a longer span or a jump.
  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el || !colW) return;
    const prev = placed.current;
    const pending = pendingDay.current;
    const wanted = pending ?? (prev ? prev.spanStart + el.scrollLeft / prev.colW : today);
    // A jump waits for the days it needs: a redraw while the history or the later days are still
    // on their way (the note that says so changes the layout) must not use it up short of them.
    const waiting = pending != null && ((pending < spanStart && !history) || pending + zoom > spanEnd);
    if (!waiting) pendingDay.current = null;
    // A day before the first stay on file shows the first day there is.
    const day = Math.max(spanStart, wanted);
    const x = Math.round((day - spanStart) * colW);
    el.scrollLeft = x;
    setScrollX(x);
    placed.current = { spanStart, colW };
  }, [spanStart, spanEnd, colW, today, history, zoom]);

  const firstDay = firstDayOf(scrollX ?? 0);
  const shownFrom = colW ? Math.max(spanStart, spanStart + Math.floor((scrollX ?? 0) / colW) - 2) : firstDay;
  const shownTo = colW ? Math.min(spanEnd, spanStart + Math.ceil(((scrollX ?? 0) + viewW - LABEL_W) / colW) + 2) : firstDay + zoom;
  // Rooms draw the whole weeks that hold the days in view, so a scroll redraws them once a week
  // and only the headings and column lines in between. (A wider margin of weeks only adds bars
  // to the first drawing: the redraws come as often.)
  const weekOf = (day: number) => spanStart + Math.floor((day - spanStart) / 7) * 7;
  const drawFrom = Math.max(spanStart, weekOf(shownFrom));
  const drawTo = Math.min(spanEnd, weekOf(shownTo - 1) + 7);

  const loadHistory = useCallback(
    (keepDay: number) => {
      if (history) return;
      pendingDay.current = keepDay;
      if (loadingHistory) return;
      setLoadingHistory(true);
      // Let the note paint before the whole history is read.
      setTimeout(() => {
        setHistory(true);
        setLoadingHistory(false);
      }, 30);
    },
    [history, loadingHistory],
  );

  // The days drawn follow the scroll in the same frame; scrolled to the first day read, the
  // history before it is read.
  const onScroll = () => {
    const el = scroller.current;
    if (!el || !placed.current) return;
    const x = el.scrollLeft;
    flushSync(() => setScrollX(x));
    // A jump on its way owns where the view goes; its own scroll to the first day read must not
    // replace the day it asked for.
    if (!history && colW && x < 2 * colW && pendingDay.current == null) loadHistory(firstDayOf(x));
  };

  const jumpTo = useCallback(
    (day: number) => {
      const el = scroller.current;
      if (!el || !Number.isFinite(day)) return;
      if (day < spanStart) {
        if (history) day = spanStart;
        else return loadHistory(day);
      }
      if (day + zoom > spanEnd) {
        pendingDay.current = day;
        setExtraEnd(day + zoom);
        return;
      }
      el.scrollLeft = Math.round((day - spanStart) * colW);
    },
    [spanStart, spanEnd, history, loadHistory, zoom, colW],
  );

  // ---------------------------------------------------------------------------------- cells

  const cellAt = (clientX: number, clientY: number): Cell | null => {
    const el = scroller.current;
    const c = canvas.current;
    if (!el || !c || !colW) return null;
    const rect = c.getBoundingClientRect();
    const x = clientX - rect.left;
    const y = clientY - rect.top;
    if (x - el.scrollLeft < LABEL_W || y - el.scrollTop < HEAD_H) return null;
    const row = rowAt(tops, rowsHeight, y - HEAD_H);
    if (row < 0) return null;
    const day = spanStart + Math.floor((x - LABEL_W) / colW);
    return day >= spanStart && day < spanEnd ? { row, day } : null;
  };

  const details = (cell: Cell, target?: Element | null): { title: string; lines: string[] } | null => {
    const row = rows[cell.row];
    const stayEl = target?.closest('[data-stay]');
    if (stayEl) {
      const s = a.stayById.get(stayEl.getAttribute('data-stay')!);
      return s ? stayDetails(a, s, ctx) : null;
    }
    switch (row?.kind) {
      case 'type':
        return typeDayDetails(a, row.typeIndex, cell.day);
      case 'room': {
        const here = staysBetween(a.byRoom.get(row.room.id), cell.day, cell.day + 1);
        return here.length ? stayDetails(a, here[0], ctx) : null;
      }
      case 'waiting':
        return waitingDetails(a, row.typeIndex, cell.day, ctx);
      default:
        return null;
    }
  };

  const cellBox = (cell: Cell) => ({ left: LABEL_W + (cell.day - spanStart) * colW, top: HEAD_H + tops[cell.row], height: ROW_HEIGHT[rows[cell.row].kind] });

  /** Shows the cursor's details beside it, as hover does for the pointer. */
  const tipAtCursor = (cell: Cell | null) => {
    const c = canvas.current;
    const d = cell ? details(cell) : null;
    if (!c || !cell || !d) return tips.set(null);
    const rect = c.getBoundingClientRect();
    const box = cellBox(cell);
    tips.set({ x: rect.left + box.left + colW + 6, y: rect.top + box.top + box.height + 4, ...d });
  };

  useEffect(() => {
    if (!keyboardFocus.current || !cursor) return;
    const id = requestAnimationFrame(() => tipAtCursor(cursor));
    return () => cancelAnimationFrame(id);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [cursor, a]);

  const ensureVisible = (cell: Cell) => {
    const el = scroller.current;
    if (!el || !colW) return;
    rowV.scrollToIndex(cell.row, { align: 'auto' });
    const left = (cell.day - spanStart) * colW;
    const viewDays = el.clientWidth - LABEL_W;
    if (left < el.scrollLeft) el.scrollLeft = left;
    else if (left + colW > el.scrollLeft + viewDays) el.scrollLeft = left + colW - viewDays;
  };

  const busy = (roomId: string, day: number) => staysBetween(a.byRoom.get(roomId), day, day + 1).length > 0;

  /** Moves the cursor; with `extend` on a room's free nights, the chosen nights grow with it. */
  const moveCursor = (cell: Cell, extend = false) => {
    const row = rows[cell.row];
    if (extend && cursor && row.kind === 'room' && cursor.row === cell.row) {
      const anchor = selection && selection.row === cell.row ? selection.anchor : cursor.day;
      if (!busy(row.room.id, anchor)) {
        const reach = freeRun(a, row.room.id, anchor, cell.day);
        setSelection({ row: cell.row, anchor, from: Math.min(anchor, reach), to: Math.max(anchor, reach) });
        cell = { row: cell.row, day: reach };
      }
    } else setSelection(null);
    setCursor(cell);
    ensureVisible(cell);
  };

  const register = (rowIndex: number, from: number, to: number) => {
    const row = rows[rowIndex];
    if (row?.kind !== 'room') return;
    const r = registrationFor(row.room, from, to, today);
    if ('warning' in r) Toast.warn(r.warning);
    else onRegister(r.start);
  };

  const openWaiting = (typeIndex: number | null, day: number) => {
    const list = typeIndex === null ? staysBetween(a.untyped, day, day + 1) : waitingOn(a, typeIndex, day);
    if (list.length === 1) onOpenBooking(list[0].booking);
    else if (list.length > 1) setWaitingList({ typeIndex, day });
  };

  /** Enter on the cursor: a booking opens, a count lists its reservations, free nights start a registration. */
  const act = () => {
    if (!cursor) return;
    const row = rows[cursor.row];
    if (row.kind === 'room') {
      if (selection && selection.row === cursor.row) return register(selection.row, selection.from, selection.to);
      const here = staysBetween(a.byRoom.get(row.room.id), cursor.day, cursor.day + 1);
      if (here.length) return onOpenBooking(here[here.length - 1].booking);
      return register(cursor.row, cursor.day, cursor.day);
    }
    if (row.kind === 'waiting') openWaiting(row.typeIndex, cursor.day);
    if (row.kind === 'untyped') openWaiting(null, cursor.day);
  };

  const nextRow = (from: number, step: number) => {
    for (let i = from + step; i >= 0 && i < rows.length; i += step) if (isSelectable(rows[i])) return i;
    return from;
  };

  const onKeyDown = (e: React.KeyboardEvent) => {
    if (!rows.length) return;
    keyboardFocus.current = true;
    const at = cursor ?? { row: nextRow(-1, 1), day: Math.max(firstDay, Math.min(today, firstDay + zoom - 1)) };
    const clampDay = (d: number) => Math.max(spanStart, Math.min(spanEnd - 1, d));
    switch (e.key) {
      case 'ArrowLeft':
      case 'ArrowRight':
        if (!cursor) moveCursor(at);
        else moveCursor({ row: at.row, day: clampDay(at.day + (e.key === 'ArrowLeft' ? -1 : 1)) }, e.shiftKey);
        break;
      case 'ArrowUp':
      case 'ArrowDown':
        moveCursor(cursor ? { row: nextRow(at.row, e.key === 'ArrowUp' ? -1 : 1), day: at.day } : at);
        break;
      case 'PageUp':
      case 'PageDown':
        moveCursor({ row: at.row, day: clampDay(at.day + (e.key === 'PageUp' ? -zoom : zoom)) });
        break;
      case 'Home':
        moveCursor({ row: at.row, day: today });
        break;
      case 'Enter':
        if (!cursor) moveCursor(at);
        else act();
        break;
      case 'Escape':
        if (!selection) return;
        setSelection(null);
        break;
      default:
        return;
    }
    e.preventDefault();
    e.stopPropagation();
  };

  const onPointerDown = (e: React.PointerEvent) => {
    if (e.button !== 0) return;
    keyboardFocus.current = false;
    const cell = cellAt(e.clientX, e.clientY);
    if (!cell) return;
    setCursor(cell);
    const row = rows[cell.row];
    const target = e.target as Element;
    if (row.kind !== 'room' || target.closest('[data-stay]')) {
      setSelection(null);
      return;
    }
    if (busy(row.room.id, cell.day)) return;
    drag.current = { row: cell.row, anchor: cell.day, moved: false };
    setSelection({ row: cell.row, anchor: cell.day, from: cell.day, to: cell.day });
    scroller.current?.setPointerCapture?.(e.pointerId);
  };

  const onPointerMove = (e: React.PointerEvent) => {
    const cell = cellAt(e.clientX, e.clientY);
    const d = drag.current;
    if (d) {
      const row = rows[d.row];
      if (!cell || row.kind !== 'room') return;
      const reach = freeRun(a, row.room.id, d.anchor, cell.day);
      if (reach !== d.anchor) d.moved = true;
      const from = Math.min(d.anchor, reach);
      const to = Math.max(d.anchor, reach);
      if (!selection || selection.from !== from || selection.to !== to) setSelection({ row: d.row, anchor: d.anchor, from, to });
      return;
    }
    const target = document.elementFromPoint(e.clientX, e.clientY);
    const key = cell ? `${cell.row}:${cell.day}:${target?.closest('[data-stay]')?.getAttribute('data-stay') ?? ''}` : '';
    if (key === hovered.current) return;
    hovered.current = key;
    const info = cell ? details(cell, target) : null;
    tips.set(info ? { x: e.clientX + 14, y: e.clientY + 18, ...info } : null);
  };

  const onPointerUp = () => {
    const d = drag.current;
    drag.current = null;
    if (d?.moved && selection) register(selection.row, selection.from, selection.to);
  };

  const onClick = (e: React.MouseEvent) => {
    const target = e.target as Element;
    const stay = target.closest('[data-stay]');
    if (stay) {
      const s = a.stayById.get(stay.getAttribute('data-stay')!);
      if (s) onOpenBooking(s.booking);
      return;
    }
    const count = target.closest('[data-waiting]');
    if (count) {
      const which = count.getAttribute('data-waiting')!;
      openWaiting(which === 'untyped' ? null : Number(which), Number(count.getAttribute('data-day')));
    }
  };

  const onDoubleClick = (e: React.MouseEvent) => {
    const cell = cellAt(e.clientX, e.clientY);
    const row = cell ? rows[cell.row] : null;
    if (!cell || row?.kind !== 'room' || (e.target as Element).closest('[data-stay]')) return;
    if (!busy(row.room.id, cell.day)) register(cell.row, cell.day, cell.day);
  };

  // ---------------------------------------------------------------------------------- exports

  const lastShown = firstDay + zoom;
  const exportAvailability = () =>
    exportCsv(availabilityRows(a, firstDay, lastShown), `Room_Availability_${dateOfDay(firstDay)}_to_${dateOfDay(lastShown - 1)}`);
  const exportPdf = async () => {
    const { buildCalendarPdf } = await import('./calendarPdf');
    await savePdf(`Room_Calendar_${dateOfDay(firstDay)}_to_${dateOfDay(lastShown - 1)}`, (company) =>
      buildCalendarPdf({ a, rows, from: firstDay, to: lastShown, ctx, company }),
    );
  };

  // ---------------------------------------------------------------------------------- drawing

  // Nothing is drawn until the width of a day is known and the grid is placed on its first day.
  const drawn = colW > 0 && scrollX !== null;
  const headDays: number[] = [];
  if (drawn) for (let d = shownFrom; d < shownTo; d++) headDays.push(d);
  const sentence = cursor && rows[cursor.row] ? cellSentence(a, rows[cursor.row], cursor.day, ctx) : '';
  const selectionText =
    selection && rows[selection.row]?.kind === 'room'
      ? `Room ${(rows[selection.row] as Extract<CalendarRow, { kind: 'room' }>).room.number} · ${formatNights(selection.from, selection.to + 1)} (${selection.to - selection.from + 1} ${selection.to === selection.from ? 'night' : 'nights'}) — Enter or a double-click registers the stay`
      : null;

  return (
    <div className="fo-cal">
      <div className="fo-cal-bar-tools">
        <div className="fo-cal-nav" role="group" aria-label="Move through the calendar">
          <button type="button" className="rv-btn rv-btn-small" aria-label={`Back ${zoom} days`} title={`Back ${zoom} days`} onClick={() => jumpTo(firstDay - zoom)}>‹</button>
          <button type="button" className="rv-btn rv-btn-small" onClick={() => jumpTo(today)}>Today</button>
          <button type="button" className="rv-btn rv-btn-small" aria-label={`Forward ${zoom} days`} title={`Forward ${zoom} days`} onClick={() => jumpTo(firstDay + zoom)}>›</button>
        </div>
        <DateField className="fo-cal-goto" label="Go to" value={dateOfDay(firstDay)} onChange={(iso) => jumpTo(dayOfDate(iso))} />
        <strong className="fo-cal-range" data-testid="calendar-range">{formatDay(firstDay)} – {formatDay(lastShown - 1)}</strong>
        <div className="fo-mode" role="group" aria-label="Days shown">
          {ZOOMS.map((z) => (
            <button key={z} type="button" className={zoom === z ? 'is-on' : ''} aria-pressed={zoom === z} onClick={() => setZoom(z)}>
              {z} days
            </button>
          ))}
        </div>
      </div>
      <div className="fo-cal-bar-tools">
        <ul className="fo-cal-legend" aria-label="Legend">
          {(['in-house', 'reserved', 'departed'] as const).map((k) => (
            <li key={k}><span className={`fo-cal-key is-${k}`} aria-hidden="true" />{STAY_MARKS[k].label}</li>
          ))}
          <li><span className="fo-cal-key is-over" aria-hidden="true">{OVERBOOKED_MARK}</span>Overbooked (rooms short)</li>
          <li><span className="fo-cal-key is-today" aria-hidden="true" />Today</li>
        </ul>
        <span className="rv-spacer" />
        <button type="button" className="rv-btn rv-btn-small" title="The availability of the days shown, per room type" onClick={() => void exportAvailability()}>CSV</button>
        <button type="button" className="rv-btn rv-btn-small" title="The days shown, on A4 landscape" onClick={() => void exportPdf()}>PDF</button>
      </div>
      {loadingHistory ? <p className="fo-hint" role="status">Loading earlier stays…</p> : null}

      <div
        ref={scroller}
        className="fo-cal-scroll"
        style={height ? { height } : undefined}
        tabIndex={0}
        role="region"
        aria-label="Room calendar"
        aria-describedby="fo-cal-help"
        onKeyDown={onKeyDown}
        onScroll={onScroll}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onPointerCancel={() => (drag.current = null)}
        onPointerLeave={() => {
          hovered.current = '';
          if (!drag.current) tips.set(null);
        }}
        onClick={onClick}
        onDoubleClick={onDoubleClick}
        onFocus={() => keyboardFocus.current && cursor && tipAtCursor(cursor)}
        onBlur={() => tips.set(null)}
        data-testid="room-calendar"
      >
        <div ref={canvas} className="fo-cal-canvas" style={{ width, height: HEAD_H + rowsHeight }}>
          <div className="fo-cal-head" style={{ width, height: HEAD_H }}>
            <div className="fo-cal-corner">Rooms</div>
            {headDays.map((d) => {
              const p = dayParts(d);
              const wd = weekdayOfDay(d);
              const over = overbookedDay(a, d);
              return (
                <div
                  key={d}
                  className={`fo-cal-day${d === today ? ' is-today' : ''}${wd === 0 || wd === 6 ? ' is-weekend' : ''}${over ? ' is-over' : ''}`}
                  style={{ left: LABEL_W + (d - spanStart) * colW, width: colW }}
                  title={`${dayLabel(d)}${over ? ' — overbooked' : ''}`}
                  data-day={dateOfDay(d)}
                >
                  <small>{d === today ? 'Today' : p.weekday}</small>
                  <strong>{p.date}</strong>
                  {p.first || d === firstDay ? <small className="fo-cal-month">{p.month}{colW >= 56 ? ` ${p.year}` : ''}</small> : null}
                  {over ? <span className="fo-cal-day-over" aria-label="overbooked">{OVERBOOKED_MARK}</span> : null}
                </div>
              );
            })}
          </div>
          {/* A column per day drawn: its line, and the shading of weekends and today. A gradient
              over the whole canvas would draw the same lines, but costs every frame of a scroll. */}
          {headDays.map((d) => {
            const wd = weekdayOfDay(d);
            const kind = d === today ? ' is-today' : wd === 0 || wd === 6 ? ' is-weekend' : '';
            return <div key={d} className={`fo-cal-col${kind}`} style={{ left: LABEL_W + (d - spanStart) * colW, width: colW, top: HEAD_H, height: rowsHeight }} />;
          })}
          {(drawn ? rowV.getVirtualItems() : []).map((v) => (
            <CalendarRowView
              key={v.key}
              row={rows[v.index]}
              top={v.start}
              width={width}
              from={rows[v.index].kind === 'room' ? drawFrom : shownFrom}
              to={rows[v.index].kind === 'room' ? drawTo : shownTo}
              spanStart={spanStart}
              colW={colW}
              a={a}
              ctx={ctx}
            />
          ))}
          {selection ? (
            <div
              className="fo-cal-selection"
              style={{ left: LABEL_W + (selection.from - spanStart) * colW, width: (selection.to - selection.from + 1) * colW, top: HEAD_H + tops[selection.row], height: ROW_HEIGHT.room }}
            />
          ) : null}
          {cursor && rows[cursor.row] ? <div className="fo-cal-cursor" style={{ ...cellBox(cursor), width: colW }} /> : null}
        </div>
        {rows.length === 0 ? <p className="rv-empty fo-cal-empty">No rooms match this filter</p> : null}
      </div>
      <p id="fo-cal-help" className="fo-cal-help">
        {selectionText ?? 'Drag over free nights of a room to register a stay. Arrow keys move the cursor, Shift with an arrow chooses nights, Enter acts; Page Up and Page Down move by the days shown, Home goes to today.'}
      </p>
      <div className="fo-sr-only" aria-live="polite">{sentence}</div>
      <HoverCard store={tips} />

      {waitingList ? (
        <Modal
          title="Reservations waiting for rooms"
          subtitle={`${waitingList.typeIndex === null ? 'No room type' : a.types[waitingList.typeIndex].name} · ${dayLabel(waitingList.day)}`}
          onClose={() => setWaitingList(null)}
          width={560}
        >
          <ul className="fo-cal-waiting">
            {(waitingList.typeIndex === null ? staysBetween(a.untyped, waitingList.day, waitingList.day + 1) : waitingOn(a, waitingList.typeIndex, waitingList.day)).map((s) => (
              <li key={s.id}>
                <span>
                  <strong>{ctx.guestName(s.booking)}</strong> <small>{s.id}</small>
                  <br />
                  {formatNights(s.start, s.end)} · {s.unassigned || s.roomIds.length || 1} {s.unassigned === 1 ? 'room' : 'rooms'}
                </span>
                <button
                  type="button"
                  className="rv-btn rv-btn-small"
                  onClick={() => {
                    setWaitingList(null);
                    onOpenBooking(s.booking);
                  }}
                >
                  Open
                </button>
              </li>
            ))}
          </ul>
        </Modal>
      ) : null}
    </div>
  );
}
