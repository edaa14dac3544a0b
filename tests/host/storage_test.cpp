/*
 * Runs the storage functions against a FakeEnvironment: picking the config folder from environment
 * variables, parsing and writing the bootstrap config JSON, probing folders for writability,
 * resolving the data and backup folders with their fallbacks, and the config commands built on
 * them. Most tests use HostTest, which gives each test its own temporary tree with HOME at
 * root/home and the program at root/app, so expected paths are built from root(), home() and
 * appData(). Failures are forced with blockFolder, which puts a regular file where a folder must
 * be created. Each parameterized case is named by its label through the name lambda.
 */
#include "storage.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace rv::test {
namespace {

// ---- configuration folder and file ----

struct ConfigDirCase {
    // Becomes the gtest case name, so it must be unique in the suite and hold only letters, digits
    // and underscores.
    const char* label;
    // Copied whole into the fake. A name missing from the map reads as unset, while a name mapped
    // to an empty path still counts as set.
    std::map<std::string, fs::path> vars;
    std::string expected;  // empty: the error
};

class ConfigDirTest : public ::testing::TestWithParam<ConfigDirCase> {};

// generic_string is compared so the expected forward-slash paths match on every platform.
TEST_P(ConfigDirTest, TakesTheFirstSetVariable) {
    FakeEnvironment env;
    env.vars = GetParam().vars;
    const auto dir = config_dir(env);
    if (GetParam().expected.empty()) {
        ASSERT_FALSE(dir.ok());
        // The full message is compared, so any change to config_dir's wording breaks this case.
        EXPECT_EQ(dir.error(), "No APPDATA, XDG_CONFIG_HOME, or HOME env var available");
    } else {
        ASSERT_TRUE(dir.ok());
        EXPECT_EQ(dir->generic_string(), GetParam().expected);
    }
}

// The cases trace the order APPDATA, then XDG_CONFIG_HOME, then HOME plus .config; LOCALAPPDATA is
// never read. An empty APPDATA stops the search and yields just the bare folder name, so empty
// does not fall through to HOME.
INSTANTIATE_TEST_SUITE_P(
    Variables, ConfigDirTest,
    ::testing::Values(
        ConfigDirCase{"appdata_wins", {{"APPDATA", "/a"}, {"XDG_CONFIG_HOME", "/x"}, {"HOME", "/h"}}, "/a/Roomvale"},
        ConfigDirCase{"xdg_before_home", {{"XDG_CONFIG_HOME", "/x"}, {"HOME", "/h"}}, "/x/Roomvale"},
        ConfigDirCase{"home_dot_config", {{"HOME", "/h"}, {"LOCALAPPDATA", "/l"}}, "/h/.config/Roomvale"},
        ConfigDirCase{"empty_value_still_counts_as_set", {{"APPDATA", ""}, {"HOME", "/h"}}, "Roomvale"},
        ConfigDirCase{"localappdata_alone_is_not_enough", {{"LOCALAPPDATA", "/l"}}, ""},
        ConfigDirCase{"none", {}, ""}),
    [](const auto& info) { return std::string(info.param.label); });

// A nullopt expectation means parseBootstrapConfig must reject the text.
struct ParseCase {
    const char* label;
    std::string text;
    std::optional<BootstrapConfig> expected;
};

class ConfigParseTest : public ::testing::TestWithParam<ParseCase> {};

// Both keys must be present with string values at the top level of an object. Unknown keys with
// any value are ignored, empty strings are accepted, and a repeated top-level key is rejected even
// when it is unknown; equal keys inside separate nested objects are not repeats.
TEST_P(ConfigParseTest, AcceptsOnlyTwoTextFieldsWithoutRepeats) {
    EXPECT_EQ(parseBootstrapConfig(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ConfigParseTest,
    ::testing::Values(
        ParseCase{"both_fields", R"({"data_path":"D","backup_path":"B"})", BootstrapConfig{"D", "B"}},
        ParseCase{"order_free_and_unknown_key_ignored", R"({"backup_path":"","x":[1,{"y":2}],"data_path":"D"})",
                  BootstrapConfig{"D", ""}},
        ParseCase{"only_data_path", R"({"data_path":"D"})", std::nullopt},
        ParseCase{"repeated_key", R"({"data_path":"D","backup_path":"B","data_path":"E"})", std::nullopt},
        ParseCase{"repeated_unknown_key", R"({"data_path":"D","backup_path":"B","z":1,"z":2})", std::nullopt},
        ParseCase{"nested_repeat_is_not_top_level",
                  R"({"data_path":"D","backup_path":"B","z":{"k":1},"w":{"k":2}})", BootstrapConfig{"D", "B"}},
        ParseCase{"number_value", R"({"data_path":5,"backup_path":"B"})", std::nullopt},
        ParseCase{"null_value", R"({"data_path":"D","backup_path":null})", std::nullopt},
        ParseCase{"not_an_object", R"(["D","B"])", std::nullopt},
        ParseCase{"damaged", R"({"data_path":"D","backup_path":)", std::nullopt},
        ParseCase{"empty_file", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

// The expected text fixes the output format: two-space indent, data_path before backup_path, each
// backslash written as two, non-ASCII bytes written through unescaped, and nothing after the
// closing brace.
TEST(ConfigSerializeTest, TwoSpaceIndentDataPathFirstNoTrailingLineBreak) {
    const auto text = serializeBootstrapConfig({"C:\\Hotel\\data", "D:\\b\xC3\xA9"});
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text, "{\n  \"data_path\": \"C:\\\\Hotel\\\\data\",\n  \"backup_path\": \"D:\\\\b\xC3\xA9\"\n}");
}

using ConfigFileTest = HostTest;

// save writes exactly the serializer's format; then a truncated file loads as a default
// BootstrapConfig instead of an error, and loading leaves its bytes unchanged.
TEST_F(ConfigFileTest, SaveThenLoadRoundTripsAndDamageReadsAsEmpty) {
    ASSERT_TRUE(save_bootstrap_config(*env, {"/d", "/b"}).ok());
    EXPECT_EQ(readFile(configFile()), "{\n  \"data_path\": \"/d\",\n  \"backup_path\": \"/b\"\n}");
    EXPECT_EQ(load_bootstrap_config(*env), (BootstrapConfig{"/d", "/b"}));

    // The object's value and closing brace are cut off, so parsing fails.
    writeFile(configFile(), "{\"data_path\": \"/d\"");
    EXPECT_EQ(load_bootstrap_config(*env), BootstrapConfig{});
    EXPECT_EQ(readFile(configFile()), "{\"data_path\": \"/d\"") << "loading never repairs the file";
}

// With a file at home/.config, creating .config/<app folder> fails and the error names that
// folder.
TEST_F(ConfigFileTest, SaveReportsTheFolderItCouldNotCreate) {
    blockFolder(home() / ".config");
    const auto saved = save_bootstrap_config(*env, {"/d", "/b"});
    ASSERT_FALSE(saved.ok());
    // rfind at position 0 only matches at the start, so this is a starts-with check; the system's
    // error text after the colon varies and is not compared.
    EXPECT_EQ(saved.error().rfind("Failed to create config dir " + (home() / ".config" / "Roomvale").string() + ": ", 0),
              0u)
        << saved.error();
}

// The folder can be created, but writing fails because a directory occupies the file's path.
TEST_F(ConfigFileTest, SaveReportsTheFileItCouldNotWrite) {
    fs::create_directories(configFile());  // a folder named config.json
    const auto saved = save_bootstrap_config(*env, {"/d", "/b"});
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().rfind("Failed to write config " + configFile().string() + ": ", 0), 0u) << saved.error();
}

// ---- probe and program folder ----

using ProbeTest = HostTest;

// probe_writable creates missing parents, here x and y, and removes whatever it wrote, leaving the
// folder empty.
TEST_F(ProbeTest, CreatesTheFolderAndLeavesNoProbeFile) {
    const fs::path folder = root() / "x" / "y";
    EXPECT_TRUE(probe_writable(*env, folder));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(listNames(folder).empty());
}

// A probe fails both on the blocked path itself and on any path below it.
TEST_F(ProbeTest, FailsWhereAFileStandsInTheWay) {
    blockFolder(root() / "x");
    EXPECT_FALSE(probe_writable(*env, root() / "x"));
    EXPECT_FALSE(probe_writable(*env, root() / "x" / "y"));
}

// exe_data_dir is the program file's parent plus data, computed without touching the disk.
TEST_F(ProbeTest, ProgramFolderRules) {
    EXPECT_EQ(*exe_data_dir(*env), appData());
    EXPECT_FALSE(fs::exists(appData())) << "nothing is created or probed";

    env->program = std::nullopt;
    // The message is a fixed prefix followed by the environment's own failure text.
    EXPECT_EQ(exe_data_dir(*env).error(), "Cannot determine exe path: no such process image");
    env->program = fs::path("/");
    // The root path and an empty path both count as having no parent.
    EXPECT_EQ(exe_data_dir(*env).error(), "Exe has no parent directory");
    env->program = fs::path();
    EXPECT_EQ(exe_data_dir(*env).error(), "Exe has no parent directory");
}

// ---- resolution ----

using ResolveTest = HostTest;

// With nothing configured, data resolves to the program folder and resolution creates it, while
// the backup folder is only derived as data/backups. Nothing configured means no notices.
TEST_F(ResolveTest, FreshInstallUsesDataBesideTheProgram) {
    EXPECT_EQ(*resolve_data_dir(*env), appData());
    EXPECT_EQ(*resolve_backup_dir(*env), appData() / "backups");
    EXPECT_TRUE(fs::is_directory(appData()));
    EXPECT_FALSE(fs::exists(appData() / "backups")) << "the backup fallback is neither probed nor created";
    EXPECT_TRUE(env->diagnostics().empty());
}

// Configured folders that pass the probe are used as given, and the program folder is never
// created.
TEST_F(ResolveTest, ConfiguredFoldersWinWhenWritable) {
    ASSERT_TRUE(save_bootstrap_config(*env, {(root() / "mine").string(), (root() / "bk").string()}).ok());
    EXPECT_EQ(*resolve_data_dir(*env), root() / "mine");
    EXPECT_EQ(*resolve_backup_dir(*env), root() / "bk");
    EXPECT_FALSE(fs::exists(appData()));
}

// root/gone is a file, so neither configured folder can be created.
TEST_F(ResolveTest, UnwritableConfiguredFoldersFallBackWithANotice) {
    blockFolder(root() / "gone");
    const std::string data = (root() / "gone" / "data").string();
    const std::string backup = (root() / "gone" / "bk").string();
    ASSERT_TRUE(save_bootstrap_config(*env, {data, backup}).ok());

    // One call emits both notices, the backup one first, so the backup fallback goes through data
    // resolution, which also reports the unwritable data_path before settling on appData/backups.
    EXPECT_EQ(*resolve_backup_dir(*env), appData() / "backups");
    EXPECT_EQ(env->diagnostics(),
              (std::vector<std::string>{
                  "[Roomvale] Configured backup_path " + backup + " is not writable; falling back.",
                  "[Roomvale] Configured data_path " + data + " is not writable; falling back."}));
}

struct FallbackCase {
    const char* label;
    std::vector<std::string> setVars;  // each points at root()/<name>
    std::string expectedUnder;         // variable whose folder + Roomvale/data wins; empty: the error
};

// Mixes the HostTest fixture with parameters through WithParamInterface.
class PerUserFallbackTest : public HostTest, public ::testing::WithParamInterface<FallbackCase> {};

// With the program folder blocked, data falls back to <first set of APPDATA, LOCALAPPDATA,
// HOME>/<app folder>/data. XDG_CONFIG_HOME is not in this list, unlike config_dir's. The error
// names %APPDATA% whichever variables exist.
TEST_P(PerUserFallbackTest, UsesTheFirstOfAppdataLocalappdataHome) {
    blockFolder(appData());  // the program folder cannot hold data
    // Removes the fixture's HOME so only the case's variables are set.
    env->vars.clear();
    // Each variable points at its own folder under root, named after the variable.
    for (const auto& name : GetParam().setVars) env->vars[name] = root() / name;
    const auto dir = resolve_data_dir(*env);
    if (GetParam().expectedUnder.empty()) {
        ASSERT_FALSE(dir.ok());
        EXPECT_EQ(dir.error(), "Neither " + appData().string() +
                                   " nor %APPDATA%/Roomvale/data is writable. Pick a writable folder via the setup "
                                   "screen.");
    } else {
        ASSERT_TRUE(dir.ok()) << dir.error();
        EXPECT_EQ(*dir, root() / GetParam().expectedUnder / "Roomvale" / "data");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Variables, PerUserFallbackTest,
    ::testing::Values(FallbackCase{"appdata", {"APPDATA", "LOCALAPPDATA", "HOME"}, "APPDATA"},
                      FallbackCase{"localappdata", {"LOCALAPPDATA", "HOME", "XDG_CONFIG_HOME"}, "LOCALAPPDATA"},
                      FallbackCase{"home", {"HOME"}, "HOME"},
                      FallbackCase{"xdg_is_not_a_data_fallback", {"XDG_CONFIG_HOME"}, ""},
                      FallbackCase{"none", {}, ""}),
    [](const auto& info) { return std::string(info.param.label); });

// Once the first set variable's folder fails, later variables are not tried: HOME/<app folder> is
// never created.
TEST_F(ResolveTest, OnlyTheFirstSetVariableIsTried) {
    blockFolder(appData());
    blockFolder(root() / "APPDATA");
    env->vars = {{"APPDATA", root() / "APPDATA"}, {"HOME", root() / "HOME"}};
    ASSERT_FALSE(resolve_data_dir(*env).ok());
    EXPECT_FALSE(fs::exists(root() / "HOME" / "Roomvale"));
}

// A missing program path aborts both resolutions before any per-user fallback, even with APPDATA
// set.
TEST_F(ResolveTest, ProgramPathFailureStopsTheSearch) {
    env->program = std::nullopt;
    env->vars["APPDATA"] = root() / "roaming";
    EXPECT_EQ(resolve_data_dir(*env).error(), "Cannot determine exe path: no such process image");
    EXPECT_EQ(resolve_backup_dir(*env).error(), "Cannot determine exe path: no such process image");
}

// ---- commands ----

using ConfigCommandTest = HostTest;

// The report carries the stored texts, empty here, the resolved folders, and is_configured;
// comparing dump() output checks every field at once.
TEST_F(ConfigCommandTest, GetConfigOnAFreshInstall) {
    const Json report = get_config(*env);
    EXPECT_EQ(report.dump(), Json({{"data_path", ""},
                                   {"backup_path", ""},
                                   {"effective_data_path", appData().string()},
                                   {"effective_backup_path", (appData() / "backups").string()},
                                   {"is_configured", false}})
                                 .dump());
}

// HOME is the only variable, so the per-user fallback is home/<app folder>/data, and get_config
// creates it while the blocking file stays untouched.
TEST_F(ConfigCommandTest, InstalledProgramFolderThatCannotHoldDataReportsThePerUserFolder) {
    // An installed program: a regular file stands where the data folder beside it would be created.
    blockFolder(appData());
    const fs::path perUser = home() / "Roomvale" / "data";
    const Json report = get_config(*env);
    EXPECT_EQ(report.dump(), Json({{"data_path", ""},
                                   {"backup_path", ""},
                                   {"effective_data_path", perUser.string()},
                                   {"effective_backup_path", (perUser / "backups").string()},
                                   {"is_configured", false}})
                                 .dump());
    EXPECT_TRUE(fs::is_directory(perUser));
    EXPECT_EQ(readFile(appData()), "not a folder");
    EXPECT_TRUE(env->diagnostics().empty()) << "nothing was configured, so nothing to warn about";
    // The suggestion stays the program folder; choosing the per-user folder instead is accepted.
    EXPECT_EQ((*suggest_default_paths(*env))[0], appData().string());
    ASSERT_TRUE(set_config(*env, perUser.string(), (perUser / "backups").string()).ok());
    EXPECT_EQ(*resolve_backup_dir(*env), perUser / "backups");
}

// When resolution fails, get_config still returns a report, with empty effective paths.
TEST_F(ConfigCommandTest, GetConfigNeverFails) {
    env->program = std::nullopt;
    const Json report = get_config(*env);
    EXPECT_EQ(report["effective_data_path"], "");
    EXPECT_EQ(report["effective_backup_path"], "");
}

// A file without backup_path fails parsing, so the install reads as unconfigured.
TEST_F(ConfigCommandTest, ConfigWithOnlyDataPathIsNotConfigured) {
    writeFile(configFile(), R"({"data_path": "/somewhere"})");
    EXPECT_EQ(get_config(*env)["is_configured"], false);
}

// set_config neither trims nor rewrites its texts: it creates both folders, including nested
// parents, and stores the texts verbatim; get_config then reports them as the effective folders.
TEST_F(ConfigCommandTest, SetConfigStoresTextsAsReceived) {
    const std::string data = (root() / "hotel data").string() + " ";  // kept untrimmed
    const std::string backup = (root() / "bk" / "deep").string();
    ASSERT_TRUE(set_config(*env, data, backup).ok());
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_TRUE(fs::is_directory(backup));
    EXPECT_EQ(load_bootstrap_config(*env), (BootstrapConfig{data, backup}));

    const Json report = get_config(*env);
    EXPECT_EQ(report["is_configured"], true);
    EXPECT_EQ(report["effective_data_path"], data);
    EXPECT_EQ(report["effective_backup_path"], backup);
}

struct SetConfigCase {
    const char* label;
    std::string data;    // "@" stands for root()
    std::string backup;
    std::string error;   // "@" stands for root()
};

class SetConfigRejectTest : public HostTest, public ::testing::WithParamInterface<SetConfigCase> {
protected:
    // Replaces each '@' with the root path, so cases can be written before root() exists.
    std::string expand(std::string s) const {
        for (auto at = s.find('@'); at != std::string::npos; at = s.find('@')) s.replace(at, 1, root().string());
        return s;
    }
};

// A saved config must stay byte-for-byte unchanged after a rejection, and no "new" folder may
// appear, so both texts are checked before any folder is made.
TEST_P(SetConfigRejectTest, RefusesAndLeavesTheConfigurationAlone) {
    blockFolder(root() / "file");
    ASSERT_TRUE(save_bootstrap_config(*env, {"/old", "/old-b"}).ok());
    const std::string before = readFile(configFile());

    const auto result = set_config(*env, expand(GetParam().data), expand(GetParam().backup));
    ASSERT_FALSE(result.ok());
    // Only the prefix is compared because the system's error text may follow.
    EXPECT_EQ(result.error().substr(0, expand(GetParam().error).size()), expand(GetParam().error)) << result.error();
    EXPECT_EQ(readFile(configFile()), before);
    EXPECT_FALSE(fs::exists(root() / "new")) << "no folder is created before the texts pass";
}

// Texts holding NUL are built with an explicit length, since a plain literal would end at the NUL.
// Whitespace-only texts count as empty, and when both texts are bad the data error wins.
INSTANTIATE_TEST_SUITE_P(
    Inputs, SetConfigRejectTest,
    ::testing::Values(
        SetConfigCase{"data_nul", std::string("@/new\0x", 7), "@/new", "data path contains null byte"},
        SetConfigCase{"data_empty", "", "@/new", "data path must not be empty"},
        SetConfigCase{"data_ideographic_space", "\xE3\x80\x80\t", "@/new", "data path must not be empty"},
        SetConfigCase{"backup_three_spaces", "@/new", "   ", "backup path must not be empty"},
        SetConfigCase{"backup_nul", "@/new", std::string("@/b\0", 4), "backup path contains null byte"},
        SetConfigCase{"data_checked_before_backup", " ", std::string("\0", 1), "data path must not be empty"},
        SetConfigCase{"data_under_a_file", "@/file/data", "@/new", "Cannot create data folder @/file/data: "},
        SetConfigCase{"data_is_a_file", "@/file", "@/new", "Cannot create data folder @/file: "}),
    [](const auto& info) { return std::string(info.param.label); });

// A backup folder that cannot be created aborts set_config before the config file is ever written.
TEST_F(ConfigCommandTest, SetConfigBackupFolderFailureLeavesConfigUnchanged) {
    blockFolder(root() / "file");
    const auto result = set_config(*env, (root() / "d").string(), (root() / "file" / "b").string());
    EXPECT_EQ(result.error().rfind("Cannot create backup folder " + (root() / "file" / "b").string() + ": ", 0), 0u);
    EXPECT_FALSE(fs::exists(configFile()));
}

// With every variable gone there is no config folder, and set_config reports config_dir's error.
TEST_F(ConfigCommandTest, SetConfigWithoutAnyProfileVariable) {
    env->vars.clear();
    EXPECT_EQ(set_config(*env, (root() / "d").string(), (root() / "b").string()).error(),
              "No APPDATA, XDG_CONFIG_HOME, or HOME env var available");
}

// Suggestions are the program folder and its backups subfolder, given without any probe, so a
// blocked program folder still appears. Only a program path with no parent makes this fail.
TEST_F(ConfigCommandTest, SuggestsTheProgramFolderEvenWhenUnwritable) {
    blockFolder(appData());
    const auto paths = suggest_default_paths(*env);
    ASSERT_TRUE(paths.ok());
    EXPECT_EQ((*paths)[0], appData().string());
    EXPECT_EQ((*paths)[1], (appData() / "backups").string());
    env->program = fs::path("/");
    EXPECT_EQ(suggest_default_paths(*env).error(), "Exe has no parent directory");
}

}  // namespace
}  // namespace rv::test
