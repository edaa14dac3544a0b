// The real roomvale-cmd program, run as a child process over its line protocol.
#include "test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <sys/wait.h>

namespace rv::test {
namespace {

struct RunOutput {
    std::vector<std::string> lines;
    int exitCode = -1;
    std::string stderrText;
};

class CmdTest : public ::testing::Test {
protected:
    CmdTest() {
        fs::create_directories(app());
        fs::copy_file(ROOMVALE_CMD_PATH, exe());
        fs::permissions(exe(), fs::perms::owner_all, fs::perm_options::add);
    }
    fs::path app() const { return m_temp.path() / "app"; }
    fs::path exe() const { return app() / "roomvale-cmd"; }

    // Runs the program with a clean environment holding only HOME, from an unrelated working folder.
    RunOutput run(const std::string& input) {
        const fs::path in = m_temp.path() / "in.txt", out = m_temp.path() / "out.txt", err = m_temp.path() / "err.txt";
        writeFile(in, input);
        const std::string command = "cd '" + m_temp.path().string() + "' && env -i HOME='" +
                                    (m_temp.path() / "home").string() + "' '" + exe().string() + "' < '" +
                                    in.string() + "' > '" + out.string() + "' 2> '" + err.string() + "'";
        const int status = std::system(command.c_str());
        RunOutput r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.stderrText = readFile(err);
        const std::string text = readFile(out);
        std::size_t start = 0;
        for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
            r.lines.push_back(text.substr(start, nl - start));
        EXPECT_EQ(start, text.size()) << "every reply ends with a line break";
        return r;
    }

