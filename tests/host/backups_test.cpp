/*
 * Exercises backup naming, ordering, pruning, throttled creation, listing and restore against
 * HostTest's environment, whose clock the tests move by hand. backup_key turns a file name into a
 * numeric key that both pruning and listing sort by. create_backup consults and updates a
 * BackupThrottle the caller owns, so each fixture keeps one throttle for all calls in a test.
 * Restore goes through finalNameComponent, so whatever path is requested only a name inside the
 * backups folder is ever read.
 */
#include "backups.h"

#include "storage.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace rv::test {
namespace {

// A key is the digits between "db_backup_" and ".json": one optional plus, no other characters,
// leading zeros dropped, and at most 2^128-1; anything else, and zero itself, gives empty digits.
TEST(BackupKeyTest, ReadsTheNumberOrZero) {
    const struct {
        const char* name;
        const char* key;  // decimal digits, "" for 0
    } cases[] = {
        {"db_backup_1700000000123456789.json", "1700000000123456789"},
        {"db_backup_+42.json", "42"},
        {"db_backup_007.json", "7"},
        {"db_backup_000.json", ""},
        {"db_backup_340282366920938463463374607431768211455.json", "340282366920938463463374607431768211455"},
        {"db_backup_0340282366920938463463374607431768211455.json", "340282366920938463463374607431768211455"},
        {"db_backup_340282366920938463463374607431768211456.json", ""},  // 2^128
        {"db_backup_1000000000000000000000000000000000000000.json", ""},
        {"db_backup_.json", ""},
        {"db_backup_+.json", ""},
        {"db_backup_++1.json", ""},
        {"db_backup_-1.json", ""},
        {"db_backup_12a.json", ""},
        {"db_backup_ 12.json", ""},
        {"db_backup_12.json.bak", ""},
        {"db_backup_notes.txt", ""},
        {"db_backup_", ""},
        {"backup_12.json", ""},
    };
    // Streaming the name shows which case failed.
    for (const auto& c : cases) EXPECT_EQ(backup_key(c.name).digits, c.key) << c.name;
}

TEST(BackupKeyTest, OrdersByValueNotByText) {
    // Keys compare by value: 9 is below 10, a stray name's key 0 is below 0001, and "+0010" equals
    // "10".
    EXPECT_LT(backup_key("db_backup_9.json"), backup_key("db_backup_10.json"));
    EXPECT_LT(backup_key("db_backup_notes.txt"), backup_key("db_backup_0001.json"));
    EXPECT_EQ(backup_key("db_backup_+0010.json"), backup_key("db_backup_10.json"));
    EXPECT_LT(backup_key("db_backup_1700000000000000000.json"),
              backup_key("db_backup_340282366920938463463374607431768211455.json"));
}

TEST(BackupPruneTest, DropsSmallestKeysFirstKeepingListingOrderAmongEquals) {
    std::vector<std::string> listing = {"db.json", "db_backup_notes.txt", "db_backup_x.json"};
    // Numbered 12 down to 1, so listing order is the reverse of key order.
    for (int i = 12; i >= 1; --i) listing.push_back("db_backup_" + std::to_string(i) + ".json");
    // 15 entries, 14 in the backup set: the two key-0 names (in listing order), then keys 1 and 2.
    const auto doomed = backupsToPrune(listing);
    std::vector<std::string> names;
    for (std::size_t i : doomed) names.push_back(listing[i]);
    EXPECT_EQ(names, (std::vector<std::string>{"db_backup_notes.txt", "db_backup_x.json", "db_backup_1.json",
                                               "db_backup_2.json"}));
    // Two backups is under the ten kept, so nothing is pruned.
    EXPECT_TRUE(backupsToPrune({"db_backup_1.json", "db_backup_2.json"}).empty());
}

// Both slash kinds separate components and a drive prefix is dropped; trailing slashes and "." are
// skipped, while a final "..", or nothing left at all, gives nullopt instead of climbing.
TEST(FinalNameTest, KeepsOnlyTheLastComponent) {
    const struct {
        const char* requested;
        std::optional<std::string> name;
    } cases[] = {
        {"db_backup_1.json", "db_backup_1.json"},
        {"sub/db_backup_1.json", "db_backup_1.json"},
        {"..\\..\\db.json", "db.json"},
        {"../db.json", "db.json"},
        {"/etc/db_backup_1.json", "db_backup_1.json"},
        {"C:db_backup_1.json", "db_backup_1.json"},
        {"C:\\Windows\\db_backup_1.json", "db_backup_1.json"},
        {"folder/db_backup_1.json/", "db_backup_1.json"},
        {"./db_backup_1.json/.", "db_backup_1.json"},
        {"", std::nullopt},
        {".", std::nullopt},
        {"/", std::nullopt},
        {"..", std::nullopt},
        {"a/..", std::nullopt},
        {"C:", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(finalNameComponent(c.requested), c.name) << c.requested;
}

// The helper asserts the call succeeded and returns the new name, or nullopt when throttled;
// throttle lives as long as the test, so consecutive calls share one window.
class BackupTest : public HostTest {
protected:
    fs::path backups() const { return appData() / "backups"; }
    // Without seconds the default window applies; the throttle test below shows it as sixty
    // seconds.
    std::optional<std::string> backup(const std::string& data, bool force = false,
                                      std::optional<std::uint64_t> seconds = std::nullopt) {
        auto r = create_backup(*env, throttle, data, force, seconds);
        EXPECT_TRUE(r.ok()) << r.error();
        return r.ok() ? *r : std::nullopt;
    }
    // Backup names carry the clock in nanoseconds.
    std::string nameAt(std::int64_t ns) const { return "db_backup_" + std::to_string(ns) + ".json"; }
    BackupThrottle throttle;
};

TEST_F(BackupTest, WritesTheDataUnderTheCurrentNanoseconds) {
    const auto name = backup("ENC:abc");
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, nameAt(env->clock));
    EXPECT_EQ(readFile(backups() / *name), "ENC:abc");
}

TEST_F(BackupTest, DefaultThrottleSkipsASecondRequestWithinSixtySeconds) {
    ASSERT_TRUE(backup("one"));
    env->advanceSeconds(10);
    EXPECT_EQ(backup("two"), std::nullopt);
    env->advanceSeconds(50);  // exactly 60 s after the first: the window has passed
    EXPECT_TRUE(backup("three"));
    EXPECT_EQ(listNames(backups()).size(), 2u);
}

TEST_F(BackupTest, ZeroSecondsCountsAsOne) {
    // A zero window is treated as one second: 0.5 s later is still throttled, 1.5 s later is
    // allowed.
    ASSERT_TRUE(backup("one", false, 0));
    env->advanceSeconds(0.5);
    EXPECT_EQ(backup("two", false, 0), std::nullopt);
    env->advanceSeconds(1.0);
    EXPECT_TRUE(backup("three", false, 0));
}

TEST_F(BackupTest, HugeWindowDoesNotOverflow) {
    // The window end must not wrap when the maximum is added to the last time, so 1e9 s later the
    // request is still throttled.
    ASSERT_TRUE(backup("one", false, std::numeric_limits<std::uint64_t>::max()));
    env->advanceSeconds(1e9);
    EXPECT_EQ(backup("two", false, std::numeric_limits<std::uint64_t>::max()), std::nullopt);
}

TEST_F(BackupTest, ForcedRequestsNeitherReadNorMoveTheWindow) {
    ASSERT_TRUE(backup("first"));
    env->advanceSeconds(30);
    // A forced backup bypasses the throttle and leaves its recorded time alone.
    ASSERT_TRUE(backup("forced", true));
    env->advanceSeconds(31);  // 61 s after the first non-forced request, 31 s after the forced one
    EXPECT_TRUE(backup("later"));
    EXPECT_EQ(listNames(backups()).size(), 3u);
}

TEST_F(BackupTest, ClockBeforeNineteenSeventyNamesFileZeroAndNeverThrottles) {
    // A negative clock names the file 0; since a last time of 0 means no backup yet, the second
    // request is not throttled and collides with the first file.
    env->clock = -5;
    EXPECT_EQ(backup("a"), "db_backup_0.json");
    auto second = create_backup(*env, throttle, "b", false, std::nullopt);
    EXPECT_EQ(second.error(), "Backup collision for db_backup_0.json") << "last time 0 means none yet";
}

TEST_F(BackupTest, CollisionWritesNothingButStillAdvancesTheWindow) {
    fs::create_directories(backups());
    writeFile(backups() / nameAt(env->clock), "older");
    // A name already on disk fails the request and leaves the old file untouched, yet the window
    // is recorded, so one second later the next request is throttled.
    const auto r = create_backup(*env, throttle, "new", false, std::nullopt);
    EXPECT_EQ(r.error(), "Backup collision for " + nameAt(env->clock));
    EXPECT_EQ(readFile(backups() / nameAt(env->clock)), "older");
    env->advanceSeconds(1);
    EXPECT_EQ(backup("next"), std::nullopt);
}

TEST_F(BackupTest, KeepsTheNewestTenAndDeletesStrayNamesFirst) {
    fs::create_directories(backups());
    // Nine numbered backups and one stray set member make ten in the set; other.txt is outside it.
    for (int i = 1; i <= 9; ++i) writeFile(backups() / ("db_backup_" + std::to_string(i) + ".json"), "old");
    writeFile(backups() / "db_backup_notes.txt", "stray");
    writeFile(backups() / "other.txt", "not in the set");

    // The eleventh backup prunes one, and the key-0 stray goes before any numbered backup.
    const auto name = backup("new", true);  // 11 in the set
    ASSERT_TRUE(name);
    auto names = listNames(backups());
    EXPECT_EQ(std::count(names.begin(), names.end(), "db_backup_notes.txt"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "db_backup_1.json"), 1);
    EXPECT_EQ(names.size(), 11u) << "ten backups plus other.txt";

    env->advanceSeconds(1);
    // Another forced backup makes eleven again, and now the smallest number, 1, is pruned.
    ASSERT_TRUE(backup("newer", true));
    names = listNames(backups());
    EXPECT_EQ(std::count(names.begin(), names.end(), "db_backup_1.json"), 0) << "smallest number goes next";
    EXPECT_EQ(std::count(names.begin(), names.end(), "other.txt"), 1);
    EXPECT_EQ(names.size(), 11u);
}

TEST_F(BackupTest, BackupFolderThatCannotBeCreated) {
    blockFolder(backups());
    const auto r = create_backup(*env, throttle, "x", true, std::nullopt);
    // rfind at position 0 checks only the prefix; the system's reason follows the colon.
    EXPECT_EQ(r.error().rfind("Failed to create backup dir " + backups().string() + ": ", 0), 0u) << r.error();
}

TEST_F(BackupTest, WriteFailureNamesTheFullPath) {
    fs::create_directories(backups());
    // A dangling link under the new name: not "existing", but the write through it fails.
    fs::create_symlink(root() / "missing" / "target", backups() / nameAt(env->clock));
    const auto r = create_backup(*env, throttle, "x", true, std::nullopt);
    EXPECT_EQ(r.error().rfind("Failed to write backup " + (backups() / nameAt(env->clock)).string() + ": ", 0), 0u)
        << r.error();
}

TEST_F(BackupTest, ListsNewestFirstWithStrayNamesLast) {
    // A missing folder lists as empty instead of failing, and listing does not create it.
    EXPECT_TRUE(list_backups(*env)->empty()) << "a folder never created lists as empty";
    EXPECT_FALSE(fs::exists(backups()));

    fs::create_directories(backups());
    for (const char* n : {"db_backup_5.json", "db_backup_notes.txt", "db_backup_40.json", "db.json", "db_backup_7.json"})
        writeFile(backups() / n, "x");
    // Newest key first, key-0 set members last, names outside the set such as db.json left out.
    EXPECT_EQ(*list_backups(*env),
              (std::vector<std::string>{"db_backup_40.json", "db_backup_7.json", "db_backup_5.json",
                                        "db_backup_notes.txt"}));
}

TEST_F(BackupTest, ListingAFileInsteadOfAFolderFails) {
    blockFolder(backups());  // the fallback backup folder is not probed, so the file is found and listed
    const auto r = list_backups(*env);
    EXPECT_EQ(r.error().rfind("Failed to list backups: ", 0), 0u) << (r.ok() ? "listed" : r.error());
}

struct RestoreCase {
    const char* label;
    std::string filename;
    std::string expected;  // content, or the error when `fails`
    bool fails;
};

class RestoreTest : public BackupTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreTest, ReadsOnlyBackupNamesInsideTheBackupFolder) {
    // A real backup, a decoy in a subfolder, a stray set member, an invalid UTF-8 backup, the live
    // db.json and a backup-named file outside the folder.
    fs::create_directories(backups() / "sub");
    writeFile(backups() / "db_backup_1.json", "ENC:one");
    writeFile(backups() / "sub" / "db_backup_2.json", "ENC:hidden");
    writeFile(backups() / "db_backup_notes.txt", "stray");
    writeFile(backups() / "db_backup_bad.json", "\xFF\xFE");
    writeFile(appData() / "db.json", "ENC:live");
    writeFile(appData() / "db_backup_9.json", "outside");

