/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call on the event loop's thread with a socket pair. The
 * signal handler writes one byte, and a QSocketNotifier on the other end runs `g_onRequest` or
 * quits. The notifier is parented to QCoreApplication::instance(), so this must run after the
 * application object exists.
 */
#include "QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};
std::function<void()> g_onRequest;

extern "C" void onTerminate(int)
{
    const char c = 1;
    // Only async-signal-safe work here: wake the event loop through the socket.
    [[maybe_unused]] auto n = ::write(g_pipe[1], &c, 1);
}
} // namespace

void quitOnTerminationRequest(std::function<void()> onRequest)
{
    g_onRequest = std::move(onRequest);
    // If the socket pair cannot be made, no handlers are installed and the signals keep their
    // default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, QCoreApplication::instance(), [] {
        char c;
        // The byte is read so the notifier does not fire again for the same signal.
        [[maybe_unused]] auto n = ::read(g_pipe[0], &c, 1);
        if (g_onRequest)
            g_onRequest();
        else
            QCoreApplication::quit();
    });
    struct sigaction sa = {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART resumes interrupted system calls instead of failing them with EINTR.
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
}
