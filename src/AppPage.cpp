#include "AppPage.h"

#include "AssetSchemeHandler.h"
#include "WindowCommands.h"

#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

bool isExternalAddress(const QUrl& url)
{
    const QString s = url.scheme();
    return s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("mailto") ||
           s == QLatin1String("tel") || s == QLatin1String("sms");
}

/** Stands in for a new window just long enough to learn its address, then hands it to the OS. */
class ExternalOpenerPage : public QWebEnginePage {
public:
    ExternalOpenerPage(QWebEngineProfile* profile, QObject* parent)
        : QWebEnginePage(profile, parent)
    {
        // A window.open() that never navigates must not leave this page behind.
        QTimer::singleShot(10000, this, &QObject::deleteLater);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        if (isExternalAddress(url))
            openExternally(url.toString(QUrl::FullyEncoded));
        deleteLater();
        return false;
    }
};

} // namespace

bool AppPage::isOwnOrigin(const QUrl& url)
{
    return url.scheme() == QLatin1String(AssetSchemeHandler::kScheme) &&
           url.host() == QLatin1String(AssetSchemeHandler::kHost);
}

bool AppPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool)
{
    if (isOwnOrigin(url))
        return true;
    std::fprintf(stderr, "[Roomvale] refused navigation to %s\n", url.toString().toUtf8().constData());
    return false;
}

QWebEnginePage* AppPage::createWindow(WebWindowType)
{
    return new ExternalOpenerPage(profile(), this);
}

void AppPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int line,
                                       const QString& source)
{
    // The interface's diagnostic lines ("[db-init] …") end up on the host's diagnostic channel.
    std::fprintf(stderr, "%s (%s:%d)\n", message.toUtf8().constData(), source.toUtf8().constData(), line);
}
