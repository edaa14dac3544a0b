#include "changelog.h"

#include "backups.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace rv::test {
namespace {

class ChangeLogTest : public HostTest {
protected:
    fs::path logFile() const { return appData() / "db.log"; }
};

TEST_F(ChangeLogTest, AppendsEachRecordOnItsOwnLineAndReportsTheSize) {
    auto first = log_append(*env, "ENC:one");
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_EQ((*first)["size"], 8);
    auto second = log_append(*env, "ENC:two");
    ASSERT_TRUE(second.ok()) << second.error();
    EXPECT_EQ((*second)["size"], 16);
    EXPECT_EQ(readFile(logFile()), "ENC:one\nENC:two\n");
    EXPECT_EQ(*log_read(*env), "ENC:one\nENC:two\n");
}

TEST_F(ChangeLogTest, ARecordAfterATornTailStartsOnANewLine) {
    fs::create_directories(appData());
    writeFile(logFile(), "ENC:whole\nENC:tor");
    ASSERT_TRUE(log_append(*env, "ENC:next").ok());
    EXPECT_EQ(readFile(logFile()), "ENC:whole\nENC:tor\nENC:next\n");
}

struct RefusedRecord {
    const char* label;
    std::string record;
};
class RefusedRecordTest : public ChangeLogTest, public ::testing::WithParamInterface<RefusedRecord> {};

TEST_P(RefusedRecordTest, IsRefusedBeforeAnyFileIsTouched) {
    const auto r = log_append(*env, GetParam().record);
    EXPECT_EQ(r.error(), "log_append: a record must be one line starting with 'ENC:'");
    EXPECT_FALSE(fs::exists(logFile()));
}

INSTANTIATE_TEST_SUITE_P(Records, RefusedRecordTest,
                         ::testing::Values(RefusedRecord{"plain_json", "{\"v\":1}"}, RefusedRecord{"empty", ""},
                                           RefusedRecord{"two_lines", "ENC:a\nENC:b"},
                                           RefusedRecord{"carriage_return", "ENC:a\r"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ChangeLogTest, ReadingOrResettingAMissingLogIsNotAnError) {
    EXPECT_EQ(*log_read(*env), "");
    EXPECT_TRUE(log_reset(*env).ok());
    ASSERT_TRUE(log_append(*env, "ENC:x").ok());
    EXPECT_TRUE(log_reset(*env).ok());
    EXPECT_FALSE(fs::exists(logFile()));
    EXPECT_EQ(*log_read(*env), "");
}

TEST_F(ChangeLogTest, AnAppendThatCannotOpenTheLogNamesIt) {
    fs::create_directories(logFile());
    const auto r = log_append(*env, "ENC:x");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().rfind("Failed to open log " + logFile().string() + ": ", 0), 0u) << r.error();
}

}  // namespace
}  // namespace rv::test

namespace rv::test {
namespace {

class StageTest : public HostTest {
protected:
    fs::path data(const char* name) const { return appData() / name; }
    BackupThrottle throttle;
};

TEST_F(StageTest, StagedSlicesBecomeTheEnvelopeOfDbJsonWithTheNewLogAndABackupOfTheSameBytes) {
    ASSERT_TRUE(log_append(*env, "ENC:old-record").ok());
    ASSERT_TRUE(db_stage_begin(*env).ok());
    ASSERT_TRUE(db_stage_append(*env, "abc").ok());
    // A record appended between slices goes to the current log, untouched by the stage.
    ASSERT_TRUE(log_append(*env, "ENC:meanwhile").ok());
    ASSERT_TRUE(db_stage_append(*env, "de").ok());
    auto r = db_stage_commit(*env, throttle, "ENC:again\n", true, false, std::nullopt);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(readFile(data("db.json")), "ENC:YWJjZGU=");
    EXPECT_EQ(readFile(data("db.log")), "ENC:again\n");
    EXPECT_FALSE(fs::exists(data("db.stage")));
    EXPECT_FALSE(fs::exists(data("db.log.next")));
    ASSERT_TRUE((*r)["backup"].is_string());
    EXPECT_EQ(readFile(appData() / "backups" / (*r)["backup"].get<std::string>()), "ENC:YWJjZGU=");
}

TEST_F(StageTest, ASliceThatBreaksTheBase64GroupsOrNoStageIsRefused) {
    EXPECT_FALSE(db_stage_append(*env, "abc").ok()) << "no stage begun";
    ASSERT_TRUE(db_stage_begin(*env).ok());
    ASSERT_TRUE(db_stage_append(*env, "ab").ok());  // a last slice may be short
    EXPECT_FALSE(db_stage_append(*env, "cd").ok()) << "but nothing may follow it";
}

TEST_F(StageTest, TheLoadReadsANextLogLeftBetweenTheTwoRenamesBeforeTheLog) {
    fs::create_directories(appData());
    writeFile(data("db.log.next"), "ENC:new-base\n");
    writeFile(data("db.log"), "ENC:old-base\n");
    EXPECT_EQ(*log_read(*env), "ENC:new-base\nENC:old-base\n");
    ASSERT_TRUE(log_reset(*env).ok());
    EXPECT_FALSE(fs::exists(data("db.log.next")));
    EXPECT_FALSE(fs::exists(data("db.log")));
}

}  // namespace
}  // namespace rv::test
