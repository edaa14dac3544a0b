#include "dispatcher.h"

#include "backups.h"
#include "base64.h"
#include "changelog.h"
#include "dbfile.h"
#include "exports.h"
#include "nativestore.h"
#include "storage.h"

#include <cmath>
#include <mutex>
#include <unordered_set>
#include <cstdint>
#include <limits>
#include <optional>

namespace rv {
namespace {

using nlohmann::json;

// Thrown by the argument readers; call() turns it into the failure text.
struct BadArgs {
    std::string text;
};

std::string describeValue(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "boolean `" + v.dump() + "`";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
        case json::value_t::number_float: return "floating point `" + v.dump() + "`";
        case json::value_t::string: return "string";
        case json::value_t::array: return "sequence";
        case json::value_t::object: return "map";
        default: return "unexpected value";
    }
}

[[noreturn]] void fail(const std::string& command, const std::string& key, const std::string& reason) {
    throw BadArgs{"invalid args `" + key + "` for command `" + command + "`: " + reason};
}

// The argument object; null counts as an empty one.
const json* lookup(const json& args, const std::string& key) {
    if (!args.is_object()) return nullptr;
    const auto it = args.find(key);
    return it == args.end() ? nullptr : &*it;
}

const std::string& requiredText(const json& args, const std::string& command, const std::string& key) {
    const json* v = lookup(args, key);
    if (!v) fail(command, key, "command " + command + " missing required key " + key);
    if (!v->is_string()) fail(command, key, "invalid type: " + describeValue(*v) + ", expected a string");
    return v->get_ref<const std::string&>();
}

bool optionalFlag(const json& args, const std::string& command, const std::string& key) {
    const json* v = lookup(args, key);
    if (!v || v->is_null()) return false;
    if (!v->is_boolean()) fail(command, key, "invalid type: " + describeValue(*v) + ", expected a boolean");
    return v->get<bool>();
}

std::optional<std::uint64_t> optionalWholeNumber(const json& args, const std::string& command, const std::string& key) {
    const json* v = lookup(args, key);
    if (!v || v->is_null()) return std::nullopt;
    if (v->is_number_unsigned()) return v->get<std::uint64_t>();
    if (v->is_number_integer()) {
        const auto n = v->get<std::int64_t>();
        if (n >= 0) return static_cast<std::uint64_t>(n);
        fail(command, key, "invalid value: integer `" + v->dump() + "`, expected a whole number 0 or more");
    }
    if (v->is_number_float()) {
        // JavaScript has one number type; a whole value that arrives as 60.0 still means 60.
        const double d = v->get<double>();
        if (std::isfinite(d) && d >= 0 && d == std::floor(d) && d < 18446744073709551616.0)
            return static_cast<std::uint64_t>(d);
    }
    fail(command, key, "invalid type: " + describeValue(*v) + ", expected a whole number 0 or more");
}

std::uint64_t requiredWholeNumber(const json& args, const std::string& command, const std::string& key) {
    if (!lookup(args, key)) fail(command, key, "command " + command + " missing required key " + key);
    const auto n = optionalWholeNumber(args, command, key);
    if (!n) fail(command, key, "invalid type: null, expected a whole number 0 or more");
    return *n;
}

// Bytes arrive as a binary value from the window's bridge, or as {"$bytes": Base64} from the
// command-line runner, whose requests are JSON text.
std::string requiredBytes(const json& args, const std::string& command, const std::string& key) {
    const json* v = lookup(args, key);
    if (!v) fail(command, key, "command " + command + " missing required key " + key);
    if (v->is_binary()) {
        const auto& b = v->get_binary();
        return std::string(reinterpret_cast<const char*>(b.data()), b.size());
    }
    if (v->is_object() && v->contains("$bytes") && (*v)["$bytes"].is_string()) {
        auto decoded = decodeBase64((*v)["$bytes"].get_ref<const std::string&>());
        if (!decoded) fail(command, key, "invalid bytes: " + decoded.error());
        return std::move(*decoded);
    }
    fail(command, key, "invalid type: " + describeValue(*v) + ", expected bytes");
}

// A list of names; absent or null reads as none.
std::vector<std::string> optionalStrings(const json& args, const std::string& command, const std::string& key) {
    std::vector<std::string> out;
    const json* v = lookup(args, key);
    if (!v || v->is_null()) return out;
    if (!v->is_array()) fail(command, key, "invalid type: " + describeValue(*v) + ", expected a sequence");
    for (const auto& item : *v) {
        if (!item.is_string()) fail(command, key, "invalid type: " + describeValue(item) + ", expected a string");
        out.push_back(item.get<std::string>());
    }
    return out;
}

Reply fromStatus(const Status& s) { return s ? Reply::success() : Reply::failure(s.error()); }

template <class T>
Reply fromResult(Result<T>&& r) {
    if (!r) return Reply::failure(r.error());
    return Reply::success(Json(std::move(*r)));
}

}  // namespace

