// The few operating-system calls the host needs, one implementation file per OS
// (platform_posix.cpp, platform_win.cpp). Everything else in src/lib is portable C++.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace rv::platform {

// An open file being written. Closes itself when dropped.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Creates the file, or truncates an existing one.
    std::error_code create(const std::filesystem::path& path);
    // Opens the file for appending at its end, creating it when missing.
    std::error_code openAppend(const std::filesystem::path& path);
    // Pushes the data (and the metadata needed to read it back) to the storage device.
    std::error_code syncData();
    // Writes every byte, repeating partial and interrupted writes; a write that accepts nothing is an error.
    std::error_code writeAll(std::string_view bytes);
    // Pushes data and metadata to the storage device.
    std::error_code syncToDevice();
    std::error_code close();

private:
    std::intptr_t m_handle = -1;
};

// Reads a whole file into `out` (replacing its content).
std::error_code readFile(const std::filesystem::path& path, std::string& out);

struct FileInfo {
    std::uint64_t size = 0;
    std::int64_t mtimeSeconds = 0;  // seconds since 1970-01-01 UTC, negative before it
};
// Metadata of a file or folder, following links.
std::error_code statFile(const std::filesystem::path& path, FileInfo& out);

// Renames `from` onto `to` in one step, replacing an existing `to`.
std::error_code replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Full path of the running program file.
std::error_code programPath(std::filesystem::path& out);

// An environment variable; nullopt when unset, an empty path when set to the empty text.
std::optional<std::filesystem::path> environmentVariable(const std::string& name);

// Paths cross the JSON boundary as UTF-8; what cannot be converted becomes U+FFFD.
std::string pathToUtf8(const std::filesystem::path& path);
std::filesystem::path pathFromUtf8(std::string_view text);

// Writes straight to standard error; safe to call from a fault handler.
void writeToStderr(std::string_view text);

// Calls `onFault` with a short description when the process meets a fatal fault (a bad memory access,
// an abort, an illegal instruction, an arithmetic fault), then lets the fault take its default course.
void installFaultHandlers(void (*onFault)(const char* description));

// Standard input and output carry bytes unchanged (no newline translation).
void useBinaryStdio();

// Reads what standard input has ready, up to `capacity` bytes, without waiting for more: the
// number of bytes read, 0 at end of input, or -1 on an error.
long long readStdin(char* into, std::size_t capacity);

// A hint that the memory in [begin, begin + length) will be filled at once: where the system has
// large pages, ask for them so that copying many megabytes does not stall on page faults.
void adviseLargeWrite(void* begin, std::size_t length);

}  // namespace rv::platform
