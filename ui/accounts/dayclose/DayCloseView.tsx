// The Finance page's "Day Close" view: the hotel's figures for a chosen business day from the stored
// records, the trends of the last 30 days and of the financial year, "Close Day" (recorded in the
// audit trail, with the day's report printed), and the setting that locks closed days.

import { startTransition, useEffect, useMemo, useState } from 'react';
import { dataApi } from '../../store';
import type { Booking, CompanyDetails, Customer, DayCloseState, FinancialYear, Ledger, LedgerGroup, Room } from '../../store';
import {
  dailyTrend,
  dailyTrendSteps,
  dayFiguresSteps,
  financialYearOf,
  indexStaysSteps,
  monthlyTrend,
  monthlyTrendSteps,
  roomHistory,
  type HousekeepingEntry,
  type PostingTimeline,
  type TrendInput,
} from '../../books/dayFigures';
import { addDays, localDateOf } from '../../books/stay';
import { confirmDialog } from '../../shared/confirm';
import { DateField } from '../../shared/DateTimeFields';
import { formatDate, formatDateTime } from '../../shared/format';
import { PasskeyPrompt } from '../../shared/PasskeyPrompt';
import { errorText } from '../../shared/ports';
import { Toast } from '../../shared/toast';
import { useStepped } from '../../shared/useStepped';
import { printNode } from '../../documents';
import { Audit } from '../../shell/audit';
import { Auth } from '../../shell/auth';
import { closeDay, closeDayAudit, closeDayProblem, closedDayOf, EMPTY_DAY_CLOSE, figureGroups, lockSettingAudit } from '../rules/dayClose';
import { DayReport, DayStays } from './DayReport';
import { TrendCharts } from './TrendCharts';
import './dayclose.css';

export interface DayCloseViewProps {
  /** Every posting newest first with its instant parsed (the Day Book's index). */
  timeline: PostingTimeline;
  bookings: Booking[];
  ledgers: Ledger[];
  groups: LedgerGroup[];
  financialYears: FinancialYear[];
  canEdit: boolean;
  dayClose: DayCloseState;
  onDayCloseSaved(next: DayCloseState): void;
}

interface Extra {
  rooms: Room[];
  customers: Customer[];
  housekeeping: HousekeepingEntry[];
  company: CompanyDetails | null;
}

async function loadExtra(): Promise<Extra> {
  const [rooms, customers, audits, company] = await Promise.all([
    dataApi.getRooms(),
    dataApi.getCustomers(),
    dataApi.getAuditLogs(),
    dataApi.getCompanyDetails(),
  ]);
  // Only the housekeeping entries matter here; the rest of the trail is not kept.
  const housekeeping = (audits ?? []).filter((a) => a.category === 'system' && a.action === 'other' && a.metadata && 'roomId' in a.metadata);
  return { rooms: rooms ?? [], customers: customers ?? [], housekeeping, company: company ?? null };
}

// What the Finance page started reading for the view while its gateway waited for a choice.
let prepared: Promise<Extra> | null = null;

/**
 * Starts reading what the view needs beyond the books (the audit trail is the long part), so that
 * opening it soon after finds it read. Each call starts afresh, and an opening takes it once: what
 * it finds is never older than the gateway it was opened from.
 */
export function prepareDayClose(): void {
  prepared = loadExtra();
  // A failed read is the opening's to report: it reads again then.
  prepared.catch(() => undefined);
}

function takeExtra(): Promise<Extra> {
  const p = prepared;
  prepared = null;
  return p ? p.catch(() => loadExtra()) : loadExtra();
}

/**
 * The trends run after the day's figures are on screen, not in the same task: the figures alone
 * take a good part of a frame on a long book.
 */
const TREND_FIRST_BUDGET_MS = 0;

/** The latest value that was not null. */
function useKept<T>(value: T | null): T | null {
  const [kept, setKept] = useState(value);
  if (value !== null && value !== kept) setKept(value);
  return value ?? kept;
}