Reply Reply::success(Json v) {
    Reply r;
    r.value = std::move(v);
    return r;
}

Reply Reply::failure(std::string e) {
    Reply r;
    r.ok = false;
    r.error = std::move(e);
    return r;
}

// db.json read ahead of the page's first request for it, while the web engine starts. Handed over
// only while db.json is unchanged and no command that may change what it should be has run since.
// The window may instead send the bytes to the page as soon as they are read (pageCopy); the page
// then asks `db_ahead_current` whether what it holds is still db.json.
struct PrefetchedRead {
    std::mutex lock;
    std::string fingerprint;
    std::optional<Result<Json>> result;
    bool sentToPage = false;

    std::optional<Result<Json>> take(const std::string& current) {
        std::lock_guard<std::mutex> hold(lock);
        std::optional<Result<Json>> out;
        if (result && !current.empty() && current == fingerprint) out = std::move(result);
        result.reset();
        sentToPage = false;
        return out;
    }
    std::optional<std::vector<std::uint8_t>> pageCopy() {
        std::lock_guard<std::mutex> hold(lock);
        if (!result || !*result || !(*result)->is_binary()) return std::nullopt;
        auto bytes = std::move((*result)->get_binary());
        result.reset();
        sentToPage = true;
        return bytes;
    }
    bool sentCurrent(const std::string& current) {
        std::lock_guard<std::mutex> hold(lock);
        const bool ok = sentToPage && !current.empty() && current == fingerprint;
        result.reset();
        sentToPage = false;
        return ok;
    }
    void drop() {
        std::lock_guard<std::mutex> hold(lock);
        result.reset();
        sentToPage = false;
    }
};

Dispatcher::~Dispatcher() = default;

