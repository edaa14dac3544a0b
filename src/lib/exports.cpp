#include "exports.h"

#include "base64.h"
#include "platform.h"
#include "text.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace rv {
namespace fs = std::filesystem;

namespace {

// Creates the parent folder chain, then writes the bytes as they are, replacing an existing file.
Status writeAt(const std::string& pathText, std::string_view bytes) {
    const fs::path path = platform::pathFromUtf8(pathText);
    const fs::path parent = path.parent_path();
    std::error_code ec;
    if (!parent.empty()) {
        fs::create_directories(parent, ec);
        if (ec)
            return Status::failure("Cannot create directory " + platform::pathToUtf8(parent) + ": " + ec.message());
    }
    platform::OutputFile out;
    if (!(ec = out.create(path)) && !(ec = out.writeAll(bytes))) ec = out.close();
    if (ec) return Status::failure("Failed to write " + pathText + ": " + ec.message());
    return okStatus();
}

}  // namespace

Status write_text_file(const std::string& path, const std::string& content) {
    if (containsNul(path)) return Status::failure("Path contains null byte");
    return writeAt(path, content);
}

Status write_binary_file(const std::string& path, const std::string& base64Content) {
    if (containsNul(path)) return Status::failure("Path contains null byte");
    const auto bytes = decodeBase64(base64Content);
    if (!bytes) return Status::failure("Invalid base64 payload: " + bytes.error());
    return writeAt(path, *bytes);
}

}  // namespace rv
