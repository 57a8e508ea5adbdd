/*
 * Checks how XdgEmailService finds the xdg-email program, what arguments it passes and what it
 * answers. RecordingRunner stands in for the process runner, so no mail program is started: it
 * records the call and returns a chosen exit status. The answers are read directly after compose
 * without waiting, which relies on the inline queue.
 */
#include "platform/process/ComposeEmailService.hpp"

#include "support/platform/FakeInlineQueue.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <gtest/gtest.h>

namespace kestrova::platform {
namespace {

/// Keeps each run and answers `exit`.
class RecordingRunner final : public ProcessRunner {
public:
    std::optional<ProcessExit> run(const std::string& program,
                                   const std::vector<std::string>& arguments) override {
        // The call is recorded whatever the answer will be, so runs that fail are counted too.
        runs.push_back({program, arguments});
        return exit;
    }

    // Success unless a test sets another value, which then holds for the runs that follow.
    std::optional<ProcessExit> exit = ProcessExit{0};
    std::vector<std::pair<std::string, std::vector<std::string>>> runs;
};

void makeProgram(const TemporaryFolder& folder, const std::string& relative, bool executable) {
    folder.write(relative, "#!/bin/sh\n");
    // Without the execute permission the file exists but cannot be started, so a search that looks
    // only for the name would stop at it.
    std::filesystem::permissions(folder.path() / relative, executable ? std::filesystem::perms::owner_all
                                                                      : std::filesystem::perms::owner_read);
}

TEST(XdgEmailService, SearchesOnlyAbsoluteFoldersOfThePath) {
    // The empty parts and the relative "bin" are left out, since both would depend on the current
    // folder.
    EXPECT_EQ(XdgEmailService::searchPath("/usr/local/bin::bin:/usr/bin:"),
              (std::vector<std::filesystem::path>{"/usr/local/bin", "/usr/bin"}));
    EXPECT_TRUE(XdgEmailService::searchPath(std::nullopt).empty());
}

TEST(XdgEmailService, StartsTheFirstExecutableProgramWithEachPartAsOneArgument) {
    TemporaryFolder folder;
    makeProgram(folder, "first/xdg-email", false);
    makeProgram(folder, "second/xdg-email", true);
    makeProgram(folder, "third/xdg-email", true);
    auto runner = std::make_shared<RecordingRunner>();
    auto queue = std::make_shared<FakeInlineQueue>();
    XdgEmailService service(
        runner, {folder.path() / "first", folder.path() / "second", folder.path() / "third"}, queue, queue);

    std::vector<bool> answers;
    const ComposeEmailService::Email email{"help@example.org", "Kestrova Diagnostics Report",
                                           "/run/user/1000/Kestrova Diagnostics/Report 1.txt"};
    service.compose(email, [&](bool handedOver) { answers.push_back(handedOver); });
    // The second attempt ends with status 3, so its answer must be false although the program was
    // started.
    runner->exit = ProcessExit{3};
    service.compose(email, [&](bool handedOver) { answers.push_back(handedOver); });

    ASSERT_EQ(runner->runs.size(), 2U);
    EXPECT_EQ(runner->runs[0].first, (folder.path() / "second/xdg-email").string());
    // Subject and path contain spaces and still arrive as single arguments, with the address last.
    EXPECT_EQ(
        runner->runs[0].second,
        (std::vector<std::string>{"--subject", "Kestrova Diagnostics Report", "--attach",
                                  "/run/user/1000/Kestrova Diagnostics/Report 1.txt", "help@example.org"}));
    EXPECT_EQ(answers, (std::vector<bool>{true, false})) << "a program that refuses has not taken it";
}

TEST(XdgEmailService, AMissingProgramTakesNothingAndRunsNothing) {
    TemporaryFolder folder;
    auto runner = std::make_shared<RecordingRunner>();
    auto queue = std::make_shared<FakeInlineQueue>();
    XdgEmailService service(runner, {folder.path()}, queue, queue);
    // Starts without a value, so a callback that is never called differs from an answer of false.
    std::optional<bool> answer;
    service.compose({}, [&](bool handedOver) { answer = handedOver; });
    EXPECT_EQ(answer, false);
    EXPECT_TRUE(runner->runs.empty());
}

} // namespace
} // namespace kestrova::platform
