// POSIX implementation of the host's operating-system calls.
#include "platform.h"

#include "fileio.h"
#include "text.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdint>
#ifdef __linux__
#include <sys/mman.h>
#endif
#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

namespace rv::platform {
namespace {

// Reads errno into an error code in the generic category, so it must run right after the failing
// call, before anything else can change errno.
std::error_code lastError() { return {errno, std::generic_category()}; }

}  // namespace

OutputFile::~OutputFile() { close(); }

namespace {

// Checks the test fault plan before touching the disk. The caller's flags are joined with
// write-only, create and close-on-exec. O_NOFOLLOW makes a link at `path` fail with ELOOP, which
// is reported as a refused link rather than a plain error. EINTR is retried.
std::error_code openFile(const std::filesystem::path& path, int flags, std::intptr_t& handle) {
    if (const auto fault = fileio::planned(fileio::Op::Open, path)) return fault->error;
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno == ELOOP ? fileio::symlinkRefused() : lastError();
    handle = fd;
    return {};
}

}  // namespace

// Closes any file already held, so reusing the object does not leak a descriptor. The offset
// starts at 0 because O_TRUNC empties the file.
std::error_code OutputFile::create(const std::filesystem::path& path) {
    close();
    if (const auto ec = openFile(path, O_TRUNC, m_handle)) return ec;
    m_path = path;
    m_offset = 0;
    fileio::traceCreate(path);
    return {};
}

std::error_code OutputFile::openAppend(const std::filesystem::path& path) {
    close();
    // Checked before the open, because O_CREAT makes the file exist afterwards; this is used only
    // to trace a creation.
    const bool existed = ::access(path.c_str(), F_OK) == 0;
    if (const auto ec = openFile(path, O_APPEND, m_handle)) return ec;
    m_path = path;
    // Starts the traced offset at the current length, where the first append lands. If that fails,
    // the file is closed so the object is not left half open.
    if (const auto ec = size(m_offset)) {
        close();
        return ec;
    }
    if (!existed) fileio::traceCreate(path);
    return {};
}

std::error_code OutputFile::size(std::uint64_t& out) {
    struct stat st {};
    if (::fstat(static_cast<int>(m_handle), &st) != 0) return lastError();
    out = static_cast<std::uint64_t>(st.st_size);
    return {};
}

// With O_APPEND the next write lands at the new end, so the traced offset moves to `length`.
std::error_code OutputFile::truncateTo(std::uint64_t length) {
    if (const auto fault = fileio::planned(fileio::Op::Truncate, m_path)) return fault->error;
    int rc;
    do {
        rc = ::ftruncate(static_cast<int>(m_handle), static_cast<off_t>(length));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) return lastError();
    fileio::traceTruncate(m_path, length);
    m_offset = length;
    return {};
}

// Apple builds call fsync, other systems fdatasync; both are retried on EINTR.
std::error_code OutputFile::syncData() {
    if (const auto fault = fileio::planned(fileio::Op::Flush, m_path)) return fault->error;
    int rc;
    do {
#if defined(__APPLE__)
        rc = ::fsync(static_cast<int>(m_handle));
#else
        rc = ::fdatasync(static_cast<int>(m_handle));
#endif
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) return lastError();
    fileio::traceFlush(m_path);
    return {};
}

// A range of 0 and 0 covers the whole file, and the WRITE flag starts writeback without waiting
// for it. The result is ignored because this is only a hint; other systems do nothing.
void OutputFile::startWriteback() {
#if defined(__linux__)
    if (m_handle >= 0) ::sync_file_range(static_cast<int>(m_handle), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

std::error_code OutputFile::writeAll(std::string_view bytes) {
    // A planned short write puts down the first half: 10 bytes writes 5, traces what was accepted,
    // then returns the planned error. A write of 1 byte writes nothing.
    if (const auto fault = fileio::planned(fileio::Op::Write, m_path)) {
        // A short write puts part of the bytes down, as a disk that fills up mid-write does.
        if (fault->shortWrite && bytes.size() > 1) {
            const auto half = bytes.substr(0, bytes.size() / 2);
            const ssize_t n = ::write(static_cast<int>(m_handle), half.data(), half.size());
            if (n > 0) {
                fileio::traceWrite(m_path, m_offset, half.substr(0, static_cast<std::size_t>(n)));
                m_offset += static_cast<std::uint64_t>(n);
            }
        }
        return fault->error;
    }
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // Some systems refuse single writes above 2 GB; chunk to stay portable.
        const std::size_t chunk = left < (std::size_t{1} << 30) ? left : (std::size_t{1} << 30);
        const ssize_t n = ::write(static_cast<int>(m_handle), p, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        // A write that accepts nothing would loop forever, so it becomes an I/O error.
        if (n == 0) return std::make_error_code(std::errc::io_error);
        fileio::traceWrite(m_path, m_offset, std::string_view(p, static_cast<std::size_t>(n)));
        m_offset += static_cast<std::uint64_t>(n);
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return {};
}

// Unlike syncData, this flushes all of the file's metadata as well.
std::error_code OutputFile::syncToDevice() {
    if (const auto fault = fileio::planned(fileio::Op::Flush, m_path)) return fault->error;
    int rc;
    do {
        rc = ::fsync(static_cast<int>(m_handle));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) return lastError();
    fileio::traceFlush(m_path);
    return {};
}

// The handle is cleared before rc is checked, so a second close, such as the destructor's after an
// explicit close, does nothing. EINTR counts as success: the descriptor is not closed again.
std::error_code OutputFile::close() {
    if (m_handle < 0) return {};
    const int rc = ::close(static_cast<int>(m_handle));
    m_handle = -1;
    return rc == 0 || errno == EINTR ? std::error_code{} : lastError();
}

// madvise needs page-aligned bounds, so the start rounds up and the end rounds down. With
// 4096-byte pages, data 0x1010 and size 0x3000 give 0x2000 to 0x4000. A range shorter than a whole
// page is not advised.
void preferLargePages(void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto from = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const auto to = (reinterpret_cast<std::uintptr_t>(data) + size) / page * page;
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

// One buffer is reused, so the view handed to `sink` is valid only during that call. `size` is set
// only for a regular file of positive length and stays 0 otherwise.
std::error_code readFileInSlices(const std::filesystem::path& path, std::size_t slice, std::uint64_t& size,
                                 const std::function<void(std::string_view)>& sink) {
    size = 0;
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return lastError();
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) size = static_cast<std::uint64_t>(st.st_size);
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    std::error_code ec;
    std::string buffer(slice, '\0');
    std::size_t filled = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data() + filled, slice - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            ec = lastError();
            break;
        }
        filled += static_cast<std::size_t>(n);
        // Short reads collect until the buffer is full; the rest goes out at end of file. A slice
        // of 65536 on a 100000-byte file gives 65536, then 34464. An empty file never calls
        // `sink`. On a read error the partly filled slice is dropped.
        if (filled == slice || (n == 0 && filled > 0)) {
            sink(std::string_view(buffer.data(), filled));
            filled = 0;
        }
        if (n == 0) break;
    }
    ::close(fd);
    return ec;
}

std::error_code statFile(const std::filesystem::path& path, FileInfo& out) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return lastError();
    out.size = static_cast<std::uint64_t>(st.st_size);
    out.mtimeSeconds = static_cast<std::int64_t>(st.st_mtime);
    return {};
}

// rename replaces `to` in one step within one filesystem; the fault plan is checked first.
std::error_code replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (const auto fault = fileio::planned(fileio::Op::Rename, to)) return fault->error;
    if (::rename(from.c_str(), to.c_str()) != 0) return lastError();
    fileio::traceRename(from, to);
    // Make the new directory entry itself durable. A failure here leaves the rename done: reporting it
    // as a failed write would make the caller believe the old file is still in place.
    const auto folder = to.has_parent_path() ? to.parent_path() : std::filesystem::path(".");
    if (const auto synced = syncFolder(folder))
        writeToStderr("[Roomvale] Could not flush the folder entry of " + pathToUtf8(to) + ": " + synced.message() + "\n");
    return {};
}