export function DayCloseView(props: DayCloseViewProps) {
  const { timeline, bookings, ledgers, groups, financialYears, canEdit, dayClose } = props;
  const today = localDateOf(new Date());
  const [day, setDay] = useState(today);
  const [extra, setExtra] = useState<Extra | null>(null);
  const [busy, setBusy] = useState(false);
  const [unlockAsk, setUnlockAsk] = useState(false);

  useEffect(() => {
    let live = true;
    takeExtra()
      .then((x) => live && startTransition(() => setExtra(x)))
      .catch((err) => {
        Toast.error(`Could not load the day's records: ${errorText(err)}`, 6000);
        if (live) setExtra({ rooms: [], customers: [], housekeeping: [], company: null });
      });
    return () => {
      live = false;
    };
  }, []);

  const history = useMemo(() => roomHistory(extra?.housekeeping ?? []), [extra]);
  const guestNames = useMemo(() => new Map((extra?.customers ?? []).map((c) => [c.id, c.name] as const)), [extra]);
  // The stays are read from the bookings once, a slice at a time (and kept for the next opening),
  // before the figures and the trends that all need them.
  const stays = useStepped(useMemo(() => () => indexStaysSteps(bookings, today), [bookings, today]));
  const input: TrendInput | null = useMemo(
    () => (extra && stays ? { ledgers, groups, rooms: extra.rooms, bookings, timeline, history, today, stays } : null),
    [extra, ledgers, groups, bookings, timeline, history, today, stays],
  );
  const figuresStart = useMemo(() => (input ? () => dayFiguresSteps({ ...input, guestNames }, day) : null), [input, guestNames, day]);
  // A change of day shows the day before's figures, dimmed, for the moment the new ones take.
  const shownFigures = useKept(useStepped(figuresStart));
  const figures = shownFigures?.day === day ? shownFigures : null;

  const fy = useMemo(() => {
    const stored = financialYears.find((y) => y.startDate <= day && day <= y.endDate);
    return stored ? { startDate: stored.startDate, endDate: stored.endDate, label: stored.label } : financialYearOf(day);
  }, [financialYears, day]);
  const dailyFrom = addDays(day, -29);
  const toDay = day < fy.endDate ? day : fy.endDate;
  const dailyStart = useMemo(() => (input ? () => dailyTrendSteps(input, dailyFrom, day) : null), [input, dailyFrom, day]);
  const monthlyStart = useMemo(() => (input ? () => monthlyTrendSteps(input, fy.startDate, toDay) : null), [input, fy, toDay]);
  const daily = useStepped(dailyStart, TREND_FIRST_BUDGET_MS);
  const monthly = useStepped(monthlyStart, TREND_FIRST_BUDGET_MS);
  // A change of day keeps the charts it had, dimmed, until the new ones are added up.
  const shownDaily = useKept(useMemo(() => (daily ? { points: daily } : null), [daily]));
  const shownMonthly = useKept(useMemo(() => (monthly ? { points: monthly, label: fy.label } : null), [monthly, fy.label]));

  const closed = closedDayOf(dayClose, day);
  const problem = closeDayProblem(dayClose, day, today);

  const printReport = async (state: DayCloseState = dayClose) => {
    if (!figures || !input) return;
    // The trends are usually ready; when the report is asked for sooner it waits for them.
    const d = daily ?? dailyTrend(input, dailyFrom, day);
    const m = monthly ?? monthlyTrend(input, fy.startDate, toDay);
    await printNode(
      <DayReport
        figures={figures}
        closed={closedDayOf(state, day)}
        company={extra?.company ?? null}
        daily={d}
        monthly={m}
        fyLabel={fy.label}
        printedAt={new Date()}
      />,
    );
  };

  const doClose = async () => {
    if (!figures || busy) return;
    if (problem) return void Toast.warn(problem);
    const yes = await confirmDialog({
      title: 'Close Day',
      message: `Close ${formatDate(day)}? Who closed it and when is kept in the activity log, and the day's report is printed next.${dayClose.lockClosedDays ? ' Postings dated on it will then change only under the security passkey.' : ''}`,
      confirmLabel: 'Close Day',
    });
    if (!yes) return;
    setBusy(true);
    let next: DayCloseState;
    try {
      const user = Auth.getCurrentUser();
      const fresh = (await dataApi.getDayClose()) ?? EMPTY_DAY_CLOSE;
      const again = closeDayProblem(fresh, day, today);
      if (again) return void Toast.warn(again);
      next = closeDay(fresh, day, user ? { id: user.id, displayName: user.displayName, username: user.username, role: String(user.role) } : null, new Date());
      await dataApi.saveDayClose(next);
      props.onDayCloseSaved(next);
      const a = closeDayAudit(day, figures);
      Audit.system('update', a.summary, { entityId: a.entityId, amount: a.amount, metadata: a.metadata });
      Toast.success(`Day closed — ${formatDate(day)}`);
    } catch (err) {
      Toast.error(`Close Day failed: ${errorText(err)}`, 6000);
      return;
    } finally {
      setBusy(false);
    }
    await printReport(next);
  };

  const saveLock = async (on: boolean) => {
    // The box follows the click at once; a failed save puts it back.
    const before = dayClose;
    props.onDayCloseSaved({ ...dayClose, lockClosedDays: on });
    try {
      const fresh = (await dataApi.getDayClose()) ?? EMPTY_DAY_CLOSE;
      const next = { ...fresh, lockClosedDays: on };
      await dataApi.saveDayClose(next);
      props.onDayCloseSaved(next);
      const a = lockSettingAudit(on);
      Audit.system('config', a.summary, { metadata: a.metadata });
    } catch (err) {
      props.onDayCloseSaved(before);
      Toast.error(`Save failed: ${errorText(err)}`, 6000);
    }
  };

  return (
    <section className="dc-view" aria-label="Day Close">
      <div className="dc-toolbar">
        <div>
          <h2>Day Close</h2>
          <p className="rv-muted">The hotel&apos;s figures for one business day, from the stored records.</p>
        </div>
        <div className="dc-day">
          <button type="button" className="rv-btn rv-btn-small" aria-label="Previous day" onClick={() => setDay((d) => addDays(d, -1))}>
            ‹
          </button>
          <DateField label="Business day" className="dc-day-field" value={day} max={today} onChange={setDay} />
          <button type="button" className="rv-btn rv-btn-small" aria-label="Next day" disabled={day >= today} onClick={() => setDay((d) => (d < today ? addDays(d, 1) : d))}>
            ›
          </button>
          <button type="button" className="rv-btn rv-btn-small" disabled={day === today} onClick={() => setDay(today)}>
            Today
          </button>
        </div>
        <div className="dc-actions">
          <span className={`dc-status${closed ? ' dc-closed' : ''}`} data-testid="day-status">
            {closed ? `Closed by ${closed.closedBy?.displayName ?? 'System'} · ${formatDateTime(closed.closedAt)}` : 'Open'}
          </span>
          <button type="button" className="rv-btn" disabled={!figures} onClick={() => void printReport()}>
            Print Report
          </button>
          {canEdit ? (
            <button type="button" className="rv-btn rv-btn-primary" disabled={!figures || busy || !!problem} title={problem ?? undefined} onClick={() => void doClose()}>
              Close Day
            </button>
          ) : null}
        </div>
      </div>

      <label className={`dc-lock${canEdit ? '' : ' dc-lock-readonly'}`}>
        <input
          type="checkbox"
          checked={dayClose.lockClosedDays}
          disabled={!canEdit}
          onChange={(e) => {
            // Turning the lock off would open every closed day: that takes the passkey.
            if (e.target.checked) void saveLock(true);
            else setUnlockAsk(true);
          }}
        />
        <span>
          <strong>Lock closed days</strong>
          <small>Postings dated on a closed day can then be changed only under the security passkey, with the reason logged.</small>
        </span>
      </label>

      {!shownFigures ? (
        <div role="status" aria-label="Loading the day's figures" className="rv-fin-skeleton">
          <div />
          <div />
        </div>
      ) : (
        <div className="dc-day-body" aria-busy={!figures || undefined}>
          <div className="dc-groups" data-testid="day-figures">
            {figureGroups(shownFigures).map((g) => (
              <section key={g.title} className="rv-card dc-group" aria-label={g.title}>
                <h3>{g.title}</h3>
                <dl>
                  {g.rows.map((r) => (
                    <div key={r.label} className="dc-figure">
                      <dt>{r.label}</dt>
                      <dd>
                        <strong>{r.value}</strong>
                        {r.note ? <small>{r.note}</small> : null}
                      </dd>
                    </div>
                  ))}
                </dl>
              </section>
            ))}
          </div>
          <DayStays figures={shownFigures} className="dc-lists" />
        </div>
      )}

      {shownDaily ? (
        <TrendCharts title="Last 30 days" points={shownDaily.points} busy={daily === null} />
      ) : (
        <p className="rv-muted dc-pending" role="status">Drawing the last 30 days…</p>
      )}
      {shownMonthly ? (
        <TrendCharts title={`Financial year ${shownMonthly.label} by month`} points={shownMonthly.points} busy={monthly === null} />
      ) : (
        <p className="rv-muted dc-pending" role="status">Adding up the financial year…</p>
      )}

      {unlockAsk ? (
        <PasskeyPrompt
          heading="Authorization Required"
          caption="Unlock closed days"
          confirmLabel="Authenticate"
          wrongKeyMessage="Incorrect security passkey"
          onCancel={() => setUnlockAsk(false)}
          onVerified={async () => {
            setUnlockAsk(false);
            await saveLock(false);
          }}
        />
      ) : null}
    </section>
  );
}
