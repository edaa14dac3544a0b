#include "base64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(Base64Test, DecodesEveryByteValueAndAllPaddingForms) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    for (std::size_t len : {0u, 1u, 2u, 3u, 4u, 255u, 256u}) {
        const std::string bytes = all.substr(0, len);
        const auto decoded = rv::decodeBase64(rv::encodeBase64(bytes));
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        EXPECT_EQ(*decoded, bytes) << len;
    }
    EXPECT_EQ(*rv::decodeBase64("QQ=="), "A");
    EXPECT_EQ(*rv::decodeBase64("QUI="), "AB");
    EXPECT_EQ(*rv::decodeBase64("QUJD"), "ABC");
    EXPECT_EQ(*rv::decodeBase64("+/+/"), "\xFB\xFF\xBF");
}

// The textbook encoder, a character at a time: what the fast paths must agree with.
std::string plainEncode(const std::string& bytes) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : bytes) {
        acc = (acc << 8) | c;
        bits += 8;
        while (bits >= 6) out += abc[(acc >> (bits -= 6)) & 63];
    }
    if (bits > 0) out += abc[(acc << (6 - bits)) & 63];
    while (out.size() % 4) out += '=';
    return out;
}

TEST(Base64Test, LongTextsAgreeWithTheTextbookCodingAtEveryLength) {
    std::string bytes;
    std::uint32_t x = 2463534242u;
    for (int i = 0; i < 4200; ++i) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        bytes += static_cast<char>(x);
    }
    for (std::size_t len = 0; len <= bytes.size(); len += len < 80 ? 1 : 97) {
        const std::string part = bytes.substr(0, len);
        const std::string text = rv::encodeBase64(part);
        ASSERT_EQ(text, plainEncode(part)) << len;
        const auto back = rv::decodeBase64(text);
        ASSERT_TRUE(back.ok()) << len << ": " << back.error();
        ASSERT_EQ(*back, part) << len;
    }
}

TEST(Base64Test, AFaultDeepInALongTextIsNamedWhereItIs) {
    const std::string good = rv::encodeBase64(std::string(300, 'q'));  // 400 characters
    for (std::size_t at : {0u, 15u, 16u, 37u, 255u, 383u, 398u}) {
        for (char c : {'-', '\n', '\x80', '\0'}) {
            std::string bad = good;
            bad[at] = c;
            const auto decoded = rv::decodeBase64(bad);
            ASSERT_FALSE(decoded.ok());
            EXPECT_NE(decoded.error().find("at offset " + std::to_string(at)), std::string::npos) << decoded.error();
        }
        std::string padded = good;
        padded[at] = '=';
        EXPECT_FALSE(rv::decodeBase64(padded).ok()) << at;
    }
}

struct BadCase {
    const char* label;
    std::string text;
    std::string reason;
};

class Base64RejectTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(Base64RejectTest, NamesTheFault) {
    const auto decoded = rv::decodeBase64(GetParam().text);
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error(), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, Base64RejectTest,
    ::testing::Values(
        BadCase{"url_safe_alphabet", "QUJ-", "invalid character '-' (0x2D) at offset 3"},
        BadCase{"line_break", "QUJD\nQUJD", "invalid character byte 0x0A at offset 4"},
        BadCase{"space", "QU I", "invalid character byte 0x20 at offset 2"},
        BadCase{"non_ascii", "QUJ\xC3\xA9", "invalid character byte 0xC3 at offset 3"},
        BadCase{"padding_left_off", "QUI", "invalid length 3: not a multiple of 4 (missing padding?)"},
        BadCase{"one_char_too_many", "QUJDR", "invalid length 5: not a multiple of 4 (missing padding?)"},
        BadCase{"three_pads", "Q===", "invalid padding: '=' may only end the text, at most twice"},
        BadCase{"pad_in_middle", "QQ==QUJD", "invalid padding: '=' may only end the text, at most twice"},
        BadCase{"pad_before_data", "QQ=A", "invalid padding: '=' may only end the text, at most twice"},
        BadCase{"only_pads", "====", "invalid padding: '=' may only end the text, at most twice"},
        BadCase{"trailing_bits_one_pad", "QUJ=", "invalid last character 'J' (0x4A) at offset 2: non-zero trailing bits"},
        BadCase{"trailing_bits_two_pads", "QR==", "invalid last character 'R' (0x52) at offset 1: non-zero trailing bits"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
