#pragma once
// Ends the event loop cleanly when the system asks the program to stop (SIGTERM, console close),
// so the web profile flushes its local storage to disk.

void quitOnTerminationRequest();
