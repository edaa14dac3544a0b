// The trend charts of the Day Close view and its printed report: occupancy with ADR and RevPAR,
// and revenue by source, each beside the same numbers as a table.
//
// The charts are plain SVG laid out with d3's scales and line maker: a chart is a few dozen
// elements drawn in the same render as its table, with nothing measured and no chart machinery on
// the main thread (a general charting component cost a quarter of a second per view). The SVG
// has a fixed coordinate box and scales with its column, so the first paint is the final one.
// Colours come from the stylesheet through class names, so the charts follow the theme on screen
// and print dark on white.

import { scaleBand, scaleLinear, type ScaleBand, type ScaleLinear } from 'd3-scale';
import { line } from 'd3-shape';
import { memo, useEffect, useMemo, useState } from 'react';
import type { TrendPoint } from '../../books/dayFigures';
import { formatRupee } from '../../books/money';
import { pointLabel, trendRows } from '../rules/dayClose';

/** Short rupee ticks: ₹12.5k, ₹3.2L. */
function shortRupee(v: number): string {
  const a = Math.abs(v);
  if (a >= 100_000) return `₹${(v / 100_000).toFixed(1)}L`;
  if (a >= 1000) return `₹${(v / 1000).toFixed(1)}k`;
  return `₹${Math.round(v)}`;
}

const percent = (v: number) => `${v.toFixed(1)}%`;

interface Series {
  key: 'occupancy' | 'adr' | 'revpar' | 'roomRevenue' | 'restaurantRevenue';
  label: string;
  className: string;
}

function Legend({ series }: { series: readonly Series[] }) {
  return (
    <ul className="dc-legend">
      {series.map((s) => (
        <li key={s.key}>
          <span className={`dc-swatch ${s.className}`} aria-hidden="true" />
          {s.label}
        </li>
      ))}
    </ul>
  );
}

const RATES: readonly Series[] = [
  { key: 'occupancy', label: 'Occupancy %', className: 'dc-s1' },
  { key: 'adr', label: 'ADR', className: 'dc-s2' },
  { key: 'revpar', label: 'RevPAR', className: 'dc-s3' },
];
const REVENUE: readonly Series[] = [
  { key: 'roomRevenue', label: 'Room revenue', className: 'dc-s1' },
  { key: 'restaurantRevenue', label: 'Restaurant revenue', className: 'dc-s2' },
];

/** The coordinate box of a chart: on screen it scales with its column, on paper it is this size. */
interface Box {
  width: number;
  height: number;
  font: number;
}
const SCREEN: Box = { width: 640, height: 210, font: 11 };
const PAPER: Box = { width: 335, height: 180, font: 9 };
const TOP = 8;
const BOTTOM = 20;

/** A period's label under the chart: a month needs no year (the section names the financial year). */
const axisLabel = (key: string) => (key.length > 7 ? pointLabel(key) : pointLabel(key).slice(0, 3));

/**
 * Which periods get a label under the axis: as many as fit side by side, counted back from the
 * last one, so the chosen day (or month) is always named.
 */
function labelled(count: number, plotWidth: number, font: number): (i: number) => boolean {
  const labelWidth = 6 * font * 0.6 + 6;
  const every = Math.max(1, Math.ceil((labelWidth * count) / Math.max(1, plotWidth)));
  return (i) => (count - 1 - i) % every === 0;
}

/** Gridlines, left ticks and the period labels every chart shares. */
function Axes(p: {
  box: Box;
  x: ScaleBand<string>;
  y: ScaleLinear<number, number>;
  left: number;
  right: number;
  format(v: number): string;
  keys: readonly string[];
}) {
  const { box, x, y, left, right } = p;
  const show = labelled(p.keys.length, box.width - left - right, box.font);
  const base = box.height - BOTTOM;
  return (
    <g className="dc-axes" fontSize={box.font}>
      {y.ticks(5).map((t) => (
        <g key={t}>
          <line className="dc-grid" x1={left} x2={box.width - right} y1={y(t)} y2={y(t)} />
          <text className="dc-tick" x={left - 4} y={y(t)} dy="0.32em" textAnchor="end">
            {p.format(t)}
          </text>
        </g>
      ))}
      <line className="dc-axis" x1={left} x2={box.width - right} y1={base} y2={base} />
      {p.keys.map((k, i) =>
        show(i) ? (
          <text key={k} className="dc-tick" x={(x(k) ?? 0) + x.bandwidth() / 2} y={base + 4} dy="0.71em" textAnchor="middle">
            {axisLabel(k)}
          </text>
        ) : null,
      )}
    </g>
  );
}