// O_DIRECTORY makes a path that is not a folder fail. The trace is written only when fsync
// succeeds, and the folder is closed either way.
std::error_code syncFolder(const std::filesystem::path& folder) {
    if (const auto fault = fileio::planned(fileio::Op::DirSync, folder)) return fault->error;
    const int dir = ::open(folder.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    if (dir < 0) return lastError();
    int rc;
    do {
        rc = ::fsync(dir);
    } while (rc != 0 && errno == EINTR);
    const std::error_code ec = rc == 0 ? std::error_code{} : lastError();
    ::close(dir);
    if (!ec) fileio::traceDirSync(folder);
    return ec;
}

// unlink removes a link itself. A missing file returns success and is not traced.
std::error_code removeFile(const std::filesystem::path& path) {
    if (const auto fault = fileio::planned(fileio::Op::Remove, path)) return fault->error;
    if (::unlink(path.c_str()) != 0) {
        if (errno == ENOENT) return {};
        return lastError();
    }
    fileio::traceRemove(path);
    return {};
}

std::error_code linkFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (const auto fault = fileio::planned(fileio::Op::Link, to)) return fault->error;
    if (::link(from.c_str(), to.c_str()) != 0) return lastError();
    fileio::traceLink(from, to);
    return {};
}

// A folder that already exists returns before the fault plan, so a planned fault hits only a real
// creation. The recursion stops at the root, whose parent is itself.
std::error_code makeDirectories(const std::filesystem::path& dir) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return {};
    if (const auto fault = fileio::planned(fileio::Op::MakeDir, dir)) return fault->error;
    // The parents first, so that each created folder is traced in order.
    if (dir.has_parent_path() && dir.parent_path() != dir) {
        if (const auto parent = makeDirectories(dir.parent_path())) return parent;
    }
    if (::mkdir(dir.c_str(), 0777) != 0) {
        // Another process may have made the folder between the check and mkdir; that still counts
        // as success.
        if (errno == EEXIST && std::filesystem::is_directory(dir, ec)) return {};
        return lastError();
    }
    fileio::traceMakeDir(dir);
    // A folder that a power cut could take back would take every file in it along.
    syncFolder(dir.has_parent_path() ? dir.parent_path() : std::filesystem::path("."));
    return {};
}

