#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QThread>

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
    socket.write("activate\n");
    socket.waitForBytesWritten(500);
    socket.disconnectFromServer();
    return true;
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
        if (waited.elapsed() > 5000) {
            // The holder is wedged or died mid-start; a stale lock is removed by tryLock itself.
            m_lock->removeStaleLockFile();
        }
        QThread::msleep(50);
    }
    // Someone may have finished starting while we waited for the lock.
    if (notifyRunning())
        return false;

    QLocalServer::removeServer(m_name);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(m_name))
        return true; // run anyway: a missing guard is better than no window
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = m_server.nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (s->readAll().contains("activate"))
                    emit activationRequested();
            });
        }
    });
    return true;
}
