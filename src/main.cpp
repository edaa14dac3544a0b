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
#include <QTimer>
#include <QDateTime>
#include <QElapsedTimer>

#include <cstdio>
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

/**
 * Without a GPU (virtual machines, remote desktops) the web engine would composite through a
 * software emulation of OpenGL, which costs far more CPU than drawing in software outright: pick
 * the software path when the system offers no render device.
 */
void chooseRenderingPath()
{
#if defined(Q_OS_LINUX)
    bool hasRenderNode = false;
    QDir dri(QStringLiteral("/dev/dri"));
    if (dri.exists())
        hasRenderNode = !dri.entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
    if (hasRenderNode)
        return;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-gpu"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --disable-gpu").trimmed());
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
#endif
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

// For measurements: with ROOMVALE_WATCH_WINDOW_THREAD set, every stretch of over 50 ms in which
// the window's thread could not run its timers is written to standard error, with the wall-clock
// time it ended. Input waits for that thread, so these are the moments the window froze.
void watchWindowThread(QObject* parent)
{
    if (qEnvironmentVariableIsEmpty("ROOMVALE_WATCH_WINDOW_THREAD"))
        return;
    auto* timer = new QTimer(parent);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(5);
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    QObject::connect(timer, &QTimer::timeout, [since] {
        const qint64 gap = since->restart();
        if (gap > 50)
            std::fprintf(stderr, "[window-thread] held %lld ms until %lld\n", static_cast<long long>(gap),
                         static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
    });
    timer->start();
}

} // namespace

int main(int argc, char** argv)
{
    rv::installCrashHandler();
    chooseRenderingPath();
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
    watchWindowThread(&app);

    auto env = rv::processEnvironment();
    const QString storage = profileFolder(*env);

    SingleInstance guard(QString::fromLatin1(kAppId), storage.isEmpty() ? QDir::homePath() : storage);
    if (!guard.claim())
        return 0;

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

    // Quitting first folds the change log into db.json, so that db.json alone holds everything
    // once the program is gone. The page does that work and answers `quit_ready`; a page that
    // cannot answer in time loses nothing (the log keeps every change), it only quits later.
    struct QuitState {
        bool flushing = false;
        bool done = false;
        QTimer deadline;
    } quitState;
    quitState.deadline.setSingleShot(true);
    auto finishQuit = [&quitState] {
        quitState.done = true;
        QApplication::quit();
    };
    QObject::connect(&quitState.deadline, &QTimer::timeout, finishQuit);
    std::function<void()> requestQuit;

    int status = 0;
    {
        auto window = std::make_unique<MainWindow>(profile);
        AppPage* page = window->page();
        page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);

        addWindowCommands(dispatcher, window.get());
        dispatcher.add("quit_ready", [finishQuit](const nlohmann::json&) {
            QMetaObject::invokeMethod(QApplication::instance(), finishQuit, Qt::QueuedConnection);
            return rv::Reply::success();
        });
        auto* channel = new QWebChannel(page);
        auto* bridge = new Bridge(dispatcher, results, page, channel);
        QObject::connect(bridge, &Bridge::databaseReadAhead, schemeHandler, &AssetSchemeHandler::offerReadAhead);
        for (const char* name : {"plugin:dialog|open", "plugin:dialog|save", "plugin:shell|open", "quit_ready"})
            bridge->runOnWindowThread(name);

        requestQuit = [&quitState, finishQuit, page] {
            if (quitState.done) {
                QApplication::quit();
                return;
            }
            if (quitState.flushing)
                return;
            quitState.flushing = true;
            quitState.deadline.start(120000);
            page->runJavaScript(
                QStringLiteral("typeof window.__rvBeforeQuit === 'function' && window.__rvBeforeQuit() === true"),
                [finishQuit](const QVariant& started) {
                    if (!started.toBool())
                        finishQuit();
                });
        };
        window->setCloseGuard([&quitState, &requestQuit] {
            if (quitState.done)
                return false;
            requestQuit();
            return true;
        });
        quitOnTerminationRequest([&requestQuit] {
            if (requestQuit)
                requestQuit();
            else
                QApplication::quit();
        });
        channel->registerObject(QStringLiteral("rvBridge"), bridge);
        page->setWebChannel(channel);

        page->scripts().insert(pageScript(
            QStringLiteral("rv-bridge"),
            readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + QLatin1Char('\n') +
                readResource(QStringLiteral(":/roomvale/bridge.js")),
            QWebEngineScript::DocumentCreation));
        page->scripts().insert(pageScript(QStringLiteral("rv-links"), readResource(QStringLiteral(":/roomvale/links.js")),
                                          QWebEngineScript::DocumentReady));
        // For measurements, beside the watch of the window's thread: the page's long tasks from its
        // very start, kept in window.__tasks as [wall-clock start, duration] and written to the
        // console (which outlives the page when the program quits).
        if (!qEnvironmentVariableIsEmpty("ROOMVALE_WATCH_WINDOW_THREAD"))
            page->scripts().insert(pageScript(
                QStringLiteral("rv-watch"),
                QStringLiteral("window.__tasks = []; new PerformanceObserver(function (list) { list.getEntries().forEach("
                               "function (e) { var at = performance.timeOrigin + e.startTime; window.__tasks.push([at, e.duration]);"
                               " console.info('[long-task] ' + Math.round(at) + ' ' + Math.round(e.duration)); }); })"
                               ".observe({ entryTypes: ['longtask'] });"),
                QWebEngineScript::DocumentCreation));
        // A reload starts a new page: answers parked for the old one are of no use.
        QObject::connect(page, &QWebEnginePage::loadStarted, [&results] { results.clear(); });

        installPrintHandler(window->view());
        QObject::connect(&guard, &SingleInstance::activationRequested, window.get(), &MainWindow::activate);

        // The entry page answers every route; opening at "/" puts the router on the home route.
        page->load(QUrl(QStringLiteral("rv://app/")));
        window->show();
        status = QApplication::exec();
        requestQuit = nullptr;
    }
    delete profile;
    return status;
}
