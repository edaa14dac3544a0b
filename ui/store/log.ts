// Diagnostic lines of the store ("[db-init] …", "[db-recovery] …"). They go to the developer
// console; nothing depends on them, but they are the only trace of what a load did, so tests
// can capture them.

export type DiagnosticSink = (level: 'info' | 'warn' | 'error', message: string, detail?: unknown) => void;

const consoleSink: DiagnosticSink = (level, message, detail) => {
  const args = detail === undefined ? [message] : [message, detail];
  if (level === 'error') console.error(...args);
  else if (level === 'warn') console.warn(...args);
  else console.log(...args);
};

let sink: DiagnosticSink = consoleSink;

export function setDiagnosticSink(next: DiagnosticSink | null): void {
  sink = next ?? consoleSink;
}

export const diag = {
  info: (message: string, detail?: unknown) => sink('info', message, detail),
  warn: (message: string, detail?: unknown) => sink('warn', message, detail),
  error: (message: string, detail?: unknown) => sink('error', message, detail),
};
