#include "WindowCommands.h"

#include "lib/dispatcher.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <optional>

namespace {

using nlohmann::json;

std::string missingKey(const std::string& cmd, const std::string& key)
{
    return "invalid args `" + key + "` for command `" + cmd + "`: command " + cmd + " missing required key " + key;
}

std::string wrongType(const std::string& cmd, const std::string& key, const char* expected)
{
    return "invalid args `" + key + "` for command `" + cmd + "`: invalid type, expected " + expected;
}

std::optional<QString> textOption(const json& options, const char* key)
{
    auto it = options.find(key);
    if (it == options.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

/**
 * Scripted answers for unattended tests: with ROOMVALE_TEST_DIALOG_SCRIPT naming a file, each
 * dialog takes its first line as the answer ("CANCEL" for a cancelled dialog) and removes it.
 */
std::optional<std::optional<QString>> scriptedAnswer()
{
    const QString path = qEnvironmentVariable("ROOMVALE_TEST_DIALOG_SCRIPT");
    if (path.isEmpty())
        return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::optional<QString>{};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    f.close();
    if (lines.isEmpty() || (lines.size() == 1 && lines.front().isEmpty()))
        return std::optional<QString>{};
    const QString answer = lines.takeFirst();
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(lines.join(QLatin1Char('\n')).toUtf8());
    if (answer == QLatin1String("CANCEL"))
        return std::optional<QString>{};
    return std::optional<QString>{answer};
}

json answerJson(const std::optional<QString>& answer)
{
    if (!answer || answer->isEmpty())
        return nullptr;
    return answer->toStdString();
}

rv::Reply readOptions(const std::string& cmd, const json& args, json& options)
{
    options = json::object();
    if (args.is_object()) {
        auto it = args.find("options");
        if (it != args.end() && !it->is_null()) {
            if (!it->is_object())
                return rv::Reply::failure(wrongType(cmd, "options", "an object"));
            options = *it;
        }
    }
    return rv::Reply::success();
}

QString filterText(const json& options)
{
    QStringList parts;
    auto it = options.find("filters");
    if (it == options.end() || !it->is_array())
        return {};
    for (const auto& f : *it) {
        if (!f.is_object())
            continue;
        const QString name = textOption(f, "name").value_or(QStringLiteral("Files"));
        QStringList globs;
        if (auto ex = f.find("extensions"); ex != f.end() && ex->is_array())
            for (const auto& e : *ex)
                if (e.is_string())
                    globs << QStringLiteral("*.") + QString::fromStdString(e.get<std::string>());
        parts << QStringLiteral("%1 (%2)").arg(name, globs.join(QLatin1Char(' ')));
    }
    return parts.join(QStringLiteral(";;"));
}

} // namespace

bool isOpenableAddress(const QString& address)
{
    static const QRegularExpression pattern(QStringLiteral("^((mailto:\\w+)|(tel:\\w+)|(https?://\\w+)).+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(address).hasMatch();
}

void openExternally(const QString& address)
{
    const QString log = qEnvironmentVariable("ROOMVALE_TEST_OPENED_LOG");
    if (!log.isEmpty()) {
        QFile f(log);
        if (f.open(QIODevice::Append))
            f.write(address.toUtf8() + '\n');
        return;
    }
    QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

void addWindowCommands(rv::Dispatcher& dispatcher, QWidget* dialogParent)
{
    dispatcher.add("plugin:dialog|open", [dialogParent](const json& args) {
        json options;
        if (auto r = readOptions("plugin:dialog|open", args, options); !r.ok)
            return r;
        if (auto scripted = scriptedAnswer())
            return rv::Reply::success(answerJson(*scripted));
        const QString title = textOption(options, "title").value_or(QString());
        const QString start = textOption(options, "defaultPath").value_or(QString());
        const bool directory = options.value("directory", false) == true;
        const QString chosen = directory ? QFileDialog::getExistingDirectory(dialogParent, title, start)
                                         : QFileDialog::getOpenFileName(dialogParent, title, start, filterText(options));
        return rv::Reply::success(answerJson(chosen));
    });

    dispatcher.add("plugin:dialog|save", [dialogParent](const json& args) {
        json options;
        if (auto r = readOptions("plugin:dialog|save", args, options); !r.ok)
            return r;
        if (auto scripted = scriptedAnswer())
            return rv::Reply::success(answerJson(*scripted));
        const QString title = textOption(options, "title").value_or(QString());
        const QString proposed = textOption(options, "defaultPath").value_or(QString());
        const QString chosen = QFileDialog::getSaveFileName(dialogParent, title, proposed, filterText(options));
        return rv::Reply::success(answerJson(chosen));
    });

    dispatcher.add("plugin:shell|open", [](const json& args) {
        const std::string cmd = "plugin:shell|open";
        if (!args.is_object() || !args.contains("path") || args["path"].is_null())
            return rv::Reply::failure(missingKey(cmd, "path"));
        if (!args["path"].is_string())
            return rv::Reply::failure(wrongType(cmd, "path", "a string"));
        const QString address = QString::fromStdString(args["path"].get<std::string>());
        if (!isOpenableAddress(address))
            return rv::Reply::failure("Not allowed to open path " + args["path"].get<std::string>());
        openExternally(address);
        return rv::Reply::success();
    });
}