/** A transparent column per period that lights up under the pointer and names its numbers. */
function Hits({ x, keys, box, tips }: { x: ScaleBand<string>; keys: readonly string[]; box: Box; tips: readonly string[] }) {
  const step = x.step();
  const pad = (step - x.bandwidth()) / 2;
  return (
    <g className="dc-hits">
      {keys.map((k, i) => (
        <rect key={k} className="dc-hit" x={(x(k) ?? 0) - pad} y={TOP} width={step} height={box.height - TOP - BOTTOM}>
          <title>{tips[i]}</title>
        </rect>
      ))}
    </g>
  );
}

function bandScale(keys: readonly string[], left: number, right: number, box: Box) {
  return scaleBand<string>()
    .domain(keys)
    .range([left, box.width - right])
    .paddingInner(0.25)
    .paddingOuter(0.15);
}

/** The least top of a rupee axis, so an empty period still draws a sensible scale. */
const rupeeScale = (max: number, box: Box) =>
  scaleLinear()
    .domain([0, Math.max(max, 100)])
    .range([box.height - BOTTOM, TOP])
    .nice(5);

function RatesChart({ points, box, summary }: { points: readonly TrendPoint[]; box: Box; summary: string }) {
  const left = 40;
  const right = 52;
  const keys = points.map((p) => p.key);
  const x = bandScale(keys, left, right, box);
  const pct = scaleLinear().domain([0, 100]).range([box.height - BOTTOM, TOP]);
  const rs = rupeeScale(Math.max(0, ...points.map((p) => Math.max(p.adr, p.revpar))), box);
  const centre = (p: TrendPoint) => (x(p.key) ?? 0) + x.bandwidth() / 2;
  const path = (k: 'adr' | 'revpar') => line<TrendPoint>().x(centre).y((p) => rs(p[k]))(points as TrendPoint[]) ?? '';
  const dots = points.length <= 14;
  const tips = points.map((p) => `${pointLabel(p.key)}: occupancy ${percent(p.occupancy)}, ADR ${formatRupee(p.adr)}, RevPAR ${formatRupee(p.revpar)}`);
  const base = box.height - BOTTOM;
  return (
    <svg className="dc-svg" viewBox={`0 0 ${box.width} ${box.height}`} role="img" aria-label={summary}>
      <Axes box={box} x={x} y={pct} left={left} right={right} format={(v) => `${v}%`} keys={keys} />
      <g fontSize={box.font}>
        {rs.ticks(5).map((t) => (
          <text key={t} className="dc-tick" x={box.width - right + 4} y={rs(t)} dy="0.32em">
            {shortRupee(t)}
          </text>
        ))}
      </g>
      <g className="dc-s1">
        {points.map((p) => (
          <rect key={p.key} x={x(p.key)} y={pct(p.occupancy)} width={x.bandwidth()} height={base - pct(p.occupancy)} />
        ))}
      </g>
      <path className="dc-line dc-s2" d={path('adr')} />
      <path className="dc-line dc-s3 dc-dashed" d={path('revpar')} />
      {dots ? (
        <g className="dc-dots">
          {points.map((p) => (
            <g key={p.key}>
              <circle className="dc-s2" cx={centre(p)} cy={rs(p.adr)} r={3} />
              <circle className="dc-s3" cx={centre(p)} cy={rs(p.revpar)} r={3} />
            </g>
          ))}
        </g>
      ) : null}
      <Hits x={x} keys={keys} box={box} tips={tips} />
    </svg>
  );
}

