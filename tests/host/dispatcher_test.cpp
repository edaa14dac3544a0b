#include "dispatcher.h"

#include "base64.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace rv::test {
namespace {

class DispatcherTest : public HostTest {
protected:
    DispatcherTest() : dispatcher(env) {}
    Dispatcher dispatcher;
    Reply call(const std::string& name, const char* args) { return dispatcher.call(name, nlohmann::json::parse(args)); }
};

TEST_F(DispatcherTest, UnknownCommandsAreNamed) {
    for (const char* name : {"plugin:dialog|open", "plugin:shell|open", "GET_CONFIG", ""}) {
        const Reply r = dispatcher.call(name, nullptr);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, std::string("Command ") + name + " not found");
    }
}

struct ArgsCase {
    const char* label;
    const char* command;
    const char* args;
    std::string error;
};

class ArgumentTest : public DispatcherTest, public ::testing::WithParamInterface<ArgsCase> {};

TEST_P(ArgumentTest, BadArgumentsFailBeforeTheHandlerRuns) {
    const Reply r = call(GetParam().command, GetParam().args);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, GetParam().error);
    EXPECT_FALSE(fs::exists(appData())) << "the handler did not run";
    EXPECT_FALSE(fs::exists(configFile()));
    EXPECT_FALSE(fs::exists(root() / "out.csv"));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ArgumentTest,
    ::testing::Values(
        ArgsCase{"restore_without_filename", "restore_backup", "{}",
                 "invalid args `filename` for command `restore_backup`: command restore_backup missing required key "
                 "filename"},
        ArgsCase{"write_db_null_data", "write_db_file", R"({"data":null})",
                 "invalid args `data` for command `write_db_file`: invalid type: null, expected a string"},
        ArgsCase{"write_db_number_data", "write_db_file", R"({"data":5})",
                 "invalid args `data` for command `write_db_file`: invalid type: integer `5`, expected a string"},
        ArgsCase{"force_as_text", "create_backup", R"({"data":"x","force":"yes"})",
                 "invalid args `force` for command `create_backup`: invalid type: string, expected a boolean"},
        ArgsCase{"negative_throttle", "create_backup", R"({"data":"x","throttleSeconds":-1})",
                 "invalid args `throttleSeconds` for command `create_backup`: invalid value: integer `-1`, expected "
                 "a whole number 0 or more"},
        ArgsCase{"fractional_throttle", "create_backup", R"({"data":"x","throttleSeconds":1.5})",
                 "invalid args `throttleSeconds` for command `create_backup`: invalid type: floating point `1.5`, "
                 "expected a whole number 0 or more"},
        ArgsCase{"throttle_as_text", "create_backup", R"({"data":"x","throttleSeconds":"60"})",
                 "invalid args `throttleSeconds` for command `create_backup`: invalid type: string, expected a "
                 "whole number 0 or more"},
        ArgsCase{"data_checked_first", "create_backup", R"({"force":1})",
                 "invalid args `data` for command `create_backup`: command create_backup missing required key data"},
        ArgsCase{"set_config_backup_missing", "set_config", R"({"dataPath":"/x"})",
                 "invalid args `backupPath` for command `set_config`: command set_config missing required key "
                 "backupPath"},
        ArgsCase{"binary_content_as_array", "write_binary_file", R"({"path":"out.csv","base64Content":["QQ=="]})",
                 "invalid args `base64Content` for command `write_binary_file`: invalid type: sequence, expected a "
                 "string"},
        ArgsCase{"args_array", "get_config", "[1]",
                 "invalid args for command `get_config`: expected an argument object, found sequence"},
        ArgsCase{"args_text", "write_text_file", R"("path")",
                 "invalid args for command `write_text_file`: expected an argument object, found string"},
        ArgsCase{"args_number", "list_backups", "7",
                 "invalid args for command `list_backups`: expected an argument object, found integer `7`"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(DispatcherTest, NullArgsUndeclaredKeysAndNullOptionalsAreAccepted) {
    EXPECT_TRUE(dispatcher.call("get_config", nullptr).ok);
    const Reply first = call("create_backup", R"({"data":"x","force":null,"throttleSeconds":null,"extra":[1,2]})");
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_TRUE(first.value.is_string());
    env->advanceSeconds(10);
    const Reply second = call("create_backup", R"({"data":"y"})");
    ASSERT_TRUE(second.ok);
    EXPECT_TRUE(second.value.is_null()) << "default 60 s window";
    env->advanceSeconds(1);
    EXPECT_TRUE(call("create_backup", R"({"data":"z","throttleSeconds":5.0})").value.is_string());
}

TEST_F(DispatcherTest, ResultsAreEncodedWithTheirShapes) {
    EXPECT_EQ(dispatcher.call("get_config", nullptr).value.dump(),
              Json({{"data_path", ""},
                    {"backup_path", ""},
                    {"effective_data_path", appData().string()},
                    {"effective_backup_path", (appData() / "backups").string()},
                    {"is_configured", false}})
                  .dump());
    EXPECT_EQ(dispatcher.call("suggest_default_paths", nullptr).value,
              Json::array({appData().string(), (appData() / "backups").string()}));
    EXPECT_EQ(dispatcher.call("get_db_location", nullptr).value, appData().string());
    EXPECT_EQ(call("read_db_file", "{}").error, "not_found");
    EXPECT_TRUE(call("write_db_file", R"({"data":" {} "})").value.is_null());
    EXPECT_EQ(call("read_db_file", "{}").value, " {} ");
    EXPECT_EQ(call("list_backups", "{}").value, Json::array());
    EXPECT_EQ(call("startup_cleanup", "{}").value["ok"], true);
    EXPECT_TRUE(call("set_config", (R"({"dataPath":")" + (root() / "d").string() + R"(","backupPath":")" +
                                    (root() / "b").string() + R"("})")
                                       .c_str())
                    .value.is_null());
}

