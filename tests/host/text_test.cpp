/*
 * Checks rv::isValidUtf8 and rv::utf8Lossy against one table, and rv::isBlank against lists of
 * blank and non-blank texts. The lossy expectations fix how many replacement sequences each broken
 * input becomes: the overlong case gives two, the lone surrogate and the value above the top code
 * point give one per byte, a sequence cut off at the end gives one, and a stray continuation byte
 * gives one.
 */
#include "text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Utf8Case {
    const char* label;
    std::string bytes;
    bool valid;
    std::string lossy;
};

class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, ValidatesAndReplacesEachBrokenRunOnce) {
    const auto& c = GetParam();
    EXPECT_EQ(rv::isValidUtf8(c.bytes), c.valid);
    EXPECT_EQ(rv::utf8Lossy(c.bytes), c.lossy);
}

// The replacement sequence that utf8Lossy writes for each rejected unit.
const std::string kFFFD = "\xEF\xBF\xBD";

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8Test,
    ::testing::Values(Utf8Case{"ascii_longer_than_a_word", "plain ascii text, 32 bytes long!", true,
                               "plain ascii text, 32 bytes long!"},
                      Utf8Case{"two_three_four_byte", "\xC3\xA9\xE2\x82\xB9\xF0\x9F\x98\x80", true,
                               "\xC3\xA9\xE2\x82\xB9\xF0\x9F\x98\x80"},
                      Utf8Case{"overlong_slash", "a\xC0\xAFz", false, "a" + kFFFD + kFFFD + "z"},
                      Utf8Case{"lone_surrogate", "\xED\xA0\x80", false, kFFFD + kFFFD + kFFFD},
                      Utf8Case{"truncated_at_end", "12345678\xE2\x82", false, "12345678" + kFFFD},
                      Utf8Case{"above_u10ffff", "\xF4\x90\x80\x80", false, kFFFD + kFFFD + kFFFD + kFFFD},
                      Utf8Case{"stray_continuation_after_ascii_run", "abcdefgh\x80ijk", false,
                               "abcdefgh" + kFFFD + "ijk"}),
    [](const auto& info) { return std::string(info.param.label); });

// Blank means empty or made only of Unicode white space. A byte pair that is not valid UTF-8, the
// last non-blank case, is not blank.
TEST(BlankTest, OnlyUnicodeWhiteSpaceCountsAsBlank) {
    for (const char* blank : {"", "   ", "\t\r\n\v\f", "\xC2\xA0", "\xE3\x80\x80", "\xE2\x80\xA8 \xC2\x85"})
        EXPECT_TRUE(rv::isBlank(blank)) << blank;
    // U+200B ZERO WIDTH SPACE and U+FEFF are not White_Space.
    for (const char* text : {" a ", "\xE2\x80\x8B", "\xEF\xBB\xBF", ".", "\xC0\xA0"})
        EXPECT_FALSE(rv::isBlank(text)) << text;
}

}  // namespace
