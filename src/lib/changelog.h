// The change log db.log beside db.json: sealed change records, one per line, appended and flushed
// one at a time, read back whole at load and removed once a new db.json holds them (compaction).
// Like db.json, the host never interprets a record; it only keeps every record on its own line.
#pragma once

#include "environment.h"
#include "json.h"
#include "result.h"

#include <string>

namespace rv {

inline constexpr const char* kLogFileName = "db.log";

// Appends one record (an "ENC:" line without line breaks) and flushes it to the device before
// replying with the log's new size in bytes.
Result<Json> log_append(const Environment& env, const std::string& record);
// The whole log; an empty text when there is none.
Result<std::string> log_read(const Environment& env);
// Removes the log; a missing log is not an error.
Status log_reset(const Environment& env);

}  // namespace rv
