#pragma once
// The web page of the main window. It only ever shows the program's own origin: the engine has
// limited security support, so every other navigation is refused, and new-window requests for
// web, mail and phone addresses go to the operating system instead.

#include <QWebEnginePage>

class AppPage : public QWebEnginePage {
    Q_OBJECT
public:
    using QWebEnginePage::QWebEnginePage;

    static bool isOwnOrigin(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;
};
