#include "changelog.h"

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
