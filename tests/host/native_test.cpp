// The document opened and folded in the host: the envelope both halves read and write, the members
// cut from it, the log's records applied to them as the page applies them, and a compaction.
#include "base64.h"
#include "crypto.h"
#include "dispatcher.h"
#include "document.h"
#include "installation_settings.h"
#include "nativestore.h"
#include "platform.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace rv::test {
namespace {

using J = nlohmann::ordered_json;

// Reads each pair of hex digits as one byte, so "0aff" gives the bytes 0x0a and 0xff. The loop
// needs both digits of a pair, so an odd trailing digit is dropped. std::stoi throws on a pair
// that is not hex.
std::string fromHex(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

// Writes each byte as two lowercase hex digits. Reading through unsigned char keeps a byte such as
// 0xff from widening to a negative int and printing as more than two digits. buf holds the two
// digits plus the terminator snprintf writes.
std::string hexOf(std::string_view bytes) {
    std::string out;
    char buf[3];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", c);
        out += buf;
    }
    return out;
}

// Only the first 32 bytes of deriveKey's result are compared, so the test relies on the derived
// key holding at least that many.
TEST(Envelope, KeyDerivationIsPbkdf2HmacSha256) {
    // RFC 7914's PBKDF2-HMAC-SHA-256 vector ("passwd", "salt", 1 round, 64 bytes) begins so.
    EXPECT_EQ(hexOf(std::string_view(reinterpret_cast<const char*>(crypto::deriveKey("passwd", "salt", 1).data()), 32)),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
}

// The page's fixture fixes the plain text, the vector and the expected envelope. Sealing with the
// same vector must therefore give exactly the fixture's "ENC:" plus base64 text, and opening that
// text must give back the plain text.
TEST(Envelope, TheHostSealsByteForByteWhatThePageSealsAndOpensIt) {
    const J fixture = J::parse(readFile(fs::path(ROOMVALE_SOURCE_DIR) / "tests" / "fixtures" / "envelope.json"));
    const J defaults = J::parse(readFile(fs::path(ROOMVALE_SOURCE_DIR) / "ui" / "store" / "installation.defaults.json"));
    // The fixture was sealed under the page's default passphrase and salt. If this build's
    // compiled constants differ, no byte-for-byte match is possible, so the test is skipped rather
    // than failed.
    if (defaults["envelopePassphrase"] != installation::kEnvelopePassphrase || defaults["envelopeSalt"] != installation::kEnvelopeSalt)
        GTEST_SKIP() << "this build has an installation passphrase of its own";
    const std::string plain = fixture["plain"];
    const std::string envelope = fixture["envelope"];
    // The vector is taken from the fixture rather than left to seal, which is what makes a
    // byte-for-byte comparison with the page's envelope meaningful.
    const std::string sealed = crypto::seal(crypto::installationKey(), plain, fromHex(fixture["ivHex"].get<std::string>()));
    EXPECT_EQ("ENC:" + encodeBase64(sealed), envelope);
    EXPECT_EQ(*crypto::openText(crypto::installationKey(), envelope), plain);
    // Another key does not open it.
    EXPECT_FALSE(crypto::openText(crypto::deriveKey("another", "salt"), envelope).ok());
}

// 3 << 20 is 3,145,728 bytes. The checks are that growing keeps the old prefix and zero-fills the
// rest, that a later growth to 5 << 20 keeps the byte written at the old end, and that shrinking
// to 2 keeps the first two bytes.
TEST(Envelope, ABufferForAWholeDocumentKeepsWhatItHeldAsItGrowsAndShrinks) {
    std::string s = "held";
    platform::resizeLarge(s, 3 << 20);
    ASSERT_EQ(s.size(), std::size_t{3} << 20);
    EXPECT_EQ(s.substr(0, 4), "held");
    EXPECT_EQ(s.find_first_not_of('\0', 4), std::string::npos) << "the new bytes are zero";
    s[s.size() - 1] = 'z';
    platform::resizeLarge(s, 5 << 20);
    EXPECT_EQ(s[(3 << 20) - 1], 'z');
    platform::resizeLarge(s, 2);
    EXPECT_EQ(s, "he");
}

// Each length's text is sealed and written as a file, then opened through openEnvelopeFile's
// sliced reader. The result must match both the whole plain text and the snapshot id computed from
// the whole sealed bytes.
TEST(Envelope, AFileOpenedASliceAtATimeGivesWhatTheWholeTextGives) {
    TempDir dir;
    const fs::path file = dir.path() / "db.json";
    std::string plain;
    // xorshift32 state with a fixed seed, so every run builds the same pseudo-random lowercase
    // text.
    std::uint32_t x = 88172645u;
    // Lengths around the reader's slice (a mebibyte of text), so that the vector, the tag and the
    // padding each land across a slice's end in one case or another.
    for (std::size_t len : {std::size_t{0}, std::size_t{1}, std::size_t{100}, std::size_t{786403}, std::size_t{786404},
                            std::size_t{786405}, std::size_t{786420}, std::size_t{786430}, std::size_t{3u << 20}}) {
        // The lengths ascend and plain only ever grows, so each case seals a prefix of the same
        // text, and substr(0, len) is exactly that case's input.
        while (plain.size() < len) {
            // One xorshift step with shifts 13, 17 and 5; x % 26 then picks a letter from 'a' to
            // 'z'.
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            plain += static_cast<char>('a' + x % 26);
        }
        const std::string sealed = crypto::seal(crypto::installationKey(), plain.substr(0, len));
        writeFile(file, "ENC:" + encodeBase64(sealed));
        const auto opened = openEnvelopeFile(file);
        ASSERT_TRUE(opened.ok()) << len << ": " << opened.error();
        EXPECT_EQ(opened->plain, plain.substr(0, len)) << len;
        // The snapshot id must not depend on whether the reader saw the sealed bytes whole or in
        // slices.
        EXPECT_EQ(opened->snapshot, crypto::snapshotIdOf(sealed)) << len;
    }
}

// Three reasons are expected. "plain" is for content without the envelope prefix, empty files
// included. "decrypt" is for anything that carries the prefix but does not open. "not_found" is
// for a missing file.
TEST(Envelope, AFileThatDoesNotOpenSaysWhy) {
    TempDir dir;
    const fs::path file = dir.path() / "db.json";
    // 900000 bytes of plain text make the envelope span more than one of the reader's slices, so
    // the failures below are met partway through a file.
    const std::string sealed = crypto::seal(crypto::installationKey(), std::string(900000, 'z'));
    const std::string text = "ENC:" + encodeBase64(sealed);
    struct Case {
        const char* label;
        std::string content;
        const char* reason;
    };
    std::string tampered = text;
    // Swaps one middle character for a different base64 letter, so the text still decodes but the
    // sealed bytes no longer authenticate.
    tampered[text.size() / 2] = tampered[text.size() / 2] == 'A' ? 'B' : 'A';
    std::string paddedEarly = text;
    // An '=' at offset 1000 is padding far from the end. It must be refused rather than taken as
    // the end of the data.
    paddedEarly[1000] = '=';
    const std::vector<Case> cases = {
        {"plain JSON", "{\"rooms\": []}", "plain"},
        {"empty", "", "plain"},
        {"a byte changed", tampered, "decrypt"},
        {"cut short", text.substr(0, text.size() - 400), "decrypt"},
        {"padding before the end", paddedEarly, "decrypt"},
        {"a line break after it", text + "\n", "decrypt"},
        {"another key", "ENC:" + encodeBase64(crypto::seal(crypto::deriveKey("another", "salt", 1), "{}")), "decrypt"},
        {"too short for a vector and tag", "ENC:" + encodeBase64("short"), "decrypt"},
    };
    // Each case overwrites the same file, so every open sees only that case's content.
    for (const auto& c : cases) {
        writeFile(file, c.content);
        const auto opened = openEnvelopeFile(file);
        ASSERT_FALSE(opened.ok()) << c.label;
        EXPECT_EQ(opened.error(), c.reason) << c.label;
    }
    EXPECT_EQ(openEnvelopeFile(dir.path() / "missing.json").error(), "not_found");
}

// The page's writer at depth 1 and 2 (JSON.stringify(…, null, 2)).
const std::string kDoc =
    "{\n"
    "  \"dbVersion\": 1,\n"
    "  \"companyDetails\": {\n    \"name\": \"Sea Breeze\"\n  },\n"
    "  \"rooms\": [\n    {\n      \"id\": \"a\"\n    },\n    {\n      \"id\": \"b\"\n    }\n  ],\n"
    "  \"floors\": []\n"
    "}";

// write may hand over the text in several pieces; appending them in order rebuilds the whole
// document text.
std::string text(const doc::Document& d) {
    std::string out;
    d.write([&out](std::string_view p) { out.append(p); });
    return out;
}

// Dereferences split's optional without checking, so it is only used on texts known to have the
// writer's layout. The text is handed over as a shared const string the Document can keep pointing
// into.
doc::Document split(const std::string& t) { return *doc::Document::split(std::make_shared<const std::string>(t)); }

// Members come in text order: dbVersion, companyDetails, rooms, floors, which puts rooms at index
// 2. Writing the members back unchanged must reproduce kDoc exactly.
TEST(Document, ItsMembersAreWrittenBackByteForByte) {
    const auto d = split(kDoc);
    ASSERT_EQ(d.members().size(), 4u);
    EXPECT_EQ(d.members()[2].key, "rooms");
    EXPECT_EQ(text(d), kDoc);
    // A minified object lacks the writer's two-space layout, so split returns no value instead of
    // a Document.
    EXPECT_FALSE(doc::Document::split(std::make_shared<const std::string>("{\"a\":1}")).has_value()) << "another shape";
}

struct Applied {
    const char* label;
    const char* ops;
    const char* expected;  // what JSON.stringify(document, null, 2) of the result is
};

class ApplyTest : public ::testing::TestWithParam<Applied> {};

// apply returns an empty optional when every record fits. The expected text is in the writer's
// layout even though the records give values minified, so apply re-renders what it inserts.
TEST_P(ApplyTest, GivesTheTextThePageWouldWrite) {
    auto d = split(kDoc);
    const auto misfit = d.apply(J::parse(GetParam().ops));
    ASSERT_FALSE(misfit) << *misfit;
    EXPECT_EQ(text(d), GetParam().expected);
}

// Each edit is [start, remove, inserts], applied in order to the list as it stands. In
// "replace_then_remove", [1,1,[y]] turns a,b into a,y, then [0,1,[]] removes a, leaving only y.
// Removing both elements writes the empty list inline as []. "set" replaces a member's value and
// "del" drops the member. Edits on an absent member create a list placed after the remaining
// members.
INSTANTIATE_TEST_SUITE_P(
    Records, ApplyTest,
    ::testing::Values(
        Applied{"new_record_in_front", R"([{"k":"rooms","edits":[[0,0,[{"id":"x","n":[1,2]}]]]}])",
                "{\n  \"dbVersion\": 1,\n  \"companyDetails\": {\n    \"name\": \"Sea Breeze\"\n  },\n"
                "  \"rooms\": [\n    {\n      \"id\": \"x\",\n      \"n\": [\n        1,\n        2\n      ]\n    },\n"
                "    {\n      \"id\": \"a\"\n    },\n    {\n      \"id\": \"b\"\n    }\n  ],\n  \"floors\": []\n}"},
        Applied{"replace_then_remove", R"([{"k":"rooms","edits":[[1,1,[{"id":"y"}]],[0,1,[]]]}])",
                "{\n  \"dbVersion\": 1,\n  \"companyDetails\": {\n    \"name\": \"Sea Breeze\"\n  },\n"
                "  \"rooms\": [\n    {\n      \"id\": \"y\"\n    }\n  ],\n  \"floors\": []\n}"},
        Applied{"emptied", R"([{"k":"rooms","edits":[[0,2,[]]]}])",
                "{\n  \"dbVersion\": 1,\n  \"companyDetails\": {\n    \"name\": \"Sea Breeze\"\n  },\n"
                "  \"rooms\": [],\n  \"floors\": []\n}"},
        Applied{"set_delete_and_new_member",
                R"([{"k":"companyDetails","set":{"name":"Hill View","gstn":""}},{"k":"floors","del":true},{"k":"menuItems","edits":[[0,0,[1]]]}])",
                "{\n  \"dbVersion\": 1,\n  \"companyDetails\": {\n    \"name\": \"Hill View\",\n    \"gstn\": \"\"\n  },\n"
                "  \"rooms\": [\n    {\n      \"id\": \"a\"\n    },\n    {\n      \"id\": \"b\"\n    }\n  ],\n"
                "  \"menuItems\": [\n    1\n  ]\n}"}),
    [](const auto& info) { return std::string(info.param.label); });

// says is a fragment that must appear somewhere in the message apply returns.
struct Misfit {
    const char* label;
    const char* ops;
    const char* says;
};

class MisfitTest : public ::testing::TestWithParam<Misfit> {};

// A refused batch must leave the text as split produced it, including the changes from records in
// the batch that came before the one that failed.
TEST_P(MisfitTest, IsRefusedWholeAndChangesNothing) {
    auto d = split(kDoc);
    const auto misfit = d.apply(J::parse(GetParam().ops));
    ASSERT_TRUE(misfit.has_value());
    EXPECT_NE(misfit->find(GetParam().says), std::string::npos) << *misfit;
    EXPECT_EQ(text(d), kDoc);
}

// In splice_past_the_end, the first record setting floors would fit, but the second starts at 3 in
// a two-element list and so sinks the whole batch. A start equal to the length would be an append.
// A negative remove count is malformed, and a record without "k" names no member.
INSTANTIATE_TEST_SUITE_P(
    Records, MisfitTest,
    ::testing::Values(
        Misfit{"splice_past_the_end", R"([{"k":"floors","set":[]},{"k":"rooms","edits":[[3,0,[]]]}])",
               "list edit at 3 removing 0 does not fit a list of 2"},
        Misfit{"edits_on_an_object", R"([{"k":"companyDetails","edits":[[0,0,[{"name":"x"}]]]}])",
               "list edits aimed at member companyDetails, which is not a list"},
        Misfit{"list_set_to_object", R"([{"k":"rooms","set":{"id":"x"}}])", "member rooms must stay a list"},
        Misfit{"object_set_to_list", R"([{"k":"companyDetails","set":[1]}])", "member companyDetails cannot become a list"},
        Misfit{"unknown_kind", R"([{"k":"rooms","paint":"red"}])", "of no known kind"},
        Misfit{"malformed_edit", R"([{"k":"rooms","edits":[[0,-1,[]]]}])", "is malformed"},
        Misfit{"no_member", R"([{"set":1}])", "names no member"}),
    [](const auto& info) { return std::string(info.param.label); });

struct FieldCase {
    const char* label;
    const char* object;
    std::optional<std::string> date;  // what the top-level "date" holds
};

class TopLevelFieldTest : public ::testing::TestWithParam<FieldCase> {};

// topLevelString returns the decoded string value of the key at the object's own depth. Keys
// inside nested objects or arrays, non-string values and text that ends early all give no value.
TEST_P(TopLevelFieldTest, FindsTheFieldOfTheObjectItselfOnly) { EXPECT_EQ(doc::topLevelString(GetParam().object, "date"), GetParam().date); }

INSTANTIATE_TEST_SUITE_P(
    Scanner, TopLevelFieldTest,
    ::testing::Values(
        FieldCase{"as_the_writer_writes_it", "{\n      \"id\": \"a\",\n      \"date\": \"2025-10-05\"\n    }", "2025-10-05"},
        FieldCase{"nested_deeper_first", R"({"against":{"number":"INV/1","date":"2024-01-31"},"lines":[{"date":"x"}],"date":"2025-10-05"})",
                  "2025-10-05"},
        FieldCase{"nested_only", R"({"against":{"date":"2024-01-31"},"lines":[{"date":"x"}]})", std::nullopt},
        FieldCase{"brackets_quotes_and_commas_in_strings", R"({"note":"}{][ \"date\": \"1999\", ","x":",\"date\"","date":"2025-10"})",
                  "2025-10"},
        FieldCase{"the_word_as_a_value", R"({"kind":"date","list":["date",{"date":"no"},1],"date":"yes"})", "yes"},
        FieldCase{"a_string_ending_in_a_backslash", R"({"path":"C:\\","date":"z"})", "z"},
        FieldCase{"escaped_key", R"({"d\u0061te":"2025-11-01"})", "2025-11-01"},
        FieldCase{"escaped_and_unicode_value", R"({"date":"2025\u002d12 \"\u0939\" é"})", "2025-12 \"ह\" é"},
        FieldCase{"unicode_around_it", "{\"naam\":\"कमरा १०१\",\"date\":\"२०२५\"}", "२०२५"},
        FieldCase{"not_a_string", R"({"date":20251005})", std::nullopt},
        FieldCase{"null", R"({"date":null})", std::nullopt},
        FieldCase{"empty_object", "{}", std::nullopt},
        FieldCase{"not_an_object", R"(["date","2025"])", std::nullopt},
        FieldCase{"cut_short", R"({"note":"abc)", std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

