// Windows implementation of the host's operating-system calls (Win32).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform.h"

#include "fileio.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace rv::platform {
namespace {

std::error_code lastError() { return {static_cast<int>(::GetLastError()), std::system_category()}; }

HANDLE asHandle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

constexpr std::int64_t kUnixEpochIn100ns = 116444736000000000LL;  // 1601-01-01 to 1970-01-01

}  // namespace

OutputFile::~OutputFile() { close(); }

namespace {

// Opens a file for writing without following a reparse point (a symbolic link or junction planted
// where the host keeps its own files): the point itself is opened and then refused.
std::error_code openFile(const std::filesystem::path& path, DWORD access, DWORD disposition, std::intptr_t& handle) {
    if (const auto fault = fileio::planned(fileio::Op::Open, path)) return fault->error;
    HANDLE h = ::CreateFileW(path.c_str(), access | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, disposition,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return lastError();
    FILE_ATTRIBUTE_TAG_INFO tag {};
    if (::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
        (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        ::CloseHandle(h);
        return fileio::symlinkRefused();
    }
    handle = reinterpret_cast<std::intptr_t>(h);
    return {};
}

}  // namespace

void preferLargePages(void*, std::size_t) {}

std::error_code OutputFile::create(const std::filesystem::path& path) {
    close();
    // Open first and truncate after the check, so that a refused link's target is never emptied.
    if (const auto ec = openFile(path, GENERIC_WRITE, OPEN_ALWAYS, m_handle)) return ec;
    if (!::SetEndOfFile(asHandle(m_handle))) {
        const auto ec = lastError();
        close();
        return ec;
    }
    m_path = path;
    m_offset = 0;
    fileio::traceCreate(path);
    return {};
}

std::error_code OutputFile::openAppend(const std::filesystem::path& path) {
    close();
    if (const auto ec = openFile(path, GENERIC_WRITE, OPEN_ALWAYS, m_handle)) return ec;
    m_path = path;
    if (const auto ec = size(m_offset)) {
        close();
        return ec;
    }
    LARGE_INTEGER end {};
    end.QuadPart = static_cast<LONGLONG>(m_offset);
    if (!::SetFilePointerEx(asHandle(m_handle), end, nullptr, FILE_BEGIN)) {
        const auto ec = lastError();
        close();
        return ec;
    }
    return {};
}

std::error_code OutputFile::size(std::uint64_t& out) {
    LARGE_INTEGER size {};
    if (!::GetFileSizeEx(asHandle(m_handle), &size)) return lastError();
    out = static_cast<std::uint64_t>(size.QuadPart);
    return {};
}

std::error_code OutputFile::truncateTo(std::uint64_t length) {
    if (const auto fault = fileio::planned(fileio::Op::Truncate, m_path)) return fault->error;
    LARGE_INTEGER at {};
    at.QuadPart = static_cast<LONGLONG>(length);
    if (!::SetFilePointerEx(asHandle(m_handle), at, nullptr, FILE_BEGIN) || !::SetEndOfFile(asHandle(m_handle)))
        return lastError();
    fileio::traceTruncate(m_path, length);
    m_offset = length;
    return {};
}

std::error_code OutputFile::syncData() { return syncToDevice(); }

void OutputFile::startWriteback() {}

std::error_code OutputFile::writeAll(std::string_view bytes) {
    if (const auto fault = fileio::planned(fileio::Op::Write, m_path)) {
        if (fault->shortWrite && bytes.size() > 1) {
            DWORD written = 0;
            if (::WriteFile(asHandle(m_handle), bytes.data(), static_cast<DWORD>(bytes.size() / 2), &written, nullptr) &&
                written > 0) {
                fileio::traceWrite(m_path, m_offset, bytes.substr(0, written));
                m_offset += written;
            }
        }
        return fault->error;
    }
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const DWORD chunk = left < (1u << 30) ? static_cast<DWORD>(left) : (1u << 30);
        DWORD written = 0;
        if (!::WriteFile(asHandle(m_handle), p, chunk, &written, nullptr)) return lastError();
        if (written == 0) return std::make_error_code(std::errc::io_error);
        fileio::traceWrite(m_path, m_offset, std::string_view(p, written));
        m_offset += written;
        p += written;
        left -= written;
    }
    return {};
}

std::error_code OutputFile::syncToDevice() {
    if (const auto fault = fileio::planned(fileio::Op::Flush, m_path)) return fault->error;
    if (!::FlushFileBuffers(asHandle(m_handle))) return lastError();
    fileio::traceFlush(m_path);
    return {};
}

std::error_code OutputFile::close() {
    if (m_handle == -1) return {};
    const BOOL ok = ::CloseHandle(asHandle(m_handle));
    m_handle = -1;
    return ok ? std::error_code{} : lastError();
}

std::error_code readFileInSlices(const std::filesystem::path& path, std::size_t slice, std::uint64_t& size,
                                 const std::function<void(std::string_view)>& sink) {
    size = 0;
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return lastError();
    LARGE_INTEGER length {};
    if (::GetFileSizeEx(h, &length) && length.QuadPart > 0) size = static_cast<std::uint64_t>(length.QuadPart);
    std::error_code ec;
    std::string buffer(slice, '\0');
    std::size_t filled = 0;
    for (;;) {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(slice - filled, 1u << 30));
        if (!::ReadFile(h, buffer.data() + filled, want, &got, nullptr)) {
            ec = lastError();
            break;
        }
        filled += got;
        if (filled == slice || (got == 0 && filled > 0)) {
            sink(std::string_view(buffer.data(), filled));
            filled = 0;
        }
        if (got == 0) break;
    }
    ::CloseHandle(h);
    return ec;
}

