#include "storage.h"

#include "platform.h"
#include "text.h"

#include <algorithm>
#include <set>
#include <system_error>

namespace rv {
namespace fs = std::filesystem;

namespace {

using PathResult = Result<fs::path>;

bool nativeHasNul(const fs::path& p) {
    const auto& native = p.native();
    return std::find(native.begin(), native.end(), fs::path::value_type{0}) != native.end();
}

}  // namespace

std::optional<BootstrapConfig> parseBootstrapConfig(std::string_view text) {
    // The JSON reader keeps the last of two equal keys without a word; a repeated key must void the file.
    bool repeated = false;
    std::set<std::string> seen;
    const nlohmann::json::parser_callback_t watch = [&](int depth, nlohmann::json::parse_event_t event,
                                                        nlohmann::json& parsed) {
        if (event == nlohmann::json::parse_event_t::key && depth == 1 && parsed.is_string()) {
            if (!seen.insert(parsed.get_ref<const std::string&>()).second) repeated = true;
        }
        return true;
    };
    nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), watch, false);
    if (repeated || !doc.is_object()) return std::nullopt;
    const auto data = doc.find("data_path");
    const auto backup = doc.find("backup_path");
    if (data == doc.end() || backup == doc.end() || !data->is_string() || !backup->is_string()) return std::nullopt;
    return BootstrapConfig{data->get<std::string>(), backup->get<std::string>()};
}

Result<std::string> serializeBootstrapConfig(const BootstrapConfig& config) {
    try {
        Json doc = Json::object();
        doc["data_path"] = config.data_path;
        doc["backup_path"] = config.backup_path;
        return Result<std::string>::success(doc.dump(2));
    } catch (const std::exception& e) {
        return Result<std::string>::failure(e.what());
    }
}

PathResult config_dir(const Environment& env) {
    if (auto appdata = env.var("APPDATA")) return PathResult::success(*appdata / "Roomvale");
    if (auto xdg = env.var("XDG_CONFIG_HOME")) return PathResult::success(*xdg / "Roomvale");
    if (auto home = env.var("HOME")) return PathResult::success(*home / ".config" / "Roomvale");
    return PathResult::failure("No APPDATA, XDG_CONFIG_HOME, or HOME env var available");
}

BootstrapConfig load_bootstrap_config(const Environment& env) {
    const auto dir = config_dir(env);
    if (!dir) return {};
    std::string text;
    if (platform::readFile(*dir / kConfigFileName, text)) return {};
    if (auto parsed = parseBootstrapConfig(text)) return *parsed;
    return {};
}

Status save_bootstrap_config(const Environment& env, const BootstrapConfig& config) {
    const auto dir = config_dir(env);
    if (!dir) return Status::failure(dir.error());
    std::error_code ec;
    fs::create_directories(*dir, ec);
    if (ec) return Status::failure("Failed to create config dir " + platform::pathToUtf8(*dir) + ": " + ec.message());
    const auto text = serializeBootstrapConfig(config);
    if (!text) return Status::failure("Failed to serialize config: " + text.error());
    const fs::path file = *dir / kConfigFileName;
    platform::OutputFile out;
    ec = out.create(file);
    if (!ec) ec = out.writeAll(*text);
    if (!ec) ec = out.close();
    if (ec) return Status::failure("Failed to write config " + platform::pathToUtf8(file) + ": " + ec.message());
    return okStatus();
}

bool probe_writable(const Environment& env, const fs::path& folder) {
    // A NUL would cut the path short at the system call and probe some other folder.
    if (folder.empty() || nativeHasNul(folder)) return false;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return false;
    const fs::path probe = folder / (".write_probe_" + std::to_string(nanosSince1970(env)));
    {
        platform::OutputFile out;
        if (out.create(probe) || out.writeAll("probe") || out.close()) {
            fs::remove(probe, ec);
            return false;
        }
    }
    fs::remove(probe, ec);
    return true;
}

