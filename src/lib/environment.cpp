#include "environment.h"

#include "platform.h"

#include <chrono>

namespace rv {
namespace {

class ProcessEnvironment final : public Environment {
public:
    std::optional<std::filesystem::path> var(const std::string& name) const override {
        return platform::environmentVariable(name);
    }

    Result<std::filesystem::path> programPath() const override {
        std::filesystem::path path;
        if (const auto ec = platform::programPath(path)) return Result<std::filesystem::path>::failure(ec.message());
        return Result<std::filesystem::path>::success(std::move(path));
    }

    std::int64_t nowNanos() const override {
        using namespace std::chrono;
        return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    }

    void diagnostic(std::string_view line) const override {
        std::string text;
        text.reserve(line.size() + 1);
        text.append(line);
        text += '\n';
        platform::writeToStderr(text);
    }
};

}  // namespace

std::shared_ptr<Environment> processEnvironment() {
    static const auto instance = std::make_shared<ProcessEnvironment>();
    return instance;
}

}  // namespace rv
