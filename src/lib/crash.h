// The process-wide crash handler: a fault leaves a crash text on standard error and, when a data folder
// can be resolved, in <data folder>/crashes/crash_<seconds>.log.
#pragma once

#include "environment.h"

#include <cstdint>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rv {

// Installs handlers for uncaught C++ exceptions and fatal signals. Call it as the first line of main.
void installCrashHandler();

// "[S] panic: <description>\nlocation: <location or None>\n", S being whole seconds since 1970 (0 before it).
std::string crashText(std::int64_t nowNanos, std::string_view description, const std::optional<std::string>& location);

// "crash_<S>.log".
std::string crashLogName(std::int64_t nowNanos);

// Writes the crash log file (failures ignored) and the crash text plus one more line break to standard error.
void writeCrashReport(const Environment& env, std::string_view description, const std::optional<std::string>& location);

// An error that remembers where it was raised; when nothing catches it the crash text names that place.
// Use it for faults that must end the program, such as a window that cannot be created.
class Fault : public std::runtime_error {
public:
    explicit Fault(const std::string& message, std::source_location where = std::source_location::current())
        : std::runtime_error(message), m_where(where) {}
    const std::source_location& where() const noexcept { return m_where; }

private:
    std::source_location m_where;
};

}  // namespace rv
