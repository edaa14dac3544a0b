// Shared fixtures for the host tests: a temporary folder tree and an Environment whose every input
// (variables, program file, clock) the test sets.
#pragma once

#include "environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace rv::test {

namespace fs = std::filesystem;

// Makes a uniquely named folder under the system temp folder, retrying with new random names until
// create_directory reports that it made a new one. The destructor removes the whole tree and
// ignores errors, and copying is disabled so the tree is removed only once.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        for (;;) {
            // Two random draws are joined to make a name collision unlikely.
            m_path = fs::temp_directory_path() / ("rv-host-" + std::to_string(rd()) + std::to_string(rd()));
            if (fs::create_directory(m_path)) break;
        }
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// Every input is a public field the test sets directly; diagnostic lines are collected for later
// checks.
class FakeEnvironment final : public Environment {
public:
    std::map<std::string, fs::path> vars;
    std::optional<fs::path> program;  // nullopt: the program path cannot be obtained
    // Nanoseconds returned by nowNanos; atomic so it can be read while advanceSeconds moves it.
    std::atomic<std::int64_t> clock {1'700'000'000'000'000'000};

    std::optional<fs::path> var(const std::string& name) const override {
        const auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    }
    Result<fs::path> programPath() const override {
        if (!program) return Result<fs::path>::failure("no such process image");
        return Result<fs::path>::success(*program);
    }
    std::int64_t nowNanos() const override { return clock.load(); }
    // The override is const, so the line store and its mutex are mutable.
    void diagnostic(std::string_view line) const override {
        std::lock_guard<std::mutex> g(m_lock);
        m_lines.emplace_back(line);
    }
    // Returns a copy taken under the lock, so callers compare without holding it.
    std::vector<std::string> diagnostics() const {
        std::lock_guard<std::mutex> g(m_lock);
        return m_lines;
    }
    // Seconds become nanoseconds truncated toward zero: 1.5 adds 1'500'000'000.
    void advanceSeconds(double s) { clock += static_cast<std::int64_t>(s * 1e9); }

private:
    mutable std::mutex m_lock;
    mutable std::vector<std::string> m_lines;
};

// Creates missing parent folders first; the file is then truncated and filled with the given
// bytes.
inline void writeFile(const fs::path& p, const std::string& bytes) {
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Sorted so results do not depend on directory order; a missing folder gives an empty list.
inline std::vector<std::string> listNames(const fs::path& dir) {
    std::vector<std::string> names;
    if (!fs::exists(dir)) return names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A machine with a writable program folder (root/app) and HOME at root/home; nothing configured.
class HostTest : public ::testing::Test {
protected:
    // Only root/app is created. The data folder, home and the config folder do not exist until the
    // code under test makes them.
    HostTest() : env(std::make_shared<FakeEnvironment>()) {
        env->vars["HOME"] = home();
        env->program = app() / "roomvale.exe";
        fs::create_directories(app());
    }
    fs::path root() const { return m_temp.path(); }
    fs::path home() const { return root() / "home"; }
    fs::path app() const { return root() / "app"; }
    fs::path appData() const { return app() / "data"; }
    fs::path configFile() const { return home() / ".config" / "Roomvale" / "config.json"; }
    // A regular file where a folder would have to be created: every write below it fails, even for root.
    void blockFolder(const fs::path& p) { writeFile(p, "not a folder"); }

    // Declared before env, so env is destroyed first and the temporary tree after it.
    TempDir m_temp;
    std::shared_ptr<FakeEnvironment> env;
};

}  // namespace rv::test
