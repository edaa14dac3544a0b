#include "changelog.h"

#include "backups.h"
#include "base64.h"
#include "dbfile.h"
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
char lastByte(const fs::path& file, std::uint64_t size) {
    if (size == 0) return '\0';
    std::ifstream in(file, std::ios::binary);
    if (!in) return '\0';
    in.seekg(static_cast<std::streamoff>(size - 1));
    char last = '\0';
    in.get(last);
    return last;
}

bool endsTorn(const fs::path& file, std::uint64_t size) { return size > 0 && lastByte(file, size) != '\n'; }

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
    std::string text;
    for (const char* name : {kNextLogFileName, kLogFileName}) {
        const fs::path file = *dir / name;
        platform::FileInfo info;
        if (platform::statFile(file, info)) continue;
        std::string part;
        if (const auto ec = platform::readFile(file, part))
            return Result<std::string>::failure("Failed to read log " + shown(file) + ": " + ec.message());
        if (!text.empty() && text.back() != '\n') text += '\n';
        text += part;
    }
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
    for (const char* name : {kNextLogFileName, kLogFileName}) {
        const fs::path file = *dir / name;
        std::error_code ec;
        fs::remove(file, ec);
        if (ec) return Status::failure("Failed to remove log " + shown(file) + ": " + ec.message());
    }
    return okStatus();
}

Status db_stage_begin(const Environment& env) {
    const auto dir = resolve_data_dir(env);
    if (!dir) return Status::failure(dir.error());
    std::error_code ec;
    fs::create_directories(*dir, ec);
    if (ec) return Status::failure("Failed to create data dir " + shown(*dir) + ": " + ec.message());
    const fs::path file = *dir / kStageFileName;
    platform::OutputFile out;
    if ((ec = out.create(file)) || (ec = out.writeAll("ENC:")) || (ec = out.close()))
        return Status::failure("Failed to create stage file " + shown(file) + ": " + ec.message());
    return okStatus();
}

Status db_stage_append(const Environment& env, const std::string& sealedBytes) {
    const auto dir = resolve_data_dir(env);
    if (!dir) return Status::failure(dir.error());
    const fs::path file = *dir / kStageFileName;
    platform::FileInfo info;
    // Slices are encoded one by one, so each but the last must be a whole number of Base64 groups.
    if (platform::statFile(file, info) || info.size < 4 || (info.size - 4) % 4 != 0)
        return Status::failure("db_stage_append: no stage in progress at " + shown(file));
    if (lastByte(file, info.size) == '=')
        return Status::failure("db_stage_append: the stage already ended with a short slice at " + shown(file));
    platform::OutputFile out;
    std::error_code ec;
    if ((ec = out.openAppend(file)) || (ec = out.writeAll(encodeBase64(sealedBytes))) || (ec = out.syncData()))
        return Status::failure("Failed to write stage file " + shown(file) + ": " + ec.message());
    out.close();
    return okStatus();
}

Result<Json> db_stage_commit(const Environment& env, BackupThrottle& throttle, const std::string& log, bool backup,
                             bool force, std::optional<std::uint64_t> throttleSeconds) {
    using R = Result<Json>;
    const auto dir = resolve_data_dir(env);
    if (!dir) return R::failure(dir.error());
    const fs::path stage = *dir / kStageFileName;
    const fs::path next = *dir / kNextLogFileName;
    platform::FileInfo info;
    if (platform::statFile(stage, info) || info.size <= 4)
        return R::failure("db_stage_commit: no stage in progress at " + shown(stage));
    std::error_code ec;
    {
        // Slices were flushed as they came; this flush only confirms the whole file.
        platform::OutputFile out;
        if ((ec = out.openAppend(stage)) || (ec = out.syncToDevice()))
            return R::failure("Failed to sync stage file " + shown(stage) + ": " + ec.message());
    }
    Json result = Json::object();
    result["backup"] = nullptr;
    if (backup) {
        // The backup is the very file that becomes db.json: a second link to it where the system
        // allows one, else a copy.
        auto b = create_backup_from(
            env, throttle,
            [&stage](const fs::path& file) {
                std::error_code linkError;
                fs::create_hard_link(stage, file, linkError);
                if (!linkError) return std::error_code{};
                std::error_code copyError;
                fs::copy_file(stage, file, copyError);
                return copyError;
            },
            force, throttleSeconds);
        if (!b)
            result["backupError"] = b.error();
        else if (*b)
            result["backup"] = **b;
    }
    {
        platform::OutputFile out;
        if ((ec = out.create(next)) || (ec = out.writeAll(log)) || (ec = out.syncToDevice()) || (ec = out.close()))
            return R::failure("Failed to write log " + shown(next) + ": " + ec.message());
    }
    if ((ec = platform::replaceFile(stage, *dir / kDbFileName)))
        return R::failure("Failed to finalize write to " + shown(*dir / kDbFileName) + ": " + ec.message());
    if ((ec = platform::replaceFile(next, *dir / kLogFileName)))
        return R::failure("Failed to finalize log " + shown(*dir / kLogFileName) + ": " + ec.message());
    return R::success(std::move(result));
}

}  // namespace rv