// The whole path through the dispatcher: open, members, a compaction beside the log, the commit.
class NativeStoreTest : public HostTest {
protected:
    // The data folder is created in the constructor body, after dispatcher has been built from
    // env, so the folder exists before any test writes db.json into it.
    NativeStoreTest() : dispatcher(env) { fs::create_directories(appData()); }
    Reply call(const std::string& cmd, nlohmann::json args = nlohmann::json::object()) { return dispatcher.call(cmd, args); }
    // A log record ties its ops to a snapshot through base and gives its place in the log through
    // seq. It is sealed as envelope text, the form each log line takes.
    std::string record(const std::string& base, int seq, const char* ops) {
        J r = J::object();
        r["v"] = 1;
        r["base"] = base;
        r["seq"] = seq;
        r["ops"] = J::parse(ops);
        // The record is sealed as one envelope string; callers add the newline that ends each log
        // line.
        return crypto::sealText(crypto::installationKey(), r.dump());
    }
    // Seals `plain` as the data folder's db.json; returns the snapshot its records are based on.
    std::string writeDatabase(const std::string& plain) {
        const std::string sealed = crypto::seal(crypto::installationKey(), plain);
        writeFile(appData() / "db.json", "ENC:" + encodeBase64(sealed));
        return crypto::snapshotIdOf(sealed);
    }
    // Bulk replies carry their bytes as a JSON binary value; get_binary throws if the reply holds
    // anything else.
    std::string packOf(const Reply& r) {
        const auto& b = r.value.get_binary();
        return std::string(b.begin(), b.end());
    }
    // Polls up to 500 times, 5 ms apart, which is roughly 2.5 s plus the calls' own time. A job
    // that finishes with an error fails the test at once. The ASSERT and FAIL end only this
    // helper, not the calling test.
    void waitFor(std::uint64_t job) {
        for (int i = 0; i < 500; ++i) {
            const Reply state = call("db_fold_state", {{"job", job}});
            if (state.value["done"] == true) {
                ASSERT_TRUE(state.value["error"].is_null()) << state.value["error"];
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        FAIL() << "the compaction did not finish";
    }
    Dispatcher dispatcher;
};

// The log holds one record based on the current snapshot and one based on an unknown snapshot. The
// first is applied, the second is skipped, and the skip is reported as dirty.
TEST_F(NativeStoreTest, OpensReplaysFoldsAndCarriesTheChangesMadeMeanwhile) {
    const std::string base = writeDatabase(kDoc);
    writeFile(appData() / "db.log", record(base, 1, R"([{"k":"rooms","edits":[[0,0,[{"id":"c"}]]]}])") + "\n" +
                                        record("s:another", 1, R"([{"k":"floors","set":[1]}])") + "\n");

    const Reply opened = call("db_open");
    ASSERT_TRUE(opened.ok) << opened.error;
    EXPECT_EQ(opened.value["opened"], true);
    EXPECT_EQ(opened.value["snapshot"], base);
    EXPECT_EQ(opened.value["applied"], 1);
    EXPECT_EQ(opened.value["dirty"], true) << "a record of another snapshot was left out";
    const Reply rooms = call("db_members", {{"keys", {"rooms"}}});
    ASSERT_TRUE(rooms.ok) << rooms.error;
    // db_members packs only the requested keys, in the writer's layout, with the replayed c in
    // front of a and b.
    EXPECT_EQ(packOf(rooms), "{\n  \"rooms\": [\n    {\n      \"id\": \"c\"\n    },\n    {\n      \"id\": \"a\"\n    },\n"
                             "    {\n      \"id\": \"b\"\n    }\n  ]\n}");

    // Two more changes are logged; the fold takes the first, the second is logged while it runs.
    ASSERT_TRUE(call("log_append", {{"data", record(base, 2, R"([{"k":"dbVersion","set":1}])")}}).ok);
    // The fold takes records up to seq 2 into a background job. Record 3 is appended after the job
    // starts, so it can only reach the log, not the folded document.
    const Reply begun = call("db_fold_begin", {{"through", 2}});
    ASSERT_TRUE(begun.ok) << begun.error;
    ASSERT_TRUE(call("log_append", {{"data", record(base, 3, R"([{"k":"floors","edits":[[0,0,["f"]]]}])")}}).ok);
    waitFor(begun.value["job"]);
    // The commit rewrites db.json from the fold and keeps the records past the fold. Those records
    // are rebased onto the new snapshot and renumbered, so record 3 becomes seq 1.
    const Reply committed = call("db_fold_commit", {{"job", begun.value["job"]}, {"upTo", 3}, {"backup", true}, {"requireBackup", true}, {"force", true}});
    ASSERT_TRUE(committed.ok) << committed.error;
    const std::string snapshot = committed.value["snapshot"];
    EXPECT_EQ(committed.value["seq"], 1);

    // db.json holds the first two changes, and is byte for byte its backup.
    const std::string stored = readFile(appData() / "db.json");
    const auto plain = crypto::openText(crypto::installationKey(), stored);
    ASSERT_TRUE(plain.ok());
    // c comes from record 1, and an empty floors shows that record 3's edit is not in db.json.
    EXPECT_NE(plain->find("\"id\": \"c\""), std::string::npos);
    EXPECT_NE(plain->find("\"floors\": []"), std::string::npos);
    ASSERT_TRUE(committed.value["backup"].is_string());
    EXPECT_EQ(readFile(appData() / "backups" / committed.value["backup"].get<std::string>()), stored);
    // The log holds the third, sealed again against the new db.json.
    const auto line = readFile(appData() / "db.log");
    // The log is now a single line; its trailing newline is dropped before the envelope is opened.
    const J again = J::parse(*crypto::openText(crypto::installationKey(), line.substr(0, line.size() - 1)));
    EXPECT_EQ(again["base"], snapshot);
    EXPECT_EQ(again["seq"], 1);

    // A start after this reads db.json and that one record.
    Dispatcher next(env);
    const Reply reopened = next.call("db_open", nlohmann::json::object());
    ASSERT_TRUE(reopened.ok) << reopened.error;
    EXPECT_EQ(reopened.value["applied"], 1);
    EXPECT_EQ(reopened.value["dirty"], false);
    const Reply floors = next.call("db_members", {{"keys", {"floors"}}});
    EXPECT_EQ(packOf(floors), "{\n  \"floors\": [\n    \"f\"\n  ]\n}");
}

// Each failure is reported through the reply's reason. With nothing opened, a fold cannot begin.
TEST_F(NativeStoreTest, WhatTheHostCannotOpenIsLeftToThePage) {
    EXPECT_EQ(call("db_open").value["reason"], "not_found");
    writeFile(appData() / "db.json", "{\"plain\": true}");
    EXPECT_EQ(call("db_open").value["reason"], "plain");
    writeFile(appData() / "db.json", "ENC:" + encodeBase64(crypto::seal(crypto::deriveKey("other", "salt", 1), kDoc)));
    EXPECT_EQ(call("db_open").value["reason"], "decrypt");
    EXPECT_FALSE(call("db_fold_begin", {{"through", 0}}).ok);
}

// Replay stops at the first record that does not fit. Record 1 is applied, record 2 is named with
// apply's message, and record 3 is never applied even though it would fit on its own.
TEST_F(NativeStoreTest, ARecordThatDoesNotFitEndsTheReplayAndIsNamed) {
    const std::string base = writeDatabase(kDoc);
    writeFile(appData() / "db.log", record(base, 1, R"([{"k":"floors","set":[2]}])") + "\n" +
                                        record(base, 2, R"([{"k":"companyDetails","edits":[[0,0,[1]]]}])") + "\n" +
                                        record(base, 3, R"([{"k":"floors","set":[3]}])") + "\n");
    const Reply opened = call("db_open");
    ASSERT_TRUE(opened.ok);
    EXPECT_EQ(opened.value["applied"], 1);
    EXPECT_EQ(opened.value["misfit"]["record"], 2);
    EXPECT_EQ(opened.value["misfit"]["reason"], "list edits aimed at member companyDetails, which is not a list");
}

// INV/1's note holds text that looks like a date field and a closing bracket. INV/2 has a nested
// date of its own. Neither may count, since only the element's top-level date does.
TEST_F(NativeStoreTest, AnswersAListQueryFromTheMembersItHolds) {
    // A register as the writer leaves it, then a record replayed onto it: the query sees both.
    const std::string register_ =
        "{\n  \"dbVersion\": 1,\n  \"gstInvoices\": [\n"
        "    {\n      \"number\": \"INV/1\",\n      \"note\": \"\\\"date\\\": \\\"2025-10-01\\\" ]}\",\n      \"date\": \"2025-09-30\"\n    },\n"
        "    {\n      \"number\": \"INV/2\",\n      \"against\": {\n        \"date\": \"2025-09-30\"\n      },\n      \"date\": \"2025-10-02\"\n    },\n"
        "    {\n      \"number\": \"INV/20\",\n      \"date\": \"2025-10-31\"\n    }\n  ],\n"
        "  \"floors\": [],\n  \"rooms\": {\n    \"a\": 1\n  }\n}";
    const std::string base = writeDatabase(register_);
    // The edit starts at 3 in a three-element list, so INV/3 is appended at the end.
    writeFile(appData() / "db.log", record(base, 1, R"([{"k":"gstInvoices","edits":[[3,0,[{"number":"INV/3","date":"2025-10-15"}]]]}])") + "\n");
    const Reply opened = call("db_open");
    ASSERT_TRUE(opened.ok) << opened.error;
    // The page tells an empty list by its length: one the replay edited is not.
    for (const auto& m : opened.value["members"]) {
        if (m["key"] == "gstInvoices") EXPECT_GT(m["bytes"].get<std::size_t>(), 2u);
        if (m["key"] == "floors") EXPECT_EQ(m["bytes"].get<std::size_t>(), 2u);
    }

    // how is "prefix" or "equals"; the matches come back packed as one JSON array.
    auto where = [&](const char* key, const char* how, const char* value) {
        const Reply r = call("db_member_where", {{"key", key}, {"field", "date"}, {how, value}});
        EXPECT_TRUE(r.ok) << r.error;
        return r.ok ? J::parse(packOf(r)) : J();
    };
    auto numbers = [](const J& list) {
        std::vector<std::string> out;
        for (const auto& d : list) out.push_back(d["number"]);
        return out;
    };
    // Matches keep list order: INV/2 by its top-level date despite its nested September one,
    // INV/20, then the replayed INV/3. INV/1's note date is not matched.
    EXPECT_EQ(numbers(where("gstInvoices", "prefix", "2025-10")), (std::vector<std::string>{"INV/2", "INV/20", "INV/3"}));
    EXPECT_EQ(numbers(where("gstInvoices", "prefix", "2025-09")), (std::vector<std::string>{"INV/1"}));
    EXPECT_EQ(where("gstInvoices", "prefix", "2025-08"), J::array());
    EXPECT_EQ(where("gstInvoices", "equals", "2025-10-31")[0]["number"], "INV/20");
    EXPECT_EQ(where("floors", "prefix", "2025"), J::array()) << "an empty list";
    // An empty prefix matches every element whose date is a string, so all four come back, each
    // element whole.
    EXPECT_EQ(where("gstInvoices", "prefix", "")[0]["note"], "\"date\": \"2025-10-01\" ]}") << "the element comes back whole";
    EXPECT_EQ(where("gstInvoices", "prefix", "").size(), 4u);
    const Reply byNumber = call("db_member_where", {{"key", "gstInvoices"}, {"field", "number"}, {"equals", "INV/2"}});
    ASSERT_TRUE(byNumber.ok) << byNumber.error;
    EXPECT_EQ(J::parse(packOf(byNumber)).size(), 1u) << "equals is not a prefix: INV/20 stays out";
    // A member the document lacks gives an empty array rather than an error.
    EXPECT_EQ(where("auditLogs", "prefix", "2025"), J::array()) << "a member the document lacks";

    // A member that is not a list, a query with neither match kind, and one with both are all
    // refused.
    EXPECT_FALSE(call("db_member_where", {{"key", "rooms"}, {"field", "date"}, {"prefix", "2025"}}).ok) << "not a list";
    EXPECT_FALSE(call("db_member_where", {{"key", "gstInvoices"}, {"field", "date"}}).ok) << "neither prefix nor equals";
    EXPECT_FALSE(call("db_member_where", {{"key", "gstInvoices"}, {"field", "date"}, {"prefix", "2025"}, {"equals", "2025"}}).ok);

    // After a fold the host answers from the folded document (records logged meanwhile are the page's).
    const Reply begun = call("db_fold_begin", {{"through", 1}});
    // Here the fold takes every record, so the log is empty after the commit. The query must give
    // the same three numbers from the folded document.
    ASSERT_TRUE(begun.ok) << begun.error;
    waitFor(begun.value["job"]);
    ASSERT_TRUE(call("db_fold_commit", {{"job", begun.value["job"]}, {"upTo", 1}, {"backup", true}, {"requireBackup", true}, {"force", true}}).ok);
    EXPECT_EQ(numbers(where("gstInvoices", "prefix", "2025-10")), (std::vector<std::string>{"INV/2", "INV/20", "INV/3"}));
}

// Every third element carries a 400-character note and the rest a 10-character note. Each note
// holds escaped quotes, an escaped backslash, \n escapes, braces and commas, so a part boundary
// chosen naively could fall inside a string.
TEST_F(NativeStoreTest, HandsALongListOverInPartsThatTogetherHoldEveryElementOnce) {
    // Elements of very different lengths, and one inserted by a replayed record (written minified).
    std::string text = "{\n  \"dbVersion\": 1,\n  \"bookings\": [\n";
    for (int i = 0; i < 9; ++i) {
        if (i > 0) text += ",\n";
        text += "    {\n      \"id\": \"B" + std::to_string(i) + "\",\n      \"note\": \"" + std::string(i % 3 == 0 ? 400 : 10, 'x') +
                "  \\\"quoted\\\" \\\\ \\n {\\\" ,\\n    \",\n      \"rooms\": [\n        1,\n        2\n      ]\n    }";
    }
    text += "\n  ],\n  \"floors\": [],\n  \"rooms\": {\n    \"a\": 1\n  }\n}";
    const std::string base = writeDatabase(text);
    // Appends B9 at index 9, giving ten elements; B9 is the only one that comes from a minified
    // record.
    writeFile(appData() / "db.log", record(base, 1, R"([{"k":"bookings","edits":[[9,0,[{"id":"B9","note":"y"}]]]}])") + "\n");
    ASSERT_TRUE(call("db_open").ok);
    const J whole = J::parse(packOf(call("db_members", {{"keys", {"bookings"}}})))["bookings"];
    ASSERT_EQ(whole.size(), 10u);

    // 25 parts is more than the ten elements, so some parts must come back as [].
    for (const std::uint64_t parts : {1, 2, 3, 4, 25}) {
        J joined = J::array();
        for (std::uint64_t k = 0; k < parts; ++k) {
            const Reply r = call("db_member_part", {{"key", "bookings"}, {"part", k}, {"parts", parts}});
            ASSERT_TRUE(r.ok) << r.error;
            const std::string bytes = packOf(r);
            // The stored list's own shape, which the page reads a slice at a time.
            if (bytes != "[]") EXPECT_EQ(bytes.substr(0, 6), "[\n    ") << parts;
            if (bytes != "[]") EXPECT_EQ(bytes.substr(bytes.size() - 4), "\n  ]") << parts;
            // One element to a line: the page cuts a part into slices at its line breaks.
            if (bytes != "[]") EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), static_cast<long>(J::parse(bytes).size()) + 1) << parts;
            for (const auto& e : J::parse(bytes)) joined.push_back(e);
        }
        EXPECT_EQ(joined, whole) << parts << " parts";
    }
    // Shares of the bytes, not of the count: the long elements do not all fall into one part.
    const J first = J::parse(packOf(call("db_member_part", {{"key", "bookings"}, {"part", 0}, {"parts", 2}})));
    EXPECT_GT(first.size(), 1u);
    EXPECT_LT(first.size(), 9u);

