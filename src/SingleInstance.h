#pragma once
// One running window per user: a later start tells the first one to come forward, then exits once
// the first one answers; with no answer (a killed instance still tearing down) it takes over.

#include <QLocalServer>
#include <QHash>
#include <QLockFile>
#include <QObject>

#include <memory>

class SingleInstance : public QObject {
    Q_OBJECT
public:
    /** `key` is the application identifier; `scope` separates users sharing a machine. */
    SingleInstance(const QString& key, const QString& scope, QObject* parent = nullptr);

    /**
     * True when this process is the first instance and now listens for later starts. False when
     * another instance runs: it has been told to activate, and this process should end.
     */
    bool claim();

signals:
    void activationRequested();

private:
    bool notifyRunning();

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
    QHash<QObject*, QByteArray> m_pending; // partial requests per connection
};