function RevenueChart({ points, box, summary }: { points: readonly TrendPoint[]; box: Box; summary: string }) {
  const left = 52;
  const right = 8;
  const keys = points.map((p) => p.key);
  const x = bandScale(keys, left, right, box);
  const y = rupeeScale(Math.max(0, ...points.map((p) => p.roomRevenue + p.restaurantRevenue)), box);
  const base = box.height - BOTTOM;
  const tips = points.map(
    (p) => `${pointLabel(p.key)}: room revenue ${formatRupee(p.roomRevenue)}, restaurant revenue ${formatRupee(p.restaurantRevenue)}`,
  );
  // A refund can leave a period's revenue below nought; a bar never reaches below the axis.
  const room = (p: TrendPoint) => Math.max(0, p.roomRevenue);
  const restaurant = (p: TrendPoint) => Math.max(0, p.restaurantRevenue);
  return (
    <svg className="dc-svg" viewBox={`0 0 ${box.width} ${box.height}`} role="img" aria-label={summary}>
      <Axes box={box} x={x} y={y} left={left} right={right} format={shortRupee} keys={keys} />
      <g className="dc-s1">
        {points.map((p) => (
          <rect key={p.key} x={x(p.key)} y={y(room(p))} width={x.bandwidth()} height={base - y(room(p))} />
        ))}
      </g>
      <g className="dc-s2">
        {points.map((p) => (
          <rect key={p.key} x={x(p.key)} y={y(room(p) + restaurant(p))} width={x.bandwidth()} height={y(room(p)) - y(room(p) + restaurant(p))} />
        ))}
      </g>
      <Hits x={x} keys={keys} box={box} tips={tips} />
    </svg>
  );
}

export interface TrendProps {
  title: string;
  points: readonly TrendPoint[];
  /** Fixed sizes for paper: no pointer, no focus stops. */
  print?: boolean;
  /** The points shown are the last ones while newer ones are added up. */
  busy?: boolean;
}

/** One period's section: both charts and the table of their numbers. */
export function TrendCharts({ title, points, print = false, busy = false }: TrendProps) {
  return (
    <section className="dc-trend" aria-label={title} aria-busy={busy || undefined}>
      <h3>{title}</h3>
      <TrendBody title={title} points={points} print={print} />
    </section>
  );
}

/**
 * How many of `parts` to draw for `key`: one more after each painted frame. Laying out a chart or a
 * table of a month's days is a good part of a frame on a slow machine; one at a time, none of them
 * makes the page wait. Paper gets every part at once.
 */
function useOneByOne(parts: number, key: unknown, all: boolean): number {
  const [shown, setShown] = useState({ key, count: 1 });
  const count = all ? parts : shown.key === key ? shown.count : 1;
  useEffect(() => {
    if (count >= parts) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    // After the frame that shows this part: the next one is laid out in a frame of its own.
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setShown({ key, count: count + 1 }), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [key, count, parts]);
  return count;
}

/** Drawn again only when its points change. */
const TrendBody = memo(function TrendBody({ title, points, print = false }: TrendProps) {
  const rows = useMemo(() => trendRows(points), [points]);
  const drawn = useOneByOne(3, points, print);
  const box = print ? PAPER : SCREEN;
  const span = points.length ? `${pointLabel(points[0].key)} to ${pointLabel(points[points.length - 1].key)}` : 'no periods';
  const beside = 'the numbers are in the table beside';
  return (
    <div className="dc-trend-body">
      <div className="dc-charts">
        <figure className="dc-chart" aria-label={`${title}: occupancy, ADR and RevPAR`}>
          <figcaption>Occupancy, ADR and RevPAR</figcaption>
          <Legend series={RATES} />
          <RatesChart points={points} box={box} summary={`Chart of occupancy, ADR and RevPAR, ${span}; ${beside}.`} />
        </figure>
        <figure className="dc-chart" aria-label={`${title}: revenue`}>
          <figcaption>Revenue</figcaption>
          <Legend series={REVENUE} />
          {drawn >= 2 ? <RevenueChart points={points} box={box} summary={`Chart of room and restaurant revenue, ${span}; ${beside}.`} /> : <div className="dc-svg-wait" />}
        </figure>
      </div>
      {drawn >= 3 ? <div className="dc-trend-table" tabIndex={print ? undefined : 0} aria-label={`${title} as a table`} role={print ? undefined : 'region'}>
        <table className="rv-table dc-table">
          <thead>
            <tr>
              {Object.keys(rows[0] ?? { Period: '' }).map((h) => (
                <th key={h} scope="col">
                  {h}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {rows.map((r) => (
              <tr key={r.Period}>
                {Object.entries(r).map(([k, v], i) =>
                  i === 0 ? (
                    <th key={k} scope="row">
                      {v}
                    </th>
                  ) : (
                    <td key={k}>{v}</td>
                  ),
                )}
              </tr>
            ))}
          </tbody>
        </table>
      </div> : <div className="dc-trend-table" />}
    </div>
  );
});
