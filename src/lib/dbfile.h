// The database file db.json in the data folder: read, safe replacement through db.tmp, metadata,
// and the clean-up after an interrupted write.
#pragma once

#include "environment.h"
#include "json.h"
#include "result.h"

#include <string>
#include <string_view>

namespace rv {

inline constexpr const char* kDbFileName = "db.json";
inline constexpr const char* kDbTempName = "db.tmp";

// The only check the host makes on a database text: an envelope ("ENC:" prefix) or one complete JSON value.
bool isStorableDatabaseText(std::string_view data);

Result<std::string> get_db_location(const Environment& env);
Result<std::string> read_db_file(const Environment& env);
Status write_db_file(const Environment& env, const std::string& data);
Result<Json> stat_db_file(const Environment& env);
Json startup_cleanup(const Environment& env);

// db.json for a page that opens envelopes itself: the sealed bytes of an "ENC:" file (decoded from
// Base64 here, where it costs a fraction of what it costs in the page) as a binary value; any other
// content, a damaged envelope included, as the text itself, which the page judges as before.
Result<Json> read_db_sealed(const Environment& env);
// Names db.json's current content well enough to tell a read of it is still current (path, size,
// time of last write); empty when there is no db.json.
std::string db_file_fingerprint(const Environment& env);

}  // namespace rv