std::error_code statFile(const std::filesystem::path& path, FileInfo& out) {
    WIN32_FILE_ATTRIBUTE_DATA data {};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return lastError();
    out.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    const std::int64_t ticks =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                  data.ftLastWriteTime.dwLowDateTime);
    const std::int64_t since = ticks - kUnixEpochIn100ns;
    out.mtimeSeconds = since >= 0 ? since / 10000000 : -((-since + 9999999) / 10000000);
    return {};
}

std::error_code replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (const auto fault = fileio::planned(fileio::Op::Rename, to)) return fault->error;
    // MOVEFILE_WRITE_THROUGH returns once the move is on the disk: the folder entry needs no flush of its own.
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return lastError();
    fileio::traceRename(from, to);
    fileio::traceDirSync(to.parent_path());
    return {};
}

std::error_code removeFile(const std::filesystem::path& path) {
    if (const auto fault = fileio::planned(fileio::Op::Remove, path)) return fault->error;
    if (!::DeleteFileW(path.c_str())) {
        const DWORD e = ::GetLastError();
        if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) return {};
        return {static_cast<int>(e), std::system_category()};
    }
    fileio::traceRemove(path);
    return {};
}

std::error_code linkFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (const auto fault = fileio::planned(fileio::Op::Link, to)) return fault->error;
    if (!::CreateHardLinkW(to.c_str(), from.c_str(), nullptr)) return lastError();
    fileio::traceLink(from, to);
    return {};
}

std::error_code makeDirectories(const std::filesystem::path& dir) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return {};
    if (const auto fault = fileio::planned(fileio::Op::MakeDir, dir)) return fault->error;
    std::filesystem::create_directories(dir, ec);
    if (!ec) fileio::traceMakeDir(dir);
    return ec;
}

std::error_code syncFolder(const std::filesystem::path& dir) {
    // NTFS journals its folder entries itself; Windows offers no flush of a folder to a program.
    if (const auto fault = fileio::planned(fileio::Op::DirSync, dir)) return fault->error;
    fileio::traceDirSync(dir);
    return {};
}