// lstat does not follow the link, so this sees the link itself.
bool isLink(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Opened and closed for each line, with no fault or trace hooks. Failures end the write silently.
void appendTrace(const std::filesystem::path& file, std::string_view line) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return;
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ::close(fd);
}

// On Apple, the first call with no buffer reports the needed size, and the buffer is then trimmed
// at its terminating NUL. Canonicalising resolves links and "..", falling back to the raw path, so
// this branch never fails after the lookup. Elsewhere /proc/self/exe is read, and its error is
// returned where there is no /proc.
std::error_code programPath(std::filesystem::path& out) {
#if defined(__APPLE__)
    uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::string buffer(size, '\0');
    if (_NSGetExecutablePath(buffer.data(), &size) != 0) return std::make_error_code(std::errc::no_such_file_or_directory);
    buffer.resize(std::strlen(buffer.c_str()));
    std::error_code ec;
    out = std::filesystem::weakly_canonical(buffer, ec);
    if (ec) out = buffer;
    return {};
#else
    std::error_code ec;
    out = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec;
#endif
}

// getenv gives null when unset; an empty value becomes an empty path.
std::optional<std::filesystem::path> environmentVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::filesystem::path(value);
}

// POSIX paths are native bytes, converted with invalid sequences replaced.
std::string pathToUtf8(const std::filesystem::path& path) { return utf8Lossy(path.native()); }

std::filesystem::path pathFromUtf8(std::string_view text) { return std::filesystem::path(std::string(text)); }

// A raw write with no allocation or locking, so a signal handler can call it. It gives up on an
// error or a zero-byte write.
void writeToStderr(std::string_view text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

namespace {

void (*g_onFault)(const char*) = nullptr;
// Room for the fault handler to run after a stack overflow.
alignas(16) char g_altStack[256 * 1024];

// Returns static strings only, so nothing is allocated inside the handler.
const char* describe(int sig) {
    switch (sig) {
        case SIGSEGV: return "fatal signal SIGSEGV: invalid memory access";
        case SIGBUS: return "fatal signal SIGBUS: bus error";
        case SIGABRT: return "fatal signal SIGABRT: the process was aborted";
        case SIGFPE: return "fatal signal SIGFPE: arithmetic fault";
        case SIGILL: return "fatal signal SIGILL: illegal instruction";
        default: return "fatal signal";
    }
}

// The signal is blocked while its handler runs. So after the default disposition is restored, it
// is unblocked and raised again: the process then ends with the original signal and its default
// effect.
void onSignal(int sig) {
    if (g_onFault) g_onFault(describe(sig));
    // Let the fault take its course: default disposition, then deliver it again.
    ::signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
}

}  // namespace

// sigaltstack applies to the calling thread only. SA_RESETHAND lets a second fault inside the
// handler take the default action rather than recurse.
void installFaultHandlers(void (*onFault)(const char* description)) {
    g_onFault = onFault;
    stack_t alt {};
    alt.ss_sp = g_altStack;
    alt.ss_size = sizeof g_altStack;
    ::sigaltstack(&alt, nullptr);
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK | SA_RESETHAND;
        ::sigaction(sig, &action, nullptr);
    }
}

// POSIX standard streams do no newline translation, so there is nothing to change.
void useBinaryStdio() {}

// Reads descriptor 0 once, retrying only on EINTR. The result is passed through: a count, 0 at end
// of input, or -1.
long long readStdin(char* into, std::size_t capacity) {
    for (;;) {
        const ssize_t got = ::read(0, into, capacity);
        if (got < 0 && errno == EINTR) continue;
        return got;
    }
}

// Rounds to 2 MiB huge-page bounds, not base pages. Begin 0x100000 with length 0x500000 advises
// 0x200000 to 0x600000, that is 4 MiB. A range that holds no whole aligned 2 MiB is left alone.
void adviseLargeWrite(void* begin, std::size_t length) {
#ifdef __linux__
    // Only a hint: without transparent huge pages nothing changes.
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    const auto from = (reinterpret_cast<std::uintptr_t>(begin) + kHuge - 1) & ~(kHuge - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(begin) + length) & ~(kHuge - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)begin;
    (void)length;
#endif
}

}  // namespace rv::platform