    TempDir m_temp;
};

TEST_F(CmdTest, AnswersEachLineInOrderUsingTheFolderBesideTheProgram) {
    const std::string data = (app() / "data").string();
    const RunOutput r = run(
        "{\"cmd\":\"get_config\",\"args\":{}}\n"
        "{\"cmd\":\"write_db_file\",\"args\":{\"data\":\"ENC:abc\"}}\n"
        "{\"cmd\":\"read_db_file\"}\n"
        "{\"cmd\":\"plugin:dialog|open\",\"args\":{\"options\":{\"directory\":true}}}\n"
        "not json\n"
        "{\"cmd\":\"restore_backup\",\"args\":{}}\r\n"
        "{\"cmd\":\"create_backup\",\"args\":{\"data\":\"ENC:abc\",\"force\":true}}\n"
        "{\"cmd\":\"list_backups\",\"args\":null}");  // the last line may lack its line break
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_EQ(r.lines.size(), 8u);
    EXPECT_EQ(r.lines[0], "{\"ok\":{\"data_path\":\"\",\"backup_path\":\"\",\"effective_data_path\":\"" + data +
                              "\",\"effective_backup_path\":\"" + data + "/backups\",\"is_configured\":false}}");
    EXPECT_EQ(r.lines[1], "{\"ok\":null}");
    EXPECT_EQ(r.lines[2], "{\"ok\":\"ENC:abc\"}");
    EXPECT_EQ(r.lines[3], "{\"error\":\"Command plugin:dialog|open not found\"}");
    EXPECT_EQ(r.lines[4].rfind("{\"error\":\"invalid request", 0), 0u) << r.lines[4];
    EXPECT_EQ(r.lines[5], "{\"error\":\"invalid args `filename` for command `restore_backup`: command restore_backup "
                          "missing required key filename\"}");
    const auto backup = nlohmann::json::parse(r.lines[6]).at("ok").get<std::string>();
    EXPECT_EQ(r.lines[7], "{\"ok\":[\"" + backup + "\"]}");
    EXPECT_EQ(readFile(app() / "data" / "db.json"), "ENC:abc");
    EXPECT_EQ(readFile(app() / "data" / "backups" / backup), "ENC:abc");
}

TEST_F(CmdTest, InstalledWhereItsFolderCannotHoldDataItKeepsTheDataUnderHome) {
    writeFile(app() / "data", "not a folder");  // stands in for a read-only program folder, even for root
    const fs::path perUser = m_temp.path() / "home" / "Roomvale" / "data";
    const RunOutput r = run(
        "{\"cmd\":\"get_config\"}\n"
        "{\"cmd\":\"write_db_file\",\"args\":{\"data\":\"ENC:abc\"}}\n"
        "{\"cmd\":\"create_backup\",\"args\":{\"data\":\"ENC:abc\",\"force\":true}}\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_EQ(r.lines.size(), 3u);
    const auto report = nlohmann::json::parse(r.lines[0]).at("ok");
    EXPECT_EQ(report.at("effective_data_path"), perUser.string());
    EXPECT_EQ(report.at("effective_backup_path"), (perUser / "backups").string());
    EXPECT_EQ(r.lines[1], "{\"ok\":null}");
    const auto backup = nlohmann::json::parse(r.lines[2]).at("ok").get<std::string>();
    EXPECT_EQ(readFile(perUser / "db.json"), "ENC:abc");
    EXPECT_EQ(readFile(perUser / "backups" / backup), "ENC:abc");
    EXPECT_EQ(readFile(app() / "data"), "not a folder");
}

TEST_F(CmdTest, HostileInputGetsErrorRepliesAndNeverEndsTheProgram) {
    const std::string deepOpen(200000, '[');
    const std::string deepClosed = deepOpen + std::string(200000, ']');
    std::string big(20u * 1024 * 1024, 'x');
    const std::vector<std::string> requests = {
        "",
        "{",
        "null",
        "[\"get_config\"]",
        "{\"cmd\":5}",
        "{\"args\":{}}",
        deepOpen,
        "{\"cmd\":\"get_config\",\"args\":" + deepClosed + "}",
        "{\"cmd\":\"write_db_file\",\"args\":{\"data\":" + deepClosed + "}}",
        "{\"cmd\":\"write_db_file\",\"args\":{\"data\":\"" + big + "\"}}",
        "{\"cmd\":\"write_db_file\",\"args\":{\"data\":\"" + deepOpen + "\"}}",
        "{\"cmd\":\"get_config\",\"args\":{\"x\":\"\xC0\xAF\"}}",
        "{\"cmd\":\"write_text_file\",\"args\":{\"path\":\"a\\u0000b\",\"content\":\"x\"}}",
        "{\"cmd\":\"write_binary_file\",\"args\":{\"path\":\"" + (m_temp.path() / "x.bin").string() +
            "\",\"base64Content\":\"%%%%\"}}",
        "{\"cmd\":\"restore_backup\",\"args\":{\"filename\":\"../../../../etc/passwd\"}}",
        "{\"cmd\":\"restore_backup\",\"args\":{\"filename\":\"../db.json\"}}",
        "{\"cmd\":\"set_config\",\"args\":{\"dataPath\":\"\\u3000\",\"backupPath\":\"/tmp\"}}",
        "{\"cmd\":\"create_backup\",\"args\":{\"data\":\"x\",\"throttleSeconds\":1e400}}",
        "{\"cmd\":\"create_backup\",\"args\":{\"data\":\"x\",\"throttleSeconds\":18446744073709551616}}",
        "{\"cmd\":\"stat_db_file\"}",
    };
    std::string input;
    for (const auto& line : requests) input += line + "\n";
    const RunOutput r = run(input);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_EQ(r.lines.size(), requests.size());
    for (std::size_t i = 0; i + 1 < r.lines.size(); ++i) {
        const auto reply = nlohmann::json::parse(r.lines[i], nullptr, false);
        ASSERT_TRUE(reply.is_object()) << i;
        EXPECT_TRUE(reply.contains("error")) << i << ": " << r.lines[i].substr(0, 200);
    }
    EXPECT_EQ(r.lines.back(), "{\"ok\":{\"exists\":false}}") << "nothing reached db.json";
    EXPECT_EQ(r.lines[9], "{\"error\":\"write_db_file: payload must start with 'ENC:' or be valid JSON\"}");
    EXPECT_EQ(r.lines[12], "{\"error\":\"Path contains null byte\"}");
    EXPECT_EQ(r.lines[14], "{\"error\":\"Unexpected backup filename\"}");
    EXPECT_FALSE(fs::exists(m_temp.path() / "x.bin"));
    EXPECT_FALSE(fs::exists(m_temp.path() / "a"));
}

TEST_F(CmdTest, CarriesATwentyMegabyteDocumentBothWays) {
    std::string doc = "{\"bookings\":[";
    while (doc.size() < 20u * 1024 * 1024) doc += "{\"id\":\"b_1700000000000\",\"guest\":\"Ren\xC3\xA9" "e\",\"total\":4500},";
    doc.back() = ']';
    doc += '}';
    const std::string quoted = nlohmann::json(doc).dump();
    const RunOutput r = run("{\"cmd\":\"write_db_file\",\"args\":{\"data\":" + quoted + "}}\n{\"cmd\":\"read_db_file\"}\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0], "{\"ok\":null}");
    EXPECT_TRUE(r.lines[1] == "{\"ok\":" + quoted + "}");
}

}  // namespace
}  // namespace rv::test