Dispatcher::Dispatcher(std::shared_ptr<Environment> env)
    : m_env(sessionEnvironment(env ? std::move(env) : processEnvironment())),
      m_throttle(std::make_shared<BackupThrottle>()),
      m_prefetch(std::make_shared<PrefetchedRead>()),
      m_native(std::make_shared<NativeStore>()) {
    // Handlers hold the environment and throttle by shared pointer, not `this`, so they stay valid
    // wherever a copy of the handler ends up.
    const auto env_ = m_env;
    const auto throttle = m_throttle;
    const auto prefetch = m_prefetch;
    const auto native = m_native;

    add("get_config", [env_](const json&) { return Reply::success(get_config(*env_)); });
    add("set_config", [env_](const json& a) {
        const auto& data = requiredText(a, "set_config", "dataPath");
        const auto& backup = requiredText(a, "set_config", "backupPath");
        return fromStatus(set_config(*env_, data, backup));
    });
    add("suggest_default_paths", [env_](const json&) {
        auto r = suggest_default_paths(*env_);
        if (!r) return Reply::failure(r.error());
        return Reply::success(Json::array({(*r)[0], (*r)[1]}));
    });
    add("get_db_location", [env_](const json&) { return fromResult(get_db_location(*env_)); });
    add("read_db_file", [env_](const json&) { return fromResult(read_db_file(*env_)); });
    add("write_db_file", [env_, native](const json& a) {
        const auto& data = requiredText(a, "write_db_file", "data");
        native->forget();
        return fromStatus(write_db_file(*env_, data));
    });
    add("stat_db_file", [env_](const json&) { return fromResult(stat_db_file(*env_)); });
    add("read_db_sealed", [env_, prefetch](const json&) {
        if (auto ahead = prefetch->take(db_file_fingerprint(*env_))) return fromResult(std::move(*ahead));
        return fromResult(read_db_sealed(*env_));
    });
    // Whether the bytes of db.json sent to the page ahead of its asking are still what db.json holds;
    // asked once, instead of `read_db_sealed`.
    add("db_ahead_current", [env_, prefetch](const json&) {
        return Reply::success(prefetch->sentCurrent(db_file_fingerprint(*env_)));
    });
    // db.json from sealed bytes: the host writes the envelope text ("ENC:" + Base64), first as a
    // throttled backup when asked (the backup is byte for byte the new db.json), then as db.json.
    // A failed backup does not stop the write; it is reported beside the result.
    // A backup that must succeed (`requireBackup`) stops the write when it fails: the change log still
    // holds every change, and db.json stays the snapshot its newest backup has.
    add("write_db_sealed", [env_, throttle, native](const json& a) {
        const std::string cmd = "write_db_sealed";
        // Every argument is checked before anything is written, whether or not it is used.
        std::string bytes = requiredBytes(a, cmd, "bytes");
        const bool backup = optionalFlag(a, cmd, "backup");
        const bool requireBackup = optionalFlag(a, cmd, "requireBackup");
        const bool force = optionalFlag(a, cmd, "force");
        const auto seconds = optionalWholeNumber(a, cmd, "throttleSeconds");
        std::string text = "ENC:" + encodeBase64(bytes);
        Json result = Json::object();
        result["backup"] = nullptr;
        if (backup || requireBackup) {
            auto b = create_backup(*env_, *throttle, text, force, seconds);
            if (!b) {
                if (requireBackup)
                    return Reply::failure("No backup could be made, so db.json was left as it was: " +
                                          b.error());
                result["backupError"] = b.error();
            } else if (*b) {
                result["backup"] = **b;
            }
        }
        if (auto w = write_db_file(*env_, text); !w) return Reply::failure(w.error());
        // The whole document the page wrote is the host's to fold from now on.
        result["opened"] = native->adopt(std::move(bytes));
        return Reply::success(std::move(result));
    });
    add("startup_cleanup", [env_](const json&) { return Reply::success(startup_cleanup(*env_)); });
    add("create_backup", [env_, throttle](const json& a) {
        const auto& data = requiredText(a, "create_backup", "data");
        const bool force = optionalFlag(a, "create_backup", "force");
        const auto seconds = optionalWholeNumber(a, "create_backup", "throttleSeconds");
        auto r = create_backup(*env_, *throttle, data, force, seconds);
        if (!r) return Reply::failure(r.error());
        return *r ? Reply::success(std::move(**r)) : Reply::success();
    });
    add("list_backups", [env_](const json&) { return fromResult(list_backups(*env_)); });
    add("restore_backup", [env_](const json& a) {
        return fromResult(restore_backup(*env_, requiredText(a, "restore_backup", "filename")));
    });
    add("log_append", [env_, native](const json& a) {
        const std::string cmd = "log_append";
        // Edits of members the page has not read (the record's ops as JSON text, so that records keep
        // their fields' order): the host's copy of them follows the record once it is in the log.
        std::optional<Json> edits;
        if (lookup(a, "unreadEdits")) {
            edits = Json::parse(requiredText(a, cmd, "unreadEdits"), nullptr, false);
            if (edits->is_discarded() || !edits->is_array()) fail(cmd, "unreadEdits", "expected the JSON text of a list of edits");
        }
        const std::uint64_t seq = edits ? requiredWholeNumber(a, cmd, "seq") : 0;
        auto appended = log_append(*env_, requiredText(a, cmd, "data"));
        if (appended && edits) native->noteUnreadEdits(seq, *edits);
        return fromResult(std::move(appended));
    });
    add("backup_snapshot", [env_](const json& a) {
        return fromResult(backup_snapshot(*env_, requiredText(a, "backup_snapshot", "filename")));
    });
    add("log_read", [env_](const json&) { return fromResult(log_read(*env_)); });
    add("log_reset", [env_](const json&) { return fromStatus(log_reset(*env_)); });
    add("log_keep_aside", [env_](const json&) { return fromResult(log_keep_aside(*env_)); });
    add("db_stage_begin", [env_](const json&) { return fromStatus(db_stage_begin(*env_)); });
    add("db_stage_append", [env_](const json& a) {
        return fromStatus(db_stage_append(*env_, requiredBytes(a, "db_stage_append", "bytes")));
    });
    add("db_stage_commit", [env_, throttle, native](const json& a) {
        const std::string cmd = "db_stage_commit";
        StageCommit commit;
        commit.log = requiredText(a, cmd, "log");
        commit.length = requiredWholeNumber(a, cmd, "length");
        commit.snapshot = requiredText(a, cmd, "snapshot");
        commit.backup = optionalFlag(a, cmd, "backup");
        commit.requireBackup = optionalFlag(a, cmd, "requireBackup");
        commit.force = optionalFlag(a, cmd, "force");
        commit.throttleSeconds = optionalWholeNumber(a, cmd, "throttleSeconds");
        native->forget();
        return fromResult(db_stage_commit(*env_, *throttle, commit));
    });
    // db.json opened and folded in the host (nativestore.h).
    add("db_open", [env_, native](const json&) { return fromResult(native->open(*env_, db_file_fingerprint(*env_))); });
    add("db_members", [native](const json& a) {
        const std::string cmd = "db_members";
        const json* keys = lookup(a, "keys");
        if (!keys) fail(cmd, "keys", "command db_members missing required key keys");
        if (keys->is_null()) fail(cmd, "keys", "invalid type: null, expected a sequence");
        auto packed = native->members(optionalStrings(a, cmd, "keys"));
        if (!packed) return Reply::failure(packed.error());
        return Reply::success(Json::binary(std::vector<std::uint8_t>(packed->begin(), packed->end())));
    });
    add("db_member_where", [native](const json& a) {
        const std::string cmd = "db_member_where";
        const bool prefix = lookup(a, "prefix") != nullptr;
        if (prefix == (lookup(a, "equals") != nullptr)) fail(cmd, "prefix", "command db_member_where takes one of prefix and equals");
        auto found = native->membersWhere(requiredText(a, cmd, "key"), requiredText(a, cmd, "field"),
                                          requiredText(a, cmd, prefix ? "prefix" : "equals"), prefix);
        if (!found) return Reply::failure(found.error());
        return Reply::success(Json::binary(std::vector<std::uint8_t>(found->begin(), found->end())));
    });
    add("db_member_part", [native](const json& a) {
        const std::string cmd = "db_member_part";
        auto found = native->memberPart(requiredText(a, cmd, "key"), requiredWholeNumber(a, cmd, "part"),
                                        requiredWholeNumber(a, cmd, "parts"));
        if (!found) return Reply::failure(found.error());
        return Reply::success(Json::binary(std::vector<std::uint8_t>(found->begin(), found->end())));
    });
    add("db_member_series", [native](const json& a) {
        const std::string cmd = "db_member_series";
        auto found = native->memberSeries(requiredText(a, cmd, "key"), optionalStrings(a, cmd, "group"), requiredText(a, cmd, "field"));
        if (!found) return Reply::failure(found.error());
        return Reply::success(Json::binary(std::vector<std::uint8_t>(found->begin(), found->end())));
    });
    add("db_fold_begin", [env_, native](const json& a) {
        const std::string cmd = "db_fold_begin";
        FoldRequest request;
        request.through = requiredWholeNumber(a, cmd, "through");
        if (lookup(a, "members")) request.members = requiredBytes(a, cmd, "members");
        request.removed = optionalStrings(a, cmd, "removed");
        request.writeback = optionalFlag(a, cmd, "writeback");
        return fromResult(native->foldBegin(*env_, request));
    });
    add("db_fold_state", [native](const json& a) {
        return Reply::success(native->foldState(requiredWholeNumber(a, "db_fold_state", "job")));
    });
    add("db_fold_commit", [env_, throttle, native](const json& a) {
        const std::string cmd = "db_fold_commit";
        FoldCommit commit;
        commit.job = requiredWholeNumber(a, cmd, "job");
        commit.upTo = requiredWholeNumber(a, cmd, "upTo");
        commit.backup = optionalFlag(a, cmd, "backup");
        commit.requireBackup = optionalFlag(a, cmd, "requireBackup");
        commit.force = optionalFlag(a, cmd, "force");
        commit.throttleSeconds = optionalWholeNumber(a, cmd, "throttleSeconds");
        return fromResult(native->foldCommit(*env_, *throttle, commit));
    });
    add("write_text_file", [](const json& a) {
        const auto& path = requiredText(a, "write_text_file", "path");
        const auto& content = requiredText(a, "write_text_file", "content");
        return fromStatus(write_text_file(path, content));
    });
    add("write_binary_file", [](const json& a) {
        const auto& path = requiredText(a, "write_binary_file", "path");
        const auto& content = requiredText(a, "write_binary_file", "base64Content");
        return fromStatus(write_binary_file(path, content));
    });
}

