/*
 * Forwards console Ctrl+C, Ctrl+Break, close and shutdown events to the Qt event loop. There
 * `g_onRequest` runs, or the application quits when no callback was given.
 */
#include "QuitSignals.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <windows.h>

namespace {
std::function<void()> g_onRequest;

BOOL WINAPI onConsoleEvent(DWORD type)
{
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The system calls this handler on its own thread, so the work is queued onto the
        // application's thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                if (g_onRequest)
                    g_onRequest();
                else
                    QCoreApplication::quit();
            },
            Qt::QueuedConnection);
        // TRUE marks the event handled; FALSE passes other event types on to the next handler.
        return TRUE;
    default:
        return FALSE;
    }
}
} // namespace

void quitOnTerminationRequest(std::function<void()> onRequest)
{
    g_onRequest = std::move(onRequest);
    // A GUI program ends on WM_CLOSE / WM_ENDSESSION through Qt itself; this covers a console host.
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}
