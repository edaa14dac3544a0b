// A preview of a paper document scaled down to fit its panel, so nothing of it (the right edge, the
// total at the bottom) hides behind a scroll bar. It never scales up.
import { useLayoutEffect, useRef, useState, type ReactNode } from 'react';

/** The scale that fits a `natural`-sized page into `box`; a box side of 0 or less does not limit. */
export function fitScale(natural: { width: number; height: number }, box: { width: number; height: number }): number {
  let s = 1;
  if (natural.width > 0 && box.width > 0) s = Math.min(s, box.width / natural.width);
  if (natural.height > 0 && box.height > 0) s = Math.min(s, box.height / natural.height);
  return s;
}

export interface FitPreviewProps {
  children: ReactNode;
  /** Also fit the height: the largest height as a share of the window's (0.6 = 60 %). */
  viewportHeight?: number;
  className?: string;
}

export function FitPreview({ children, viewportHeight, className }: FitPreviewProps) {
  const outer = useRef<HTMLDivElement>(null);
  const inner = useRef<HTMLDivElement>(null);
  const [fit, setFit] = useState<{ scale: number; width: number; height: number } | null>(null);

  useLayoutEffect(() => {
    const measure = () => {
      const o = outer.current;
      const i = inner.current;
      if (!o || !i) return;
      // Layout sizes, untouched by the transform below.
      const width = i.offsetWidth;
      const height = i.offsetHeight;
      const box = { width: o.clientWidth, height: viewportHeight ? window.innerHeight * viewportHeight : 0 };
      const scale = fitScale({ width, height }, box);
      setFit((f) => (f && f.scale === scale && f.width === width && f.height === height ? f : { scale, width, height }));
    };
    measure();
    window.addEventListener('resize', measure);
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
    if (observer && outer.current && inner.current) {
      observer.observe(outer.current);
      observer.observe(inner.current);
    }
    return () => {
      window.removeEventListener('resize', measure);
      observer?.disconnect();
    };
  }, [viewportHeight]);

  const scale = fit?.scale ?? 1;
  return (
    <div ref={outer} className={`rv-fit-preview ${className ?? ''}`}>
      <div
        className="rv-fit-preview-frame"
        style={fit ? { width: fit.width * scale, height: fit.height * scale } : undefined}
      >
        <div
          ref={inner}
          className="rv-fit-preview-page"
          style={{ transform: scale === 1 ? undefined : `scale(${scale})` }}
        >
          {children}
        </div>
      </div>
    </div>
  );
}
