// The few operating-system calls the host needs, one implementation file per OS
// (platform_posix.cpp, platform_win.cpp). Everything else in src/lib is portable C++.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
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

    // Creates the file, or truncates an existing one. A symbolic link at `path` is refused, never
    // followed: the host's own files must not reach a file planted elsewhere.
    std::error_code create(const std::filesystem::path& path);
    // Opens the file for appending at its end, creating it when missing; a link is refused as above.
    std::error_code openAppend(const std::filesystem::path& path);
    // The file's length now.
    std::error_code size(std::uint64_t& out);
    // Cuts the file back to `length` bytes (what an append that failed had added).
    std::error_code truncateTo(std::uint64_t length);
    // Pushes the data (and the metadata needed to read it back) to the storage device.
    std::error_code syncData();
    // Writes every byte, repeating partial and interrupted writes; a write that accepts nothing is an error.
    std::error_code writeAll(std::string_view bytes);
    // Pushes data and metadata to the storage device.
    std::error_code syncToDevice();
    // Asks the system to start writing what was written so far to the device, without waiting:
    // a long write then overlaps its own flush, and the final sync finds little left to do. Only a
    // hint; it changes nothing about durability.
    void startWriteback();
    std::error_code close();

private:
    std::intptr_t m_handle = -1;
    std::filesystem::path m_path;
    std::uint64_t m_offset = 0;  // where the next write lands, for the trace
};

// Asks the system to back [data, data + size) with large pages where it offers them. Filling a
// fresh buffer of hundreds of megabytes otherwise takes a page fault per 4 KB, and on a virtual
// machine the faults cost more than the work written into the buffer. Only a hint.
void preferLargePages(void* data, std::size_t size);

// Makes `s` `size` bytes long (new bytes zero), its storage on large pages where the system offers
// them. For the buffers that hold a whole document.
inline void resizeLarge(std::string& s, std::size_t size) {
    if (size > s.capacity()) {
        std::string grown;
        grown.reserve(size);
        preferLargePages(grown.data(), grown.capacity());
        grown.append(s);
        s.swap(grown);
    }
    s.resize(size);
}

// Reads a file a slice of at most `slice` bytes at a time, each handed to `sink` while it is still
// in the processor's cache; `size` is the file's length when it opened (0 if unknown).
std::error_code readFileInSlices(const std::filesystem::path& path, std::size_t slice, std::uint64_t& size,
                                 const std::function<void(std::string_view)>& sink);
// Reads a whole file into `out` (replacing its content).
inline std::error_code readFile(const std::filesystem::path& path, std::string& out) {
    out.clear();
    std::uint64_t size = 0;
    return readFileInSlices(path, std::size_t{1} << 16, size, [&](std::string_view slice) {
        if (out.empty()) out.reserve(static_cast<std::size_t>(size));
        out.append(slice);
    });
}

struct FileInfo {
    std::uint64_t size = 0;
    std::int64_t mtimeSeconds = 0;  // seconds since 1970-01-01 UTC, negative before it
};
// Metadata of a file or folder, following links.
std::error_code statFile(const std::filesystem::path& path, FileInfo& out);

// Renames `from` onto `to` in one step, replacing an existing `to`, then makes the folder's entry
// durable. A failure of that last flush leaves the rename done; it is written to standard error only.
std::error_code replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Deletes a file (a link itself, never its target). A file that is not there is not an error.
std::error_code removeFile(const std::filesystem::path& path);

// A second name for an existing file (a hard link). Links are not followed.
std::error_code linkFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Creates a folder with any missing parents; each new folder's entry is flushed in its parent.
std::error_code makeDirectories(const std::filesystem::path& dir);

// Flushes a folder's entries (a file created, linked or renamed in it) to the storage device.
std::error_code syncFolder(const std::filesystem::path& dir);

// True when `path` itself is a symbolic link (or, on Windows, any reparse point).
bool isLink(const std::filesystem::path& path);

// Appends a line to the test trace file (see fileio.h); never traced or faulted itself.
void appendTrace(const std::filesystem::path& file, std::string_view line);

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
