#include "exports.h"

#include "base64.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace rv::test {
namespace {

using ExportTest = HostTest;

TEST_F(ExportTest, TextIsWrittenExactlyAndTheFolderChainCreated) {
    const fs::path file = root() / "exports" / "2025" / "june" / "guests.csv";
    const std::string csv = "\xEF\xBB\xBFName,Amount\r\nRen\xC3\xA9" "e,\xE2\x82\xB9" "1,200\r\n";
    ASSERT_TRUE(write_text_file(file.string(), csv).ok());
    EXPECT_EQ(readFile(file), csv);

    ASSERT_TRUE(write_text_file(file.string(), "short").ok());
    EXPECT_EQ(readFile(file), "short") << "an existing file is replaced, not appended to";
}

TEST_F(ExportTest, BinaryIsDecodedBeforeWriting) {
    std::string pdf = "%PDF-1.7\n";
    for (int i = 0; i < 256; ++i) pdf += static_cast<char>(i);
    const fs::path file = root() / "out" / "report.pdf";
    ASSERT_TRUE(write_binary_file(file.string(), encodeBase64(pdf)).ok());
    EXPECT_EQ(readFile(file), pdf);

    ASSERT_TRUE(write_binary_file((root() / "empty.bin").string(), "").ok());
    EXPECT_TRUE(fs::exists(root() / "empty.bin"));
    EXPECT_EQ(fs::file_size(root() / "empty.bin"), 0u);
}

TEST_F(ExportTest, MalformedBase64WritesNothingAndCreatesNoFolder) {
    const fs::path file = root() / "new-folder" / "report.pdf";
    const auto r = write_binary_file(file.string(), "JVBERi0xLjc");  // padding left off
    EXPECT_EQ(r.error(), "Invalid base64 payload: invalid length 11: not a multiple of 4 (missing padding?)");
    EXPECT_FALSE(fs::exists(root() / "new-folder"));
}

TEST_F(ExportTest, NulInThePathIsRefusedBeforeAnythingElse) {
    const std::string path = (root() / "a").string() + std::string("\0/b.csv", 7);
    EXPECT_EQ(write_text_file(path, "x").error(), "Path contains null byte");
    EXPECT_EQ(write_binary_file(path, "not base64!").error(), "Path contains null byte");
    EXPECT_FALSE(fs::exists(root() / "a"));
}

TEST_F(ExportTest, FolderAndFileFailuresNameTheirPaths) {
    blockFolder(root() / "file");
    const fs::path under = root() / "file" / "sub" / "x.csv";
    auto r = write_text_file(under.string(), "x");
    EXPECT_EQ(r.error().rfind("Cannot create directory " + (root() / "file" / "sub").string() + ": ", 0), 0u)
        << r.error();
    r = write_binary_file(under.string(), "eA==");
    EXPECT_EQ(r.error().rfind("Cannot create directory " + (root() / "file" / "sub").string() + ": ", 0), 0u)
        << r.error();

    fs::create_directories(root() / "taken.csv");
    r = write_text_file((root() / "taken.csv").string(), "x");
    EXPECT_EQ(r.error().rfind("Failed to write " + (root() / "taken.csv").string() + ": ", 0), 0u) << r.error();
}

TEST_F(ExportTest, BarePathIsRelativeToTheWorkingFolder) {
    const fs::path before = fs::current_path();
    fs::current_path(root());
    const auto r = write_text_file("bare.csv", "a,b\r\n");
    fs::current_path(before);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(readFile(root() / "bare.csv"), "a,b\r\n");
}

}  // namespace
}  // namespace rv::test