void Dispatcher::add(const std::string& name, Handler h) { m_handlers[name] = std::move(h); }

void Dispatcher::prefetchDatabase() {
    const auto before = db_file_fingerprint(*m_env);
    if (before.empty()) return;
    // Opened in the host where it can be: the page then asks for the members it needs.
    if (m_native->readAhead(*m_env, before)) return;
    auto read = read_db_sealed(*m_env);
    if (!read || db_file_fingerprint(*m_env) != before) return;
    std::lock_guard<std::mutex> hold(m_prefetch->lock);
    m_prefetch->fingerprint = before;
    m_prefetch->result.emplace(std::move(read));
    m_prefetch->sentToPage = false;
}

std::optional<std::vector<std::uint8_t>> Dispatcher::takePrefetchedForPage() { return m_prefetch->pageCopy(); }

Reply Dispatcher::call(const std::string& name, const nlohmann::json& args) {
    // Only commands that leave the files as they are may pass between the read ahead and the
    // page's own read of db.json (startup_cleanup removes db.tmp, never db.json).
    static const std::unordered_set<std::string> kLeaveFiles = {
        "read_db_sealed", "read_db_file",          "stat_db_file", "get_config",      "get_db_location",
        "log_read",       "suggest_default_paths", "list_backups", "startup_cleanup", "db_ahead_current",
        "backup_snapshot", "db_open",         "db_members",            "db_fold_state",   "db_member_where",
        "db_member_series", "db_member_part"};
    if (!kLeaveFiles.count(name)) {
        m_prefetch->drop();
        m_native->dropReadAhead();
    }
    try {
        const auto it = m_handlers.find(name);
        if (it == m_handlers.end() || !it->second) return Reply::failure("Command " + name + " not found");
        if (!args.is_null() && !args.is_object())
            return Reply::failure("invalid args for command `" + name + "`: expected an argument object, found " +
                                  describeValue(args));
        return it->second(args);  // a null argument object reads as an empty one
    } catch (const BadArgs& bad) {
        return Reply::failure(bad.text);
    } catch (const std::exception& e) {
        return Reply::failure("Command " + name + " failed: " + e.what());
    } catch (...) {
        return Reply::failure("Command " + name + " failed: unknown error");
    }
}

}  // namespace rv
