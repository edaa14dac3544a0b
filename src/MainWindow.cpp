/*
 * Builds the `main` window around one web view that shows an AppPage made on the given profile.
 * The destructor detaches and deletes that page itself, while the view is deleted later with the
 * window. activate() and closeEvent() are its only runtime behaviour.
 */
#include "MainWindow.h"

#include "AppPage.h"

#include <QCloseEvent>
#include <QWebEngineView>

MainWindow::MainWindow(QWebEngineProfile* profile, QWidget* parent)
    : QMainWindow(parent)
    , m_view(new QWebEngineView(this))
    , m_page(new AppPage(profile, m_view))
{
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("Roomvale \u2014 Hotel Management"));
    resize(1280, 800);
    setMinimumSize(1024, 700);
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    setCentralWidget(m_view);
}

MainWindow::~MainWindow()
{
    // The page must go before the profile it belongs to; the caller deletes the profile after us.
    m_view->setPage(nullptr);
    delete m_page;
}

void MainWindow::activate()
{
    // Clearing only the minimized bit keeps a maximized window maximized when it comes back.
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // With no guard set the close simply goes ahead; a guard that returns true keeps the window
    // open.
    if (m_closeGuard && m_closeGuard()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
