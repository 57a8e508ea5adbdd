/*
 * Runs real programs through LinuxProcessRunner and checks the status it returns and the arguments
 * that reach the program. A program that cannot be started gives nullopt, which keeps it apart
 * from one that ran and failed.
 */
#include "platform/process/ProcessRunner.hpp"

#include "support/platform/TemporaryFolder.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace kestrova::platform {
namespace {

struct RunCase {
    std::string name;
    std::string program;
    std::vector<std::string> arguments;
    std::optional<ProcessExit> exit;
};

TEST(LinuxProcessRunnerTest, AnswersTheExitStatusOrNothingWhenTheProgramCannotStart) {
    // The shell sends SIGTERM, signal 15, to itself, and the expected status is 128 + 15 = 143, as
    // shells report it. The bare name "true" would be found by a search of PATH, so nullopt shows
    // that none takes place.
    const std::vector<RunCase> cases{
        {"success", "/bin/true", {}, ProcessExit{0}},
        {"failure", "/bin/false", {}, ProcessExit{1}},
        {"status from the arguments", "/bin/sh", {"-c", "exit 7"}, ProcessExit{7}},
        {"killed by a signal", "/bin/sh", {"-c", "kill -TERM $$"}, ProcessExit{128 + 15}},
        {"no such program", "/nonexistent/program", {}, std::nullopt},
        {"a relative path is never looked up", "true", {}, std::nullopt},
    };
    LinuxProcessRunner runner;
    for (const RunCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(runner.run(entry.program, entry.arguments), entry.exit);
    }
}

TEST(LinuxProcessRunnerTest, PassesEachArgumentWhole) {
    TemporaryFolder folder;
    const std::filesystem::path written = folder.path() / "argument";
    // A shell-looking argument reaches the program as one word and is never run.
    const std::string argument = "a b; touch " + (folder.path() / "ran").string();
    LinuxProcessRunner runner;
    // After the script, "sh" becomes $0, argument $1 and the output path $2.
    const auto exit =
        runner.run("/bin/sh", {"-c", "printf '%s' \"$1\" > \"$2\"", "sh", argument, written.string()});
    ASSERT_EQ(exit, ProcessExit{0});
    std::ifstream in(written);
    const std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(contents, argument);
    // Had a shell split the argument at the semicolon, touch would have created this file.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "ran"));
}

} // namespace
} // namespace kestrova::platform
