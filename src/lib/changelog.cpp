#include "changelog.h"

#include "platform.h"
#include "storage.h"
#include "text.h"

#include <fstream>
#include <system_error>

namespace rv {
namespace fs = std::filesystem;

namespace {

std::string shown(const fs::path& p) { return platform::pathToUtf8(p); }

// True when the log's last byte is not a line break: a record torn by a crash. The next record
// then starts on a line of its own, so the torn one cannot swallow it.
bool endsTorn(const fs::path& file, std::uint64_t size) {
    if (size == 0) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    in.seekg(static_cast<std::streamoff>(size - 1));
    char last = '\n';
    in.get(last);
    return last != '\n';
}

}  // namespace

Result<Json> log_append(const Environment& env, const std::string& record) {
    if (record.rfind("ENC:", 0) != 0 || record.find_first_of("\r\n") != std::string::npos)
        return Result<Json>::failure("log_append: a record must be one line starting with 'ENC:'");
    const auto dir = resolve_data_dir(env);
    if (!dir) return Result<Json>::failure(dir.error());
    std::error_code ec;
    fs::create_directories(*dir, ec);
    if (ec) return Result<Json>::failure("Failed to create data dir " + shown(*dir) + ": " + ec.message());

    const fs::path file = *dir / kLogFileName;
    platform::FileInfo info;
    const bool existed = !platform::statFile(file, info);
    std::string line;
    line.reserve(record.size() + 2);
    if (existed && endsTorn(file, info.size)) line += '\n';
    line += record;
    line += '\n';

    platform::OutputFile out;
    if ((ec = out.openAppend(file))) return Result<Json>::failure("Failed to open log " + shown(file) + ": " + ec.message());
    if ((ec = out.writeAll(line))) return Result<Json>::failure("Failed to append to log " + shown(file) + ": " + ec.message());
    if ((ec = out.syncData())) return Result<Json>::failure("Failed to sync log " + shown(file) + ": " + ec.message());
    out.close();
    Json result = Json::object();
    result["size"] = (existed ? info.size : 0) + line.size();
    return Result<Json>::success(std::move(result));
}

Result<std::string> log_read(const Environment& env) {
    const auto dir = resolve_data_dir(env);
    if (!dir) return Result<std::string>::failure(dir.error());
    const fs::path file = *dir / kLogFileName;
    platform::FileInfo info;
    if (platform::statFile(file, info)) return Result<std::string>::success(std::string());
    std::string text;
    if (const auto ec = platform::readFile(file, text))
        return Result<std::string>::failure("Failed to read log " + shown(file) + ": " + ec.message());
    // A record torn mid-character must not make the whole log unreadable: the page drops lines
    // that do not open, so invalid bytes only have to survive the trip as text.
    if (!isValidUtf8(text)) {
        for (char& c : text)
            if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    }
    return Result<std::string>::success(std::move(text));
}

Status log_reset(const Environment& env) {
    const auto dir = resolve_data_dir(env);
    if (!dir) return Status::failure(dir.error());
    const fs::path file = *dir / kLogFileName;
    std::error_code ec;
    fs::remove(file, ec);
    if (ec) return Status::failure("Failed to remove log " + shown(file) + ": " + ec.message());
    return okStatus();
}

}  // namespace rv
