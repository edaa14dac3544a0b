// The bulk JSON reader and string writer, judged against nlohmann's own parser and dump.
#include "fastjson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <string>
#include <vector>

namespace rv::test {
namespace {

using nlohmann::json;

struct Case {
    const char* name;
    std::string text;
};

// Inputs nlohmann accepts: the reader must build the very same value, with the same number types.
const std::vector<Case> kValid = {
    {"escapes", R"({"a":"q\"b\\s\/f\bf\fn\nr\rt\t"})"},
    {"unicode escapes", R"(["\u00e9\u20AC\u0000x"])"},
    {"surrogate pair", R"("\ud83d\ude00 smile")"},
    {"raw utf-8", "\"Ren\xC3\xA9" "e \xE2\x82\xB9 \xF0\x9F\x98\x80 \xE0\xA4\xB9\""},
    {"numbers", "[0,-0,1,-1,1.5,-0.0,1e3,1E-3,2.5e+2,123456789012345678]"},
    {"big integers", "[18446744073709551615,18446744073709551616,-9223372036854775808,-9223372036854775809]"},
    {"literals", "[true,false,null]"},
    {"white space", " \t\r\n{ \"a\" : [ 1 , 2 ] , \"b\" : { } , \"c\" : [ ] }\r\n"},
    {"repeated name keeps the last", R"({"a":1,"a":2})"},
    {"nesting", std::string(500, '[') + std::string(500, ']')},
    {"byte order mark", "\xEF\xBB\xBF{\"cmd\":\"x\"}"},
    {"empty string", R"("")"},
    {"request", R"({"cmd":"create_backup","args":{"data":"ENC:abc","force":true,"throttleSeconds":60.0}})"},
};

// Inputs nlohmann refuses: the reader must refuse them too.
const std::vector<Case> kInvalid = {
    {"empty", ""},
    {"only space", "  \n"},
    {"unterminated object", "{"},
    {"unterminated string", "\"abc"},
    {"trailing garbage", "{} x"},
    {"two values", "1 2"},
    {"trailing comma", "[1,]"},
    {"missing colon", R"({"a" 1})"},
    {"name not a string", "{a:1}"},
    {"raw newline in string", "\"a\nb\""},
    {"raw control byte", std::string("\"a\x01") + "b\""},
    {"invalid escape", R"("\x41")"},
    {"short unicode escape", R"("\u12")"},
    {"bad hex digit", R"("\u12G4")"},
    {"lone high surrogate", R"("\ud83d")"},
    {"high surrogate then text", R"("\ud83dx")"},
    {"high surrogate then non-low", R"("\ud83d\u0041")"},
    {"lone low surrogate", R"("\ude00")"},
    {"overlong utf-8", "\"\xC0\xAF\""},
    {"encoded surrogate", "\"\xED\xA0\x80\""},
    {"truncated utf-8", "\"\xE2\x82\""},
    {"stray continuation byte", "\"\x80\""},
    {"above U+10FFFF", "\"\xF4\x90\x80\x80\""},
    {"utf-8 outside a string", "[\xC3\xA9]"},
    {"leading zero", "01"},
    {"plus sign", "+1"},
    {"bare dot", "1."},
    {"empty exponent", "1e"},
    {"minus alone", "-"},
    {"number overflow", "1e400"},
    {"bad literal", "tru"},
    {"capital literal", "True"},
};

class ReaderValid : public ::testing::TestWithParam<Case> {};

TEST_P(ReaderValid, BuildsWhatNlohmannBuilds) {
    const Case& c = GetParam();
    const json expected = json::parse(c.text);
    const json got = fastjson::parse(c.text);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(got.dump(), expected.dump()) << "same number types and spelling";
    EXPECT_TRUE(fastjson::accept(c.text));
}

INSTANTIATE_TEST_SUITE_P(Inputs, ReaderValid, ::testing::ValuesIn(kValid),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

class ReaderInvalid : public ::testing::TestWithParam<Case> {};

TEST_P(ReaderInvalid, RefusesWhatNlohmannRefuses) {
    const Case& c = GetParam();
    ASSERT_FALSE(json::accept(c.text)) << "the table is wrong";
    EXPECT_THROW(fastjson::parse(c.text), fastjson::ParseError);
    EXPECT_FALSE(fastjson::accept(c.text));
}

INSTANTIATE_TEST_SUITE_P(Inputs, ReaderInvalid, ::testing::ValuesIn(kInvalid),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(FastJsonReader, RefusesHostileNestingButStillAcceptsItAsStoredText) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_THROW(fastjson::parse(deep), fastjson::ParseError);
    EXPECT_NO_THROW(fastjson::parse(std::string(fastjson::kMaxDepth, '[') + std::string(fastjson::kMaxDepth, ']')));
    // accept() checks stored documents, which nlohmann accepted at any depth.
    EXPECT_TRUE(fastjson::accept(deep));
    EXPECT_FALSE(fastjson::accept(std::string(100000, '[')));
}

TEST(FastJsonReader, RefusesAnythingAfterTheValueEvenBehindANulByte) {
    // nlohmann stops reading at a NUL byte and would let the bytes after it through unseen.
    const std::string text("{}\0junk", 7);
    EXPECT_THROW(fastjson::parse(text), fastjson::ParseError);
    EXPECT_FALSE(fastjson::accept(text));
}

TEST(FastJsonReader, ErrorNamesTheByteOffset) {
    try {
        fastjson::parse("{\"a\":\"x\x01\"}");
        FAIL() << "accepted a raw control byte";
    } catch (const fastjson::ParseError& e) {
        EXPECT_NE(std::string(e.what()).find("byte 7"), std::string::npos) << e.what();
    }
}

// A multi-megabyte text with escapes, control bytes and multi-byte characters at run boundaries.
std::string bigText() {
    std::string s;
    const std::vector<std::string> inserts = {"\"", "\\", "\n", std::string(1, '\x01'), "\x7F", "\xC3\xA9",
                                              "\xE2\x82\xB9", "\xF0\x9F\x98\x80", "/"};
    for (std::size_t i = 0; s.size() < 4u * 1024 * 1024; ++i) {
        s.append(i % 13, 'a' + static_cast<char>(i % 26));
        s += inserts[i % inserts.size()];
    }
    return s;
}

TEST(FastJsonRoundTrip, MultiMegabyteTextWithEscapesSurvivesBothWays) {
    const std::string text = bigText();
    const std::string request = json{{"cmd", "write_db_file"}, {"args", {{"data", text}}}}.dump();
    const json parsed = fastjson::parse(request);
    ASSERT_EQ(parsed.at("args").at("data").get_ref<const std::string&>(), text);

    std::string written;
    fastjson::appendQuoted(written, text);
    EXPECT_EQ(written, json(text).dump()) << "escaped exactly as dump escapes";
    EXPECT_EQ(json::parse(written).get<std::string>(), text);
}

TEST(FastJsonWriter, EscapesAsDumpDoes) {
    const std::vector<std::string> texts = {
        "",
        "plain ENC:abc+/=",
        "q\"b\\s/",
        std::string("\0\x01\x1F\b\f\n\r\t\x7F", 10),
        "Ren\xC3\xA9" "e \xE2\x82\xB9\xF0\x9F\x98\x80",
        "12345678\"12345678\\1234567\n",  // specials on and across eight-byte words
    };
    for (const auto& t : texts) {
        std::string out = "{\"ok\":";
        fastjson::appendQuoted(out, t);
        out += '}';
        EXPECT_EQ(out, (json{{"ok", t}}.dump())) << t;
        EXPECT_EQ(json::parse(out).at("ok").get<std::string>(), t);
    }
}

TEST(FastJsonWriter, ReplacesInvalidUtf8AsDumpDoes) {
    const std::vector<std::string> texts = {"\xC0\xAF", "ab\xFFyz", "\xE2\x82", "x\xED\xA0\x80y", "\x80\x80"};
    for (const auto& t : texts) {
        std::string out = "prefix";
        fastjson::appendQuoted(out, t);
        EXPECT_EQ(out, "prefix" + json(t).dump(-1, ' ', false, json::error_handler_t::replace));
        EXPECT_TRUE(json::accept(out.substr(6)));
    }
}

}  // namespace
}  // namespace rv::test
