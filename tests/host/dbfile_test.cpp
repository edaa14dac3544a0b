#include "dbfile.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>

namespace rv::test {
namespace {

constexpr const char* kPayloadError = "write_db_file: payload must start with 'ENC:' or be valid JSON";

struct PayloadCase {
    const char* label;
    std::string data;
    bool accepted;
};

class PayloadTest : public HostTest, public ::testing::WithParamInterface<PayloadCase> {};

TEST_P(PayloadTest, StoresEnvelopesAndJsonByteForByteAndRefusesTheRest) {
    const auto result = write_db_file(*env, GetParam().data);
    if (GetParam().accepted) {
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(readFile(appData() / "db.json"), GetParam().data);
        EXPECT_EQ(listNames(appData()), std::vector<std::string>{"db.json"}) << "no db.tmp remains";
    } else {
        EXPECT_EQ(result.error(), kPayloadError);
        EXPECT_FALSE(fs::exists(appData())) << "refused before any file is touched";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Payloads, PayloadTest,
    ::testing::Values(PayloadCase{"envelope_unchecked", "ENC:{{not json at all\n", true},
                      PayloadCase{"object_with_spaces", " {} ", true},
                      PayloadCase{"string_value", "\"text\"", true},
                      PayloadCase{"utf8_content", "{\"name\":\"Ren\xC3\xA9" "e \xE2\x82\xB9\"}\r\n", true},
                      PayloadCase{"lone_brace", "{", false},
                      PayloadCase{"empty", "", false},
                      PayloadCase{"two_values", "{} {}", false},
                      PayloadCase{"enc_without_colon", "ENC", false},
                      PayloadCase{"lowercase_prefix", "enc:abc", false},
                      PayloadCase{"js_comment", "{} // note", false},
                      PayloadCase{"invalid_utf8_in_string", "\"\xC0\xAF\"", false}),
    [](const auto& info) { return std::string(info.param.label); });

using DbFileTest = HostTest;

TEST_F(DbFileTest, ReplacesTheWholeFileEachTime) {
    ASSERT_TRUE(write_db_file(*env, "{\"a\":\"a long first document\"}").ok());
    ASSERT_TRUE(write_db_file(*env, "[]").ok());
    EXPECT_EQ(readFile(appData() / "db.json"), "[]");
    EXPECT_EQ(*read_db_file(*env), "[]");
}

TEST_F(DbFileTest, LargeDocumentRoundTrips) {
    std::string big = "{\"rows\":[";
    while (big.size() < 20u * 1024 * 1024) big += "{\"id\":\"b_1700000000000\",\"amount\":12345,\"note\":\"caf\xC3\xA9\"},";
    big.back() = ']';
    big += '}';
    ASSERT_TRUE(write_db_file(*env, big).ok());
    const auto back = read_db_file(*env);
    ASSERT_TRUE(back.ok());
    EXPECT_TRUE(*back == big);
}

TEST_F(DbFileTest, TmpThatCannotBeCreatedLeavesDbJsonUntouched) {
    ASSERT_TRUE(write_db_file(*env, "[1]").ok());
    fs::create_directories(appData() / "db.tmp" / "busy");
    EXPECT_EQ(write_db_file(*env, "[2]").error().rfind("Failed to create tmp file " + (appData() / "db.tmp").string() + ": ", 0),
              0u);
    EXPECT_EQ(readFile(appData() / "db.json"), "[1]");
}

TEST_F(DbFileTest, RenameOntoAFolderFailsWithTheDbJsonPath) {
    fs::create_directories(appData() / "db.json" / "inside");
    const auto result = write_db_file(*env, "[2]");
    EXPECT_EQ(result.error().rfind("Failed to finalize write to " + (appData() / "db.json").string() + ": ", 0), 0u)
        << result.error();
    EXPECT_TRUE(fs::exists(appData() / "db.tmp")) << "left for startup_cleanup";
}

TEST_F(DbFileTest, DataFolderThatCannotBeLocatedWritesNothing) {
    blockFolder(appData());
    env->vars.clear();
    const std::string expected = "Neither " + appData().string() +
                                 " nor %APPDATA%/Roomvale/data is writable. Pick a writable folder via the setup screen.";
    EXPECT_EQ(write_db_file(*env, "{}").error(), expected);
    EXPECT_EQ(read_db_file(*env).error(), expected);
    EXPECT_EQ(stat_db_file(*env).error(), expected);
    EXPECT_EQ(get_db_location(*env).error(), expected);
}

TEST_F(DbFileTest, ReadFailures) {
    EXPECT_EQ(read_db_file(*env).error(), "not_found");

    writeFile(appData() / "db.json", "");
    EXPECT_EQ(*read_db_file(*env), "");

    writeFile(appData() / "db.json", "{\"x\":\"\xFF\"}");
    EXPECT_EQ(read_db_file(*env).error(),
              "Failed to read " + (appData() / "db.json").string() + ": stream did not contain valid UTF-8");

    fs::remove(appData() / "db.json");
    fs::create_directories(appData() / "db.json");
    const auto result = read_db_file(*env);
    EXPECT_EQ(result.error().rfind("Failed to read " + (appData() / "db.json").string() + ": ", 0), 0u) << result.error();
    EXPECT_NE(result.error(), "not_found");
}

TEST_F(DbFileTest, StatReportsExistsAloneOrTheFullRecord) {
    EXPECT_EQ(stat_db_file(*env)->dump(), R"({"exists":false})");

    ASSERT_TRUE(write_db_file(*env, "ENC:12345").ok());
    const Json stat = *stat_db_file(*env);
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    EXPECT_EQ(stat["exists"], true);
    EXPECT_EQ(stat["size"], 9);
    EXPECT_NEAR(stat["mtime"].get<double>(), static_cast<double>(now), 5.0);
    EXPECT_EQ(stat["path"], (appData() / "db.json").string());
    std::vector<std::string> keys;
    for (const auto& item : stat.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"exists", "size", "mtime", "path"}));
}

TEST_F(DbFileTest, LocationIsTheFolder) {
    EXPECT_EQ(*get_db_location(*env), appData().string());
}

struct CleanupCase {
    const char* label;
    bool staleTmp;
    std::optional<std::string> db;  // nullopt: no db.json
    std::vector<std::string> log;
    std::vector<std::string> printed;
};

class StartupCleanupTest : public HostTest, public ::testing::WithParamInterface<CleanupCase> {};

TEST_P(StartupCleanupTest, RemovesStaleTmpAndDescribesDbJson) {
    fs::create_directories(appData());
    if (GetParam().staleTmp) writeFile(appData() / "db.tmp", "half a wri");
    if (GetParam().db) writeFile(appData() / "db.json", *GetParam().db);

    const Json result = startup_cleanup(*env);
    EXPECT_EQ(result["ok"], true);
    EXPECT_EQ(result["log"].get<std::vector<std::string>>(), GetParam().log);
    std::vector<std::string> printed;
    for (const auto& line : GetParam().printed) printed.push_back("[Roomvale] startup_cleanup: " + line);
    EXPECT_EQ(env->diagnostics(), printed);
    EXPECT_FALSE(fs::exists(appData() / "db.tmp"));
    if (GetParam().db) EXPECT_EQ(readFile(appData() / "db.json"), *GetParam().db) << "nothing is repaired";
}

const std::string kStale = "Removed stale db.tmp from previous crash";
const std::string kFresh = "db.json not present \xE2\x80\x94 fresh install";
const std::string kZero =
    "WARNING: db.json is zero bytes \xE2\x80\x94 power loss may have truncated the file; JS will attempt backup recovery";

INSTANTIATE_TEST_SUITE_P(
    States, StartupCleanupTest,
    ::testing::Values(CleanupCase{"stale_tmp_and_fresh_install", true, std::nullopt, {kStale, kFresh}, {kStale}},
                      CleanupCase{"intact", false, std::string("{\"a\":1}"),
                                  {"db.json present (7 bytes) \xE2\x80\x94 looks intact"}, {}},
                      CleanupCase{"zero_bytes_after_crash", true, std::string(), {kStale, kZero}, {kStale, kZero}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(DbFileTest, CleanupWithoutADataFolderStillAnswers) {
    env->program = std::nullopt;
    const Json result = startup_cleanup(*env);
    EXPECT_EQ(result.dump(),
              R"({"ok":false,"log":["Cannot resolve data dir: Cannot determine exe path: no such process image"]})");
    EXPECT_EQ(env->diagnostics(),
              std::vector<std::string>{
                  "[Roomvale] startup_cleanup: Cannot resolve data dir: Cannot determine exe path: no such process image"});
}

TEST_F(DbFileTest, CleanupWarnsWhenStaleTmpCannotBeRemoved) {
    fs::create_directories(appData() / "db.tmp" / "child");
    const Json result = startup_cleanup(*env);
    EXPECT_EQ(result["ok"], true);
    const std::string first = result["log"][0];
    EXPECT_EQ(first.rfind("WARNING: could not remove stale db.tmp: ", 0), 0u) << first;
    EXPECT_EQ(result["log"][1], kFresh);
}

}  // namespace
}  // namespace rv::test
