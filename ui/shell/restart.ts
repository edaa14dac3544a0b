// Restart of the interface without ending the process: the page is loaded afresh on the first
// route, so every module starts as at program start and the start sequence reloads the document
// from disk. Tests may install a handler instead.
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
