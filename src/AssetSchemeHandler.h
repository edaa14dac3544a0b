#pragma once
// Serves the program's own origin (rv://app): pages from the built-in asset table, and big
// command results that the bridge parked in the ResultStore.

#include <QWebEngineUrlSchemeHandler>

class ResultStore;

class AssetSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    static constexpr const char* kScheme = "rv";
    static constexpr const char* kHost = "app";

    AssetSchemeHandler(ResultStore& results, QObject* parent = nullptr);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

    /** Registers the scheme as secure and local; must run before the application object exists. */
    static void registerScheme();

private:
    ResultStore& m_results;
};