    // An empty list and an absent member both give [] for any part.
    EXPECT_EQ(packOf(call("db_member_part", {{"key", "floors"}, {"part", 0}, {"parts", 2}})), "[]");
    EXPECT_EQ(packOf(call("db_member_part", {{"key", "auditLogs"}, {"part", 0}, {"parts", 2}})), "[]") << "a member the document lacks";
    EXPECT_FALSE(call("db_member_part", {{"key", "rooms"}, {"part", 0}, {"parts", 2}}).ok) << "not a list";
    // part must be below parts, and parts must be at least 1.
    EXPECT_FALSE(call("db_member_part", {{"key", "bookings"}, {"part", 2}, {"parts", 2}}).ok) << "no such part";
    EXPECT_FALSE(call("db_member_part", {{"key", "bookings"}, {"part", 0}, {"parts", 0}}).ok) << "no parts";
}

// Only the element's own fields count, so the nested seq of 99 in INV lines is ignored. An element
// without fy, one whose kind is a number and one whose seq is a string all drop out. Among the
// rest, 7 beats 6 for invoice 2025-26. The escaped kind decodes to credit, and 2.0 is reported as
// 2. Groups are listed with credit before invoice and 2024-25 before 2025-26.
TEST_F(NativeStoreTest, CountsSeriesAndFollowsTheEditsOfAListThePageHasNotRead) {
    const std::string text =
        "{\n  \"dbVersion\": 1,\n  \"gstInvoices\": [\n"
        "    {\"kind\": \"invoice\", \"fy\": \"2025-26\", \"seq\": 7},\n"
        "    {\"lines\": [{\"seq\": 99}], \"kind\": \"invoice\", \"fy\": \"2025-26\", \"seq\": 6},\n"
        "    {\"kind\": \"cre\\u0064it\", \"fy\": \"2025-26\", \"seq\": 2.0},\n"
        "    {\"kind\": \"invoice\", \"fy\": \"2024-25\", \"seq\": 40},\n"
        "    {\"kind\": \"invoice\", \"fy\": \"2024-25\", \"seq\": \"41\"},\n"
        "    {\"kind\": \"invoice\", \"seq\": 50},\n"
        "    {\"kind\": 1, \"fy\": \"2024-25\", \"seq\": 60}\n"
        "  ]\n}";
    const std::string base = writeDatabase(text);
    ASSERT_TRUE(call("db_open").ok);
    auto series = [&] {
        const Reply r = call("db_member_series", {{"key", "gstInvoices"}, {"group", {"kind", "fy"}}, {"field", "seq"}});
        EXPECT_TRUE(r.ok) << r.error;
        return r.ok ? J::parse(packOf(r)) : J();
    };
    // Only the element's own fields count, escapes decoded; other kinds of value are left out.
    EXPECT_EQ(series(), J::parse(R"([["credit","2025-26",2],["invoice","2024-25",40],["invoice","2025-26",7]])"));

    // A record the page logged against the unread list: the host's copy follows once it is in the log.
    const char* ops = R"([{"k":"gstInvoices","edits":[[0,0,[{"kind":"invoice","fy":"2025-26","seq":8}]]]}])";
    // unreadEdits carries the same ops as the sealed record, so the host's copy of a list the page
    // has not read follows the log.
    const Reply appended = call("log_append", {{"data", record(base, 1, ops)}, {"seq", 1}, {"unreadEdits", ops}});
    ASSERT_TRUE(appended.ok) << appended.error;
    // The new seq 8 replaces 7 as the highest for invoice 2025-26.
    EXPECT_EQ(series()[2], J::parse(R"(["invoice","2025-26",8])"));
    const J members = J::parse(packOf(call("db_members", {{"keys", {"gstInvoices"}}})));
    EXPECT_EQ(members["gstInvoices"][0]["seq"], 8);
    // Seven stored elements plus the one inserted at the front.
    EXPECT_EQ(members["gstInvoices"].size(), 8u);

    // unreadEdits that do not parse as JSON refuse the whole append.
    EXPECT_FALSE(call("log_append", {{"data", record(base, 2, ops)}, {"seq", 2}, {"unreadEdits", "[{"}}).ok) << "edits that are not JSON";
    // dbVersion is a number, not a list, so no series can be taken from it.
    EXPECT_FALSE(call("db_member_series", {{"key", "dbVersion"}, {"group", {"kind"}}, {"field", "seq"}}).ok) << "not a list";
}

}  // namespace
}  // namespace rv::test