bool isLink(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

void appendTrace(const std::filesystem::path& file, std::string_view line) {
    HANDLE h = ::CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    ::WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    ::CloseHandle(h);
}

std::error_code programPath(std::filesystem::path& out) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return lastError();
        if (n < buffer.size()) {
            buffer.resize(n);
            out = std::filesystem::path(buffer);
            return {};
        }
        if (buffer.size() >= 32768) return {ERROR_INSUFFICIENT_BUFFER, std::system_category()};
        buffer.resize(buffer.size() * 2);
    }
}

std::optional<std::filesystem::path> environmentVariable(const std::string& name) {
    const std::wstring wname(name.begin(), name.end());  // variable names are ASCII
    ::SetLastError(ERROR_SUCCESS);
    const DWORD needed = ::GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
    if (needed == 0) {
        if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::filesystem::path();
    }
    std::wstring value(needed, L'\0');
    const DWORD n = ::GetEnvironmentVariableW(wname.c_str(), value.data(), needed);
    value.resize(n < needed ? n : 0);
    return std::filesystem::path(value);
}

std::string pathToUtf8(const std::filesystem::path& path) {
    // Windows names are UTF-16 that may hold unpaired surrogates; those become U+FFFD.
    const std::wstring& w = path.native();
    std::string out;
    out.reserve(w.size());
    auto put = [&out](char32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    for (std::size_t i = 0; i < w.size(); ++i) {
        const char32_t u = w[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) {
            put(0x10000 + ((u - 0xD800) << 10) + (w[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            put(0xFFFD);
        } else {
            put(u);
        }
    }
    return out;
}

std::filesystem::path pathFromUtf8(std::string_view text) {
    if (text.empty()) return {};
    // Without MB_ERR_INVALID_CHARS invalid sequences turn into U+FFFD instead of failing.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return std::filesystem::path(wide);
}

void writeToStderr(std::string_view text) {
    HANDLE h = ::GetStdHandle(STD_ERROR_HANDLE);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return;  // a GUI program usually has no console
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        DWORD written = 0;
        if (!::WriteFile(h, p, static_cast<DWORD>(left), &written, nullptr) || written == 0) return;
        p += written;
        left -= written;
    }
}

namespace {

void (*g_onFault)(const char*) = nullptr;

const char* describe(DWORD code) {
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION: return "fatal exception 0xC0000005: invalid memory access";
        case EXCEPTION_STACK_OVERFLOW: return "fatal exception 0xC00000FD: stack overflow";
        case EXCEPTION_ILLEGAL_INSTRUCTION: return "fatal exception 0xC000001D: illegal instruction";
        case EXCEPTION_INT_DIVIDE_BY_ZERO: return "fatal exception 0xC0000094: integer division by zero";
        case EXCEPTION_IN_PAGE_ERROR: return "fatal exception 0xC0000006: in-page error";
        case EXCEPTION_DATATYPE_MISALIGNMENT: return "fatal exception 0x80000002: misaligned data access";
        default: return "fatal exception";
    }
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* info) {
    if (g_onFault) g_onFault(describe(info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionCode : 0));
    return EXCEPTION_CONTINUE_SEARCH;  // the system then ends the process as it would have
}

void onAbort(int) {
    if (g_onFault) g_onFault("fatal signal SIGABRT: the process was aborted");
    std::signal(SIGABRT, SIG_DFL);
    std::raise(SIGABRT);
}

}  // namespace

void installFaultHandlers(void (*onFault)(const char* description)) {
    g_onFault = onFault;
    ULONG guarantee = 64 * 1024;  // lets the filter run after a stack overflow
    ::SetThreadStackGuarantee(&guarantee);
    ::SetUnhandledExceptionFilter(onUnhandledException);
    std::signal(SIGABRT, onAbort);
}

void useBinaryStdio() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

long long readStdin(char* into, std::size_t capacity) {
    const unsigned chunk = capacity > 0x40000000u ? 0x40000000u : static_cast<unsigned>(capacity);
    return ::_read(0, into, chunk);
}

void adviseLargeWrite(void*, std::size_t) {}

}  // namespace rv::platform
