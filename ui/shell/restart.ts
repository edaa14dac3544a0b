// Restart of the interface without ending the process: the root remounts, the start sequence
// runs again and reloads the document from disk.
let handler: (() => void) | null = null;

export function setRestartHandler(next: (() => void) | null): void {
  handler = next;
}

export function restartInterface(delayMs = 0): void {
  const run = () => {
    if (handler) handler();
    else window.location.replace('/');
  };
  if (delayMs > 0) setTimeout(run, delayMs);
  else run();
}
