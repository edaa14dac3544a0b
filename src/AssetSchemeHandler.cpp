#include "AssetSchemeHandler.h"

#include "ResultStore.h"
#include "lib/assets.h"

#include <QBuffer>
#include <QFile>
#include <utility>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace {

void replyWith(QWebEngineUrlRequestJob* job, const QByteArray& mediaType, QByteArray body)
{
    auto* buffer = new QBuffer(job);
    buffer->setData(std::move(body));
    buffer->open(QIODevice::ReadOnly);
    job->reply(mediaType, buffer);
}

} // namespace

AssetSchemeHandler::AssetSchemeHandler(ResultStore& results, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent)
    , m_results(results)
{
}

void AssetSchemeHandler::registerScheme()
{
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure gives the page a secure context (WebCrypto); CorsEnabled lets it fetch its own origin.
    // Not LocalScheme: the engine then treats the origin like file: and lets history.pushState
    // change only the query and fragment, so every route change would reload the whole program.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job)
{
    const QUrl url = job->requestUrl();
    if (url.host() != QLatin1String(kHost)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const QString path = url.path(QUrl::FullyDecoded);

    static const QString kResultPrefix = QStringLiteral("/__rv/result/");
    if (path.startsWith(kResultPrefix)) {
        if (job->requestMethod() != "GET") {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        auto body = m_results.take(path.mid(kResultPrefix.size()));
        if (!body) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        replyWith(job, "text/plain", std::move(*body));
        return;
    }

    if (path == QLatin1String("/__rv/fetch-worker.js")) {
        QFile script(QStringLiteral(":/roomvale/fetch-worker.js"));
        if (!script.open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        replyWith(job, "text/javascript", script.readAll());
        return;
    }
    if (path == QLatin1String("/__rv/ahead/db")) {
        if (job->requestMethod() != "GET") {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        if (m_aheadSettled)
            serveReadAhead(job);
        else
            m_aheadWaiting.emplace_back(job);
        return;
    }

    const std::string p = path.toStdString();
    auto asset = rv::resolveAsset(rv::builtinAssets(), p);
    if (!asset) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The media type travels without parameters; the engine sniffs UTF-8 from the documents.
    const std::string type = asset->mediaType.substr(0, asset->mediaType.find(';'));
    replyWith(job, QByteArray::fromStdString(type), QByteArray::fromStdString(asset->body));
}

void AssetSchemeHandler::offerReadAhead(const QByteArray& bytes)
{
    m_aheadSettled = true;
    m_ahead = bytes;
    for (auto& job : std::exchange(m_aheadWaiting, {}))
        if (job)
            serveReadAhead(job);
}

void AssetSchemeHandler::serveReadAhead(QWebEngineUrlRequestJob* job)
{
    // Once only: a reloaded page reads db.json the ordinary way.
    if (m_ahead.isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    replyWith(job, "application/octet-stream", std::exchange(m_ahead, QByteArray()));
}
