// Where the data and backup folders live: the configuration file, the fallback rules with their
// writability probe, and the commands get_config, set_config and suggest_default_paths.
#pragma once

#include "environment.h"
#include "json.h"
#include "result.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace rv {

struct BootstrapConfig {
    std::string data_path;    // empty: none chosen
    std::string backup_path;  // empty: none chosen
    bool operator==(const BootstrapConfig&) const = default;
};

inline constexpr const char* kConfigFileName = "config.json";

// config.json text: an object with exactly the two text fields, no repeated key. Anything else → nullopt.
std::optional<BootstrapConfig> parseBootstrapConfig(std::string_view text);
// Two-space indentation, data_path first, no line break after the closing brace.
Result<std::string> serializeBootstrapConfig(const BootstrapConfig& config);

Result<std::filesystem::path> config_dir(const Environment& env);
BootstrapConfig load_bootstrap_config(const Environment& env);
Status save_bootstrap_config(const Environment& env, const BootstrapConfig& config);
bool probe_writable(const Environment& env, const std::filesystem::path& folder);
Result<std::filesystem::path> exe_data_dir(const Environment& env);
Result<std::filesystem::path> resolve_data_dir(const Environment& env);
Result<std::filesystem::path> resolve_backup_dir(const Environment& env);

// Commands.
Json get_config(const Environment& env);
Status set_config(const Environment& env, const std::string& dataPath, const std::string& backupPath);
Result<std::array<std::string, 2>> suggest_default_paths(const Environment& env);

}  // namespace rv
