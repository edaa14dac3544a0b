#pragma once
// The window `main`: one web view over its whole area, showing the program's own pages.

#include <QMainWindow>

#include <functional>

class QWebEngineProfile;
class QWebEngineView;
class AppPage;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(QWebEngineProfile* profile, QWidget* parent = nullptr);
    ~MainWindow() override;

    AppPage* page() const { return m_page; }
    QWebEngineView* view() const { return m_view; }

    /** Brings the window back from the taskbar and gives it the focus. */
    void activate();

    /**
     * Asked before the window closes: true holds the close back (the guard finishes the work it
     * stands for, then quits the program itself).
     */
    void setCloseGuard(std::function<bool()> guard) { m_closeGuard = std::move(guard); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWebEngineView* m_view;
    AppPage* m_page;
    std::function<bool()> m_closeGuard;
};