    const auto r = restore_backup(*env, GetParam().filename);
    if (GetParam().fails) {
        EXPECT_EQ(r.error(), GetParam().expected);
    } else {
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(*r, GetParam().expected);
    }
}

// Prefixes are dropped, so "sub/db_backup_1.json" reads the top-level file and
// "../db_backup_9.json" is looked for inside the folder; the NUL case uses explicit lengths (22
// and 40 bytes) so the name keeps its NUL and is not cut short.
INSTANTIATE_TEST_SUITE_P(
    Names, RestoreTest,
    ::testing::Values(
        RestoreCase{"plain", "db_backup_1.json", "ENC:one", false},
        RestoreCase{"subfolder_prefix_is_dropped", "sub/db_backup_1.json", "ENC:one", false},
        RestoreCase{"backslash_path", "C:\\elsewhere\\db_backup_1.json", "ENC:one", false},
        RestoreCase{"climb_to_db_json", "../db.json", "Unexpected backup filename", true},
        RestoreCase{"climb_to_backup_name", "../db_backup_9.json", "Backup not found: db_backup_9.json", true},
        RestoreCase{"stray_name", "db_backup_notes.txt", "Unexpected backup filename", true},
        RestoreCase{"missing", "db_backup_3.json", "Backup not found: db_backup_3.json", true},
        RestoreCase{"nul_cuts_nothing_short", std::string("db_backup_1.json\0.json", 22),
                    std::string("Backup not found: db_backup_1.json\0.json", 40), true},
        RestoreCase{"not_utf8", "db_backup_bad.json",
                    "Failed to read backup db_backup_bad.json: stream did not contain valid UTF-8", true},
        RestoreCase{"empty", "", "Invalid filename", true},
        RestoreCase{"dot", ".", "Invalid filename", true},
        RestoreCase{"dot_dot", "sub/..", "Invalid filename", true}),
    [](const auto& info) { return std::string(info.param.label); });

// Restore only returns the content: the backups stay as they were and no db.json is written.
TEST_F(BackupTest, RestoreChangesNothingOnDisk) {
    ASSERT_TRUE(backup("ENC:keep"));
    const auto before = listNames(backups());
    // The first listed name is the newest, here the only backup.
    EXPECT_EQ(*restore_backup(*env, *list_backups(*env)->begin()), "ENC:keep");
    EXPECT_EQ(listNames(backups()), before);
    EXPECT_FALSE(fs::exists(appData() / "db.json"));
}

}  // namespace
}  // namespace rv::test
