#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QThread>

namespace {
// A live first instance answers within a few event-loop turns; a killed one whose kernel teardown
// is still flushing keeps accepting connections but never answers, and must not make us leave.
constexpr int kAnswerWaitMs = 1500;
// How long a holder that neither answers nor lets go of the lock is waited for before this start
// runs anyway: a window beats none.
constexpr int kTakeOverAfterMs = 15000;
constexpr char kActivate[] = "activate\n";
constexpr char kActivated[] = "activated\n";
}

SingleInstance::SingleInstance(const QString& key, const QString& scope, QObject* parent)
    : QObject(parent)
{
    const QByteArray digest = QCryptographicHash::hash(scope.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    m_name = key + QLatin1Char('-') + QString::fromLatin1(digest);
}

bool SingleInstance::notifyRunning()
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(500))
        return false;
    // The working folder and arguments of this start are of no use to the first instance.
    socket.write(kActivate);
    if (!socket.waitForBytesWritten(500))
        return false;
    // Only the answer proves that someone raised its window; a listening socket alone does not.
    QByteArray reply;
    QElapsedTimer waited;
    waited.start();
    while (!reply.contains('\n')) {
        const qint64 left = kAnswerWaitMs - waited.elapsed();
        if (left <= 0 || !socket.waitForReadyRead(int(left)))
            break;
        reply += socket.readAll();
    }
    socket.abort();
    return reply.startsWith(kActivated);
}

bool SingleInstance::claim()
{
    if (notifyRunning())
        return false;

    // Two starts at the same instant can both miss the server; the lock file lets only one listen.
    m_lock = std::make_unique<QLockFile>(QDir::temp().filePath(m_name + QStringLiteral(".lock")));
    m_lock->setStaleLockTime(0);
    QElapsedTimer waited;
    waited.start();
    while (!m_lock->tryLock(100)) {
        if (notifyRunning())
            return false;
        // The lock of a dead holder is freed by tryLock itself once its process is gone; one that
        // still holds it here is dying (kernel teardown) or wedged without answering.
        if (waited.elapsed() > 5000)
            m_lock->removeStaleLockFile();
        if (waited.elapsed() > kTakeOverAfterMs) {
            m_lock.reset();
            break;
        }
        QThread::msleep(50);
    }
    // Someone may have finished starting while we waited for the lock.
    if (notifyRunning())
        return false;

    // Whatever a dead instance left under this name is cleared before listening.
    QLocalServer::removeServer(m_name);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(m_name))
        return true; // run anyway: a missing guard is better than no window
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = m_server.nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                QByteArray& seen = m_pending[s];
                seen += s->readAll();
                if (!seen.contains('\n'))
                    return;
                const bool activate = seen.contains("activate");
                m_pending.remove(s);
                if (!activate)
                    return;
                emit activationRequested();
                // Answered only after the window came forward, so the later start may end.
                s->write(kActivated);
                s->flush();
            });
            connect(s, &QObject::destroyed, this, [this, s] { m_pending.remove(s); });
        }
    });
    return true;
}