TEST_F(DispatcherTest, NoDataFolderStillLetsConfigAndCleanupAnswer) {
    env->program = std::nullopt;
    const Reply config = dispatcher.call("get_config", nullptr);
    ASSERT_TRUE(config.ok);
    EXPECT_EQ(config.value["effective_data_path"], "");
    const Reply cleanup = dispatcher.call("startup_cleanup", nullptr);
    ASSERT_TRUE(cleanup.ok);
    EXPECT_EQ(cleanup.value["ok"], false);
    for (const char* name : {"get_db_location", "read_db_file", "stat_db_file", "list_backups"})
        EXPECT_EQ(dispatcher.call(name, nullptr).error, "Cannot determine exe path: no such process image") << name;
}

TEST_F(DispatcherTest, AddedCommandsRunAndTheirExceptionsBecomeFailures) {
    dispatcher.add("plugin:dialog|open", [](const nlohmann::json& args) {
        return Reply::success(args.value("options", nlohmann::json::object()).value("title", ""));
    });
    dispatcher.add("explodes", [](const nlohmann::json&) -> Reply { throw std::runtime_error("boom"); });
    dispatcher.add("plain_json", [](const nlohmann::json&) {
        return Reply::success(nlohmann::json{{"path", "/x"}, {"cancelled", false}});  // converts implicitly
    });
    dispatcher.add("throws_int", [](const nlohmann::json&) -> Reply { throw 42; });
    dispatcher.add("type_error", [](const nlohmann::json& args) { return Reply::success(args.at("n").get<int>()); });

    EXPECT_EQ(call("plugin:dialog|open", R"({"options":{"title":"Select data folder"}})").value, "Select data folder");
    EXPECT_EQ(dispatcher.call("explodes", nullptr).error, "Command explodes failed: boom");
    EXPECT_EQ(dispatcher.call("plain_json", nullptr).value.dump(), R"({"cancelled":false,"path":"/x"})");
    EXPECT_EQ(dispatcher.call("throws_int", nullptr).error, "Command throws_int failed: unknown error");
    EXPECT_FALSE(call("type_error", R"({"n":"x"})").ok);
}

TEST_F(DispatcherTest, TheThrottleBelongsToTheDispatcher) {
    ASSERT_TRUE(call("create_backup", R"({"data":"x"})").value.is_string());
    env->advanceSeconds(1);
    EXPECT_TRUE(call("create_backup", R"({"data":"x"})").value.is_null());
    Dispatcher restarted(env);  // a new process starts with no last backup time
    EXPECT_TRUE(restarted.call("create_backup", nlohmann::json::parse(R"({"data":"x"})")).value.is_string());
}

