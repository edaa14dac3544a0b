// The change log db.log beside db.json: sealed change records, one per line, appended and flushed
// one at a time, read back whole at load and removed once a new db.json holds them (compaction).
// Like db.json, the host never interprets a record; it only keeps every record on its own line.
#pragma once

#include "environment.h"
#include "json.h"
#include "result.h"

#include <cstdint>
#include <optional>

#include <string>

namespace rv {

struct BackupThrottle;

inline constexpr const char* kLogFileName = "db.log";
// The log that follows a db.json being staged; it takes db.log's place right after db.json is
// replaced, and the load reads it too, so a crash between the two renames loses nothing.
inline constexpr const char* kNextLogFileName = "db.log.next";
inline constexpr const char* kStageFileName = "db.stage";

// Appends one record (an "ENC:" line without line breaks) and flushes it to the device before
// replying with the log's new size in bytes.
Result<Json> log_append(const Environment& env, const std::string& record);
// The whole log (db.log.next, if one was left by a compaction cut short, then db.log); an empty
// text when there is none. Records name the snapshot they extend; the page keeps only those.
Result<std::string> log_read(const Environment& env);

// A compaction that does not hold up the log: the new db.json is written into db.stage a slice at
// a time (sealed bytes, Base64-encoded here, each slice flushed), while records go on being
// appended to db.log between the slices; the commit then writes the records made meanwhile as the
// new log, and puts db.json and that log in place.
Status db_stage_begin(const Environment& env);
Status db_stage_append(const Environment& env, const std::string& sealedBytes);
Result<Json> db_stage_commit(const Environment& env, BackupThrottle& throttle, const std::string& log, bool backup,
                             bool force, std::optional<std::uint64_t> throttleSeconds);
// Removes the log (and a next log left by a cut-short compaction); a missing log is not an error.
Status log_reset(const Environment& env);

}  // namespace rv
