#include "crash.h"

#include "platform.h"
#include "storage.h"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <system_error>
#include <typeinfo>
#if defined(__GNUG__)
#include <cxxabi.h>
#endif

namespace rv {
namespace {

std::uint64_t seconds(std::int64_t nanos) { return nanos < 0 ? 0 : static_cast<std::uint64_t>(nanos) / 1000000000ULL; }

// Set once a fault has been reported, so that the abort which follows an uncaught exception
// does not report a second time.
std::atomic<bool> g_reported {false};

void reportOnce(std::string_view description, const std::optional<std::string>& location) {
    if (g_reported.exchange(true)) return;
    writeCrashReport(*processEnvironment(), description, location);
}

void onFatalSignal(const char* description) { reportOnce(description, std::nullopt); }

std::string currentExceptionType() {
#if defined(__GNUG__)
    if (const std::type_info* type = abi::__cxa_current_exception_type()) {
        int status = 0;
        char* readable = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
        std::string name = status == 0 && readable ? readable : type->name();
        std::free(readable);
        return name;
    }
#endif
    return "unknown type";
}

std::string locationText(const std::source_location& where) {
    return std::string(where.file_name()) + ":" + std::to_string(where.line()) + ":" + std::to_string(where.column());
}

[[noreturn]] void onTerminate() {
    std::string description = "terminate called without an active exception";
    std::optional<std::string> location;
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const Fault& fault) {
            location = locationText(fault.where());
            description = "panicked at " + *location + ":\n" + fault.what();
        } catch (const std::exception& e) {
            description = "uncaught exception of type " + currentExceptionType() + ": " + e.what();
        } catch (...) {
            description = "uncaught exception of type " + currentExceptionType();
        }
    }
    reportOnce(description, location);
    std::abort();
}

}  // namespace

std::string crashText(std::int64_t nowNanos, std::string_view description, const std::optional<std::string>& location) {
    std::string text = "[" + std::to_string(seconds(nowNanos)) + "] panic: ";
    text.append(description);
    text += "\nlocation: ";
    text += location ? *location : std::string("None");
    text += '\n';
    return text;
}

std::string crashLogName(std::int64_t nowNanos) { return "crash_" + std::to_string(seconds(nowNanos)) + ".log"; }

void writeCrashReport(const Environment& env, std::string_view description, const std::optional<std::string>& location) {
    try {
        const std::string text = crashText(env.nowNanos(), description, location);
        try {
            if (const auto dir = resolve_data_dir(env)) {
                const std::filesystem::path crashes = *dir / "crashes";
                std::error_code ec;
                std::filesystem::create_directories(crashes, ec);
                platform::OutputFile out;
                if (!out.create(crashes / crashLogName(env.nowNanos()))) {
                    out.writeAll(text);
                    out.close();
                }
            }
        } catch (...) {
            // The crash log is a courtesy; standard error still gets the text.
        }
        env.diagnostic(text);
    } catch (...) {
    }
}

void installCrashHandler() {
    std::set_terminate(onTerminate);
    platform::installFaultHandlers(onFatalSignal);
}

}  // namespace rv
