#include "crash.h"

#include "storage.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <thread>

namespace rv::test {
namespace {

TEST(CrashTextTest, FixedPartsAroundTheDescription) {
    EXPECT_EQ(crashText(1'717'171'717'999'999'999, "panicked at src/main.cpp:10:5:\nno window", "src/main.cpp:10:5"),
              "[1717171717] panic: panicked at src/main.cpp:10:5:\nno window\nlocation: src/main.cpp:10:5\n");
    EXPECT_EQ(crashText(5, "fatal signal SIGSEGV: invalid memory access", std::nullopt),
              "[0] panic: fatal signal SIGSEGV: invalid memory access\nlocation: None\n");
}

TEST(CrashTextTest, ClockBeforeNineteenSeventyReadsZero) {
    EXPECT_EQ(crashText(-1'000'000'000'000, "x", std::nullopt), "[0] panic: x\nlocation: None\n");
    EXPECT_EQ(crashLogName(-1), "crash_0.log");
    EXPECT_EQ(crashLogName(1'717'171'717'500'000'000), "crash_1717171717.log");
}

using CrashReportTest = HostTest;

TEST_F(CrashReportTest, WritesTheLogInTheDataFolderAndStandardError) {
    env->clock = 1'700'000'000'000'000'000;
    writeFile(appData() / "crashes" / "crash_1700000000.log", "an earlier fault in the same second");
    writeCrashReport(*env, "boom", std::nullopt);
    const std::string text = "[1700000000] panic: boom\nlocation: None\n";
    EXPECT_EQ(readFile(appData() / "crashes" / "crash_1700000000.log"), text);
    EXPECT_EQ(env->diagnostics(), std::vector<std::string>{text}) << "the channel adds the extra line break";
}

TEST_F(CrashReportTest, WithoutADataFolderOnlyStandardErrorGetsTheText) {
    env->program = std::nullopt;
    writeCrashReport(*env, "boom", std::nullopt);
    EXPECT_EQ(env->diagnostics().back(), "[1700000000] panic: boom\nlocation: None\n");
    EXPECT_TRUE(listNames(root()).size() == 1u) << "only the program folder exists";
}

TEST_F(CrashReportTest, UnwritableCrashFolderIsIgnored) {
    blockFolder(appData() / "crashes");
    writeCrashReport(*env, "boom", std::nullopt);
    EXPECT_EQ(env->diagnostics().size(), 1u);
}

// The installed handler runs in a child process that then dies; the child finds its data folder through
// a configuration file that points into a temporary folder.
class CrashHandlerDeathTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("APPDATA");
        if (old) m_oldAppdata = old;
        ::setenv("APPDATA", (m_temp.path() / "profile").c_str(), 1);
        FakeEnvironment env;
        env.vars["APPDATA"] = m_temp.path() / "profile";
        ASSERT_TRUE(save_bootstrap_config(env, {data().string(), (m_temp.path() / "b").string()}).ok());
    }
    void TearDown() override {
        if (m_oldAppdata)
            ::setenv("APPDATA", m_oldAppdata->c_str(), 1);
        else
            ::unsetenv("APPDATA");
    }
    fs::path data() const { return m_temp.path() / "data"; }
    std::string onlyCrashLog() const {
        const auto names = listNames(data() / "crashes");
        EXPECT_EQ(names.size(), 1u);
        return names.empty() ? std::string() : readFile(data() / "crashes" / names[0]);
    }

    TempDir m_temp;
    std::optional<std::string> m_oldAppdata;
};

TEST_F(CrashHandlerDeathTest, UncaughtExceptionIsReportedOnceThenAborts) {
    EXPECT_EXIT(
        {
            installCrashHandler();
            std::thread([] { throw std::runtime_error("boom"); }).join();
        },
        ::testing::KilledBySignal(SIGABRT),
        "^\\[[0-9]+\\] panic: uncaught exception of type std::runtime_error: boom\nlocation: None\n\n$");
    EXPECT_NE(onlyCrashLog().find("] panic: uncaught exception of type std::runtime_error: boom\nlocation: None\n"),
              std::string::npos);
}

TEST_F(CrashHandlerDeathTest, FaultCarriesItsSourceLocation) {
    EXPECT_EXIT(
        {
            installCrashHandler();
            std::thread([] { throw Fault("the window could not be created"); }).join();
        },
        ::testing::KilledBySignal(SIGABRT),
        "panic: panicked at .*crash_test.cpp:[0-9]+:[0-9]+:\nthe window could not be created\n"
        "location: .*crash_test.cpp:[0-9]+:[0-9]+\n");
}

TEST_F(CrashHandlerDeathTest, FatalSignalIsReportedAndStillKills) {
    EXPECT_EXIT(
        {
            installCrashHandler();
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "panic: fatal signal SIGSEGV: invalid memory access\nlocation: None\n");
    EXPECT_NE(onlyCrashLog().find("] panic: fatal signal SIGSEGV"), std::string::npos);
}

}  // namespace
}  // namespace rv::test