TEST_F(DispatcherTest, DatabaseReadAheadIsHandedOverOnlyWhileCurrent) {
    const fs::path db = appData() / "db.json";
    const auto sealed = [](const std::string& bytes) { return "ENC:" + encodeBase64(bytes); };
    const auto readBytes = [&] {
        const Reply r = call("read_db_sealed", "{}");
        EXPECT_TRUE(r.ok && r.value.is_binary()) << r.error;
        const auto& b = r.value.get_binary();
        return std::string(b.begin(), b.end());
    };

    writeFile(db, sealed("first snapshot"));
    dispatcher.prefetchDatabase();
    EXPECT_EQ(readBytes(), "first snapshot");
    EXPECT_EQ(readBytes(), "first snapshot") << "read again from disk once the read ahead is taken";

    // Rewritten on disk after the read ahead: the new content.
    dispatcher.prefetchDatabase();
    writeFile(db, sealed("second snapshot, longer"));
    EXPECT_EQ(readBytes(), "second snapshot, longer");

    // A command that may write comes between: the read ahead is dropped even when the file keeps
    // its size and time of last write.
    writeFile(db, sealed("third snapshot A"));
    dispatcher.prefetchDatabase();
    const auto written = fs::last_write_time(db);
    EXPECT_TRUE(call("log_reset", "{}").ok);
    writeFile(db, sealed("third snapshot B"));
    fs::last_write_time(db, written);
    EXPECT_EQ(readBytes(), "third snapshot B");

    // Only reads come between: the read ahead still answers.
    writeFile(db, sealed("fourth snapshot"));
    dispatcher.prefetchDatabase();
    EXPECT_TRUE(call("get_config", "{}").ok);
    EXPECT_TRUE(call("stat_db_file", "{}").ok);
    EXPECT_EQ(readBytes(), "fourth snapshot");
}

TEST_F(DispatcherTest, BytesSentToThePageAheadAreConfirmedOnlyWhileCurrent) {
    const fs::path db = appData() / "db.json";
    const auto sealed = [](const std::string& bytes) { return "ENC:" + encodeBase64(bytes); };
    const auto current = [&] { return call("db_ahead_current", "{}").value; };

    // Nothing was read ahead (no db.json): nothing to send, nothing to confirm.
    dispatcher.prefetchDatabase();
    EXPECT_FALSE(dispatcher.takePrefetchedForPage());
    EXPECT_EQ(current(), false);

    writeFile(db, sealed("first snapshot"));
    dispatcher.prefetchDatabase();
    const auto sent = dispatcher.takePrefetchedForPage();
    ASSERT_TRUE(sent);
    EXPECT_EQ(std::string(sent->begin(), sent->end()), "first snapshot");
    EXPECT_FALSE(dispatcher.takePrefetchedForPage()) << "sent once";
    EXPECT_TRUE(call("get_config", "{}").ok);
    EXPECT_EQ(current(), true);
    EXPECT_EQ(current(), false) << "confirmed once; a later read goes to the file";

    // A command that may write came between, or db.json changed on disk: not current.
    for (const bool rewrite : {false, true}) {
        dispatcher.prefetchDatabase();
        ASSERT_TRUE(dispatcher.takePrefetchedForPage());
        if (rewrite)
            writeFile(db, sealed("a longer second snapshot"));
        else
            EXPECT_TRUE(call("log_reset", "{}").ok);
        EXPECT_EQ(current(), false) << (rewrite ? "rewritten" : "log_reset between");
    }

    // Sent to the page: the ordinary read no longer answers from the read ahead, it reads the file.
    dispatcher.prefetchDatabase();
    ASSERT_TRUE(dispatcher.takePrefetchedForPage());
    writeFile(db, sealed("third snapshot"));
    const Reply r = call("read_db_sealed", "{}");
    ASSERT_TRUE(r.ok && r.value.is_binary());
    EXPECT_EQ(std::string(r.value.get_binary().begin(), r.value.get_binary().end()), "third snapshot");
}

}  // namespace
}  // namespace rv::test
