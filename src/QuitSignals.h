#pragma once
// Ends the event loop cleanly when the system asks the program to stop (SIGTERM, console close),
// so the web profile flushes its local storage to disk.

#include <functional>

// `onRequest` runs on the event loop's thread when the system asks the program to stop; without
// one the event loop simply ends.
void quitOnTerminationRequest(std::function<void()> onRequest = {});
