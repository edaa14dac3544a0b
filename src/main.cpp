// The window program: one window whose whole area is a web view on the program's own pages.

#include "AppPage.h"
#include "AssetSchemeHandler.h"
#include "Bridge.h"
#include "MainWindow.h"
#include "Printing.h"
#include "QuitSignals.h"
#include "ResultStore.h"
#include "SingleInstance.h"
#include "WindowCommands.h"
#include "lib/storage.h"
#include "lib/crash.h"
#include "lib/dispatcher.h"
#include "lib/environment.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QLocale>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include <memory>

namespace {

constexpr const char* kAppId = "com.tqv.roomvale";

QString readResource(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing built-in resource " + path.toStdString());
    return QString::fromUtf8(f.readAll());
}

QWebEngineScript pageScript(const QString& name, const QString& source, QWebEngineScript::InjectionPoint when)
{
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(when);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

/** Where the web view keeps its storage: beside config.json, so it follows the same user. */
QString profileFolder(const rv::Environment& env)
{
    auto dir = rv::config_dir(env);
    if (!dir)
        return {};
    const std::u8string path = (*dir / "webview").u8string();
    return QString::fromUtf8(reinterpret_cast<const char*>(path.data()), static_cast<qsizetype>(path.size()));
}

// The icon drawn from the interface's SVG at build time, in every size that was made.
QIcon programIcon()
{
    QIcon icon;
    QDirIterator it(QStringLiteral(":/roomvale/icons"), {QStringLiteral("*.png")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        icon.addFile(it.next());
    return icon;
}

} // namespace

int main(int argc, char** argv)
{
    rv::installCrashHandler();
    AssetSchemeHandler::registerScheme();
    // An Indian hotel: date fields read day/month/year whatever the machine's own language is.
    // The web engine takes its language from the default locale when it starts.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::India));

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Roomvale"));
    QApplication::setApplicationVersion(QStringLiteral(ROOMVALE_VERSION));
    // Ties the window to the installed desktop entry, so the desktop shows its name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("roomvale"));
    QApplication::setWindowIcon(programIcon());
    QApplication::setOrganizationDomain(QStringLiteral("tqv.com"));

    auto env = rv::processEnvironment();
    const QString storage = profileFolder(*env);

    SingleInstance guard(QString::fromLatin1(kAppId), storage.isEmpty() ? QDir::homePath() : storage);
    if (!guard.claim())
        return 0;

    quitOnTerminationRequest();

    rv::Dispatcher dispatcher(env);
    ResultStore results;

    // A named profile keeps local storage (session, theme, passkey settings) between runs.
    auto* profile = new QWebEngineProfile(QStringLiteral("roomvale"));
    if (!storage.isEmpty()) {
        profile->setPersistentStoragePath(storage);
        profile->setCachePath(storage + QStringLiteral("/cache"));
    }
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    auto* schemeHandler = new AssetSchemeHandler(results, profile);
    profile->installUrlSchemeHandler(AssetSchemeHandler::kScheme, schemeHandler);

    int status = 0;
    {
        auto window = std::make_unique<MainWindow>(profile);
        AppPage* page = window->page();
        page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);

        addWindowCommands(dispatcher, window.get());
        auto* channel = new QWebChannel(page);
        auto* bridge = new Bridge(dispatcher, results, page, channel);
        channel->registerObject(QStringLiteral("rvBridge"), bridge);
        page->setWebChannel(channel);

        page->scripts().insert(pageScript(
            QStringLiteral("rv-bridge"),
            readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + QLatin1Char('\n') +
                readResource(QStringLiteral(":/roomvale/bridge.js")),
            QWebEngineScript::DocumentCreation));
        page->scripts().insert(pageScript(QStringLiteral("rv-links"), readResource(QStringLiteral(":/roomvale/links.js")),
                                          QWebEngineScript::DocumentReady));
        // A reload starts a new page: answers parked for the old one are of no use.
        QObject::connect(page, &QWebEnginePage::loadStarted, [&results] { results.clear(); });

        installPrintHandler(window->view());
        QObject::connect(&guard, &SingleInstance::activationRequested, window.get(), &MainWindow::activate);

        // The entry page answers every route; opening at "/" puts the router on the home route.
        page->load(QUrl(QStringLiteral("rv://app/")));
        window->show();
        status = QApplication::exec();
    }
    delete profile;
    return status;
}
