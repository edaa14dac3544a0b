#pragma once
// Serves the program's own origin (rv://app): pages from the built-in asset table, and big
// command results that the bridge parked in the ResultStore.

#include <QByteArray>
#include <QPointer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>

#include <vector>

class ResultStore;

class AssetSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    static constexpr const char* kScheme = "rv";
    static constexpr const char* kHost = "app";

    AssetSchemeHandler(ResultStore& results, QObject* parent = nullptr);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

    /**
     * db.json's sealed bytes read ahead while the engine started (empty if there were none). The
     * page asks for them over the scheme as soon as it exists; a request that comes first waits.
     * Served once.
     */
    void offerReadAhead(const QByteArray& bytes);

    /** Registers the scheme as secure and local; must run before the application object exists. */
    static void registerScheme();

private:
    void serveReadAhead(QWebEngineUrlRequestJob* job);

    ResultStore& m_results;
    bool m_aheadSettled = false;
    QByteArray m_ahead;
    std::vector<QPointer<QWebEngineUrlRequestJob>> m_aheadWaiting;
};
