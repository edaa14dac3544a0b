#pragma once
// The page's one doorway to the host: carries invoke(name, args) calls into the dispatcher and
// their answers back, one call at a time, in the order they arrived.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThread>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace rv {
class Dispatcher;
struct Reply;
}
class QWebEnginePage;
class ResultStore;

class Bridge : public QObject {
    Q_OBJECT
public:
    Bridge(rv::Dispatcher& dispatcher, ResultStore& results, QWebEnginePage* page, QObject* parent = nullptr);
    ~Bridge() override;

    /** Commands that show a window or talk to the desktop: they must run on the window's thread. */
    void runOnWindowThread(const std::string& name) { m_windowCommands.push_back(name); }

public slots:
    /**
     * Called by the page. `argsJson` holds the small arguments; each key in `stagedKeys` names a big
     * text argument that waits in the page and is pulled with runJavaScript, which moves tens of
     * megabytes several times faster than the channel itself. `reusedJson` maps argument names to
     * the stage key of a text the page sent before ({"data": "17/data"}): a save sends the same
     * text for the backup and for the database write, and it crosses only once.
     */
    void invoke(const QString& id, const QString& name, const QString& argsJson, const QStringList& stagedKeys,
                const QString& reusedJson);

signals:
    void reply(const QString& id, const QString& json);
    /** db.json's sealed bytes, read ahead while the engine started; empty if there were none. */
    void databaseReadAhead(const QByteArray& bytes);

private:
    struct Pull {
        std::string arg;  // argument name
        QString stageKey; // where the page holds the text
        bool reused;      // sent before: the copy kept from then may serve
        bool binary = false; // bytes (an ArrayBuffer or typed array in the page), not text
    };
    struct Call {
        QString id;
        QString name;
        QString argsJson;
        std::vector<Pull> pulls;
    };
    void pump();
    void pullStaged(std::shared_ptr<Call> call, std::shared_ptr<nlohmann::json> args, size_t index);
    void finish(const Call& call, std::shared_ptr<nlohmann::json> args);
    void finishWithError(const Call& call, const std::string& error);
    void send(const QString& id, const rv::Reply& reply);
    void sendBytes(const QString& id, QByteArray bytes);
    void deliver(const QString& id, const QString& text);

    rv::Dispatcher& m_dispatcher;
    ResultStore& m_results;
    QPointer<QWebEnginePage> m_page;
    std::deque<Call> m_queue;
    // File work runs here, so that a flush or a big write never holds up the window. Calls still
    // go one at a time and in order: the next starts only when this one has answered.
    QThread m_worker;
    QObject* m_workerContext = nullptr;
    std::vector<std::string> m_windowCommands;
    bool m_busy = false;
    // The newest big text pulled from the page, under its stage key.
    QString m_lastKey;
    std::string m_lastText;
};