PathResult exe_data_dir(const Environment& env) {
    const auto exe = env.programPath();
    if (!exe) return PathResult::failure("Cannot determine exe path: " + exe.error());
    // Like a path's parent in the usual sense: none for an empty path or a bare root.
    if (exe->empty() || !exe->has_relative_path()) return PathResult::failure("Exe has no parent directory");
    return PathResult::success(exe->parent_path() / "data");
}

PathResult resolve_data_dir(const Environment& env) {
    const BootstrapConfig config = load_bootstrap_config(env);
    if (!config.data_path.empty()) {
        const fs::path configured = platform::pathFromUtf8(config.data_path);
        if (probe_writable(env, configured)) return PathResult::success(configured);
        env.diagnostic("[Roomvale] Configured data_path " + config.data_path + " is not writable; falling back.");
    }
    auto beside = exe_data_dir(env);
    if (!beside) return beside;
    if (probe_writable(env, *beside)) return beside;
    for (const char* name : {"APPDATA", "LOCALAPPDATA", "HOME"}) {
        if (auto base = env.var(name)) {
            const fs::path candidate = *base / "Roomvale" / "data";
            if (probe_writable(env, candidate)) return PathResult::success(candidate);
            break;
        }
    }
    return PathResult::failure("Neither " + platform::pathToUtf8(*beside) +
                               " nor %APPDATA%/Roomvale/data is writable. Pick a writable folder via the setup screen.");
}

PathResult resolve_backup_dir(const Environment& env) {
    const BootstrapConfig config = load_bootstrap_config(env);
    if (!config.backup_path.empty()) {
        const fs::path configured = platform::pathFromUtf8(config.backup_path);
        if (probe_writable(env, configured)) return PathResult::success(configured);
        env.diagnostic("[Roomvale] Configured backup_path " + config.backup_path + " is not writable; falling back.");
    }
    auto data = resolve_data_dir(env);
    if (!data) return data;
    return PathResult::success(*data / "backups");
}

Json get_config(const Environment& env) {
    const BootstrapConfig config = load_bootstrap_config(env);
    const auto data = resolve_data_dir(env);
    const auto backup = resolve_backup_dir(env);
    Json report = Json::object();
    report["data_path"] = config.data_path;
    report["backup_path"] = config.backup_path;
    report["effective_data_path"] = data ? platform::pathToUtf8(*data) : std::string();
    report["effective_backup_path"] = backup ? platform::pathToUtf8(*backup) : std::string();
    report["is_configured"] = !config.data_path.empty();
    return report;
}

Status set_config(const Environment& env, const std::string& dataPath, const std::string& backupPath) {
    if (containsNul(dataPath)) return Status::failure("data path contains null byte");
    if (isBlank(dataPath)) return Status::failure("data path must not be empty");
    if (containsNul(backupPath)) return Status::failure("backup path contains null byte");
    if (isBlank(backupPath)) return Status::failure("backup path must not be empty");

    struct Folder {
        const std::string& text;
        const char* createError;
        const char* probeError;
    };
    for (const Folder& f : {Folder{dataPath, "Cannot create data folder ", "Data folder "},
                            Folder{backupPath, "Cannot create backup folder ", "Backup folder "}}) {
        const fs::path folder = platform::pathFromUtf8(f.text);
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) return Status::failure(f.createError + f.text + ": " + ec.message());
        if (!probe_writable(env, folder)) return Status::failure(f.probeError + f.text + " is not writable");
    }
    return save_bootstrap_config(env, BootstrapConfig{dataPath, backupPath});
}

Result<std::array<std::string, 2>> suggest_default_paths(const Environment& env) {
    const auto data = exe_data_dir(env);
    if (!data) return Result<std::array<std::string, 2>>::failure(data.error());
    return Result<std::array<std::string, 2>>::success(
        {platform::pathToUtf8(*data), platform::pathToUtf8(*data / "backups")});
}

}  // namespace rv
