#include "Bridge.h"

#include "ResultStore.h"
#include "lib/dispatcher.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <vector>
#include <QWebEnginePage>

#include <nlohmann/json.hpp>

namespace {

// Results bigger than this are parked and fetched by the page over the app scheme.
constexpr size_t kLargeResult = 64 * 1024;

std::string jsStringLiteral(const QString& s)
{
    return QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact).mid(1).chopped(1).toStdString();
}

} // namespace

Bridge::Bridge(rv::Dispatcher& dispatcher, ResultStore& results, QWebEnginePage* page, QObject* parent)
    : QObject(parent)
    , m_dispatcher(dispatcher)
    , m_results(results)
    , m_page(page)
{
    m_worker.setObjectName(QStringLiteral("roomvale-files"));
    m_workerContext = new QObject;
    m_workerContext->moveToThread(&m_worker);
    connect(&m_worker, &QThread::finished, m_workerContext, &QObject::deleteLater);
    m_worker.start();
    // db.json is read and decoded while the web engine starts; the page's first read takes it.
    // The bytes then go to the page as soon as it asks, before its own script has started the load.
    QPointer<Bridge> self(this);
    QMetaObject::invokeMethod(
        m_workerContext,
        [self, &dispatcher] {
            dispatcher.prefetchDatabase();
            auto bytes = dispatcher.takePrefetchedForPage();
            QByteArray copy;
            if (bytes)
                copy = QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()));
            bytes.reset();
            QMetaObject::invokeMethod(
                self.data(),
                [self, copy] {
                    if (self)
                        emit self->databaseReadAhead(copy);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

Bridge::~Bridge()
{
    // A write in progress finishes before the program goes: quitting mid-write would leave db.tmp.
    m_worker.quit();
    m_worker.wait();
}

void Bridge::invoke(const QString& id, const QString& name, const QString& argsJson, const QStringList& stagedKeys,
                    const QString& reusedJson)
{
    Call call{id, name, argsJson, {}};
    // A staged name starting with '#' holds bytes rather than text.
    for (const QString& key : stagedKeys) {
        const bool binary = key.startsWith(QLatin1Char('#'));
        const QString name = binary ? key.mid(1) : key;
        call.pulls.push_back({name.toStdString(), id + QLatin1Char('/') + name, false, binary});
    }
    const auto reused = nlohmann::json::parse(reusedJson.toStdString(), nullptr, false);
    if (reused.is_object())
        for (const auto& [arg, stageKey] : reused.items())
            if (stageKey.is_string())
                call.pulls.push_back({arg, QString::fromStdString(stageKey.get<std::string>()), true});
    m_queue.push_back(std::move(call));
    pump();
}

void Bridge::pump()
{
    // Handlers may open modal dialogs, which spin a nested event loop; the busy mark keeps a call
    // that arrives meanwhile from overtaking the one in progress.
    if (m_busy || m_queue.empty())
        return;
    m_busy = true;
    auto call = std::make_shared<Call>(std::move(m_queue.front()));
    m_queue.pop_front();
    auto args = std::make_shared<nlohmann::json>(nlohmann::json::parse(call->argsJson.toStdString(), nullptr, false));
    if (args->is_discarded()) {
        finishWithError(*call, "invalid args for command `" + call->name.toStdString() + "`: arguments are not JSON");
        return;
    }
    if (!call->pulls.empty() && !args->is_object()) {
        finishWithError(*call, "invalid args for command `" + call->name.toStdString() + "`: arguments are not an object");
        return;
    }
    pullStaged(std::move(call), std::move(args), 0);
}

void Bridge::pullStaged(std::shared_ptr<Call> call, std::shared_ptr<nlohmann::json> args, size_t index)
{
    if (index == call->pulls.size()) {
        finish(*call, std::move(args));
        return;
    }
    const Pull& pull = call->pulls[index];
    if (pull.reused && pull.stageKey == m_lastKey) {
        (*args)[pull.arg] = m_lastText;
        pullStaged(std::move(call), std::move(args), index + 1);
        return;
    }
    if (!m_page) {
        m_busy = false;
        return;
    }
    const QString key = QString::fromStdString(jsStringLiteral(pull.stageKey));
    QPointer<Bridge> self(this);
    m_page->runJavaScript(QStringLiteral("window.__rvSlices(%1)").arg(key), [self, call, args, index, key](const QVariant& v) {
        if (!self)
            return;
        const int count = v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Double ? v.toInt() : -1;
        if (count < 0 || !self->m_page) {
            // A staged value the page no longer holds is left out, so the dispatcher reports the
            // missing key in its own words.
            self->pullStaged(call, args, index + 1);
            return;
        }
        // Ask for every slice at once, each converted as it lands, then join them in order.
        auto slices = std::make_shared<std::vector<std::string>>(static_cast<size_t>(count));
        auto remaining = std::make_shared<int>(count);
        auto done = [self, call, args, index, slices] {
            const Pull& pulled = call->pulls[index];
            if (pulled.binary) {
                size_t total = 0;
                for (const auto& s : *slices)
                    total += s.size();
                nlohmann::json::binary_t::container_type bytes;
                bytes.reserve(total);
                for (auto& s : *slices) {
                    bytes.insert(bytes.end(), s.begin(), s.end());
                    std::string().swap(s);
                }
                (*args)[pulled.arg] = nlohmann::json::binary(std::move(bytes));
                self->pullStaged(call, args, index + 1);
                return;
            }
            size_t total = 0;
            for (const auto& s : *slices)
                total += s.size();
            std::string text;
            text.reserve(total);
            for (auto& s : *slices) {
                text += s;
                std::string().swap(s);
            }
            const Pull& pull = call->pulls[index];
            self->m_lastKey = pull.stageKey;
            self->m_lastText = text;
            (*args)[pull.arg] = std::move(text);
            self->pullStaged(call, args, index + 1);
        };
        if (count == 0) {
            done();
            return;
        }
        for (int i = 0; i < count; ++i) {
            const bool binary = call->pulls[index].binary;
            self->m_page->runJavaScript(QStringLiteral("window.__rvSlice(%1,%2)").arg(key).arg(i),
                                        [self, slices, remaining, i, done, binary](const QVariant& slice) {
                                            if (!self)
                                                return;
                                            (*slices)[static_cast<size_t>(i)] =
                                                binary ? slice.toByteArray().toStdString() : slice.toString().toStdString();
                                            if (--*remaining == 0)
                                                done();
                                        });
        }
    });
}

void Bridge::finishWithError(const Call& call, const std::string& error)
{
    send(call.id, rv::Reply::failure(error));
}

void Bridge::finish(const Call& call, std::shared_ptr<nlohmann::json> args)
{
    const std::string name = call.name.toStdString();
    if (std::find(m_windowCommands.begin(), m_windowCommands.end(), name) != m_windowCommands.end()) {
        send(call.id, m_dispatcher.call(name, *args));
        return;
    }
    QPointer<Bridge> self(this);
    const QString id = call.id;
    QMetaObject::invokeMethod(m_workerContext, [self, this, id, name, args] {
        auto r = std::make_shared<rv::Reply>(m_dispatcher.call(name, *args));
        // Bytes are copied out here, not on the window's thread: a five-year document is 250 MB.
        auto bytes = std::make_shared<std::optional<QByteArray>>();
        if (r->ok && r->value.is_binary()) {
            const auto& b = r->value.get_binary();
            bytes->emplace(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
            r->value = nullptr;
        }
        QMetaObject::invokeMethod(
            this,
            [self, id, r, bytes] {
                if (!self)
                    return;
                if (*bytes)
                    self->sendBytes(id, std::move(**bytes));
                else
                    self->send(id, *r);
            },
            Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void Bridge::send(const QString& id, const rv::Reply& r)
{
    constexpr auto replace = rv::Json::error_handler_t::replace;
    QString text;
    if (!r.ok) {
        text = QString::fromStdString(rv::Json{{"error", r.error}}.dump(-1, ' ', false, replace));
    } else if (r.value.is_binary()) {
        const auto& b = r.value.get_binary();
        sendBytes(id, QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size())));
        return;
    } else if (r.value.is_string() && r.value.get_ref<const std::string&>().size() > kLargeResult) {
        const QString token = m_results.put(QByteArray::fromStdString(r.value.get_ref<const std::string&>()));
        text = QString::fromStdString(rv::Json{{"large", token.toStdString()}}.dump());
    } else {
        text = QString::fromStdString(rv::Json{{"ok", r.value}}.dump(-1, ' ', false, replace));
    }
    deliver(id, text);
}

void Bridge::sendBytes(const QString& id, QByteArray bytes)
{
    // Bytes always take the app scheme, which hands them to the page as an ArrayBuffer.
    const QString token = m_results.put(std::move(bytes));
    deliver(id, QString::fromStdString(rv::Json{{"large", token.toStdString()}, {"binary", true}}.dump()));
}

void Bridge::deliver(const QString& id, const QString& text)
{
    emit reply(id, text);
    m_busy = false;
    // Next call on a fresh stack, so a long burst of calls cannot grow the stack.
    if (!m_queue.empty())
        QTimer::singleShot(0, this, &Bridge::pump);
}
