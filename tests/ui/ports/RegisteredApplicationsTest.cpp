/*
 * Exercises the list of running applications that is kept as one JSON file per process in a shared
 * folder. The tests write registrations by hand or through registerSelf, then ask running for an
 * identifier and compare what is left after filtering. Real processes, the test itself, its parent
 * and an unreaped child, supply the process facts, so the filters are checked against the live
 * system.
 */
#include "ui/ports/RegisteredApplications.hpp"

#include "support/platform/OtherProgram.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <limits>
#include <unistd.h>

namespace kestrova::ui {
namespace {

using ApplicationRegistration::Process;
using ApplicationRegistration::Registration;

constexpr const char* identifier = "org.example.K";
/// Beyond the largest process id the system hands out, so never running.
constexpr std::int32_t endedPid = std::numeric_limits<std::int32_t>::max();

// The path is relative to the temporary folder. The number in the name has to agree with the id
// inside the file for the registration to count.
std::string fileOf(std::int32_t pid) {
    return fmt::format("running/{}.json", pid);
}

TEST(RegisteredApplications, ListsTheRunningRegistrationsOfAnIdentifierAndPassesOverTheRest) {
    TemporaryFolder folder;
    const auto pid = static_cast<std::int32_t>(::getpid());
    const auto parent = static_cast<std::int32_t>(::getppid());
    // Takes the facts of the process with the given id as they are now, so a registration of the
    // parent matches the parent that is running.
    const auto registration = [&](std::int32_t of, std::string identifierOf) {
        return ApplicationRegistration::encode(
            {{of, std::move(identifierOf), "/b/K.app", false}, RegisteredApplications::processOf(of)});
    };
    folder.write(fileOf(parent), registration(parent, identifier));
    folder.write(fileOf(endedPid), registration(endedPid, identifier));
    // The content is the parent's valid registration, but the name says process 2, so only the
    // mismatch can exclude it. If it counted, the parent would be listed twice.
    folder.write("running/2.json", registration(parent, identifier));
    folder.write("running/3.json", "{\"pid\":3,");
    folder.write("running/4.txt", registration(parent, identifier));

    RegisteredApplications applications(folder.path() / "running");
    ASSERT_TRUE(applications.registerSelf({pid, identifier, "/a/K.app", false}));
    // The list is ordered by process id, and which of the two ids is smaller varies between runs.
    // With pid 120 and parent 100, the parent comes first with /b/K.app and the test itself second
    // with /a/K.app.
    const std::vector<platform::RunningApplication> expected = {
        {std::min(pid, parent), identifier, pid < parent ? "/a/K.app" : "/b/K.app", false},
        {std::max(pid, parent), identifier, pid < parent ? "/b/K.app" : "/a/K.app", false},
    };
    EXPECT_EQ(applications.running(identifier), expected)
        << "an ended process, a file naming another process, a damaged registration and another "
           "kind of file are passed over";
    EXPECT_TRUE(applications.running("org.example.Other").empty());
}

TEST(RegisteredApplications, ARegistrationOfAProcessThatIsGoneOrAnotherDoesNotCount) {
    const auto self = static_cast<std::int32_t>(::getpid());
    const auto parent = static_cast<std::int32_t>(::getppid());
    const std::optional<Process> ownProcess = RegisteredApplications::processOf(self);
    const std::optional<Process> parentProcess = RegisteredApplications::processOf(parent);
    ASSERT_TRUE(ownProcess && parentProcess);
    std::optional<Process> zombieProcess;
    // The callback records the child's facts under its real id, so the zombie case below has
    // matching facts and can be refused only because the process has ended.
    const auto zombie =
        OtherProgram::unreaped([&](pid_t pid) { zombieProcess = RegisteredApplications::processOf(pid); });
    ASSERT_TRUE(zombie && zombieProcess);
    const std::string ownBundle = std::filesystem::path(ownProcess->executable).parent_path().string();

    // Each case is one registration and whether it should be listed. Where the process facts are
    // nullopt, the bundle path is compared with the running program instead.
    const struct {
        const char* name;
        Registration registration;
        bool counts;
    } cases[] = {
        {"the very process", {{parent, identifier, "/b/K.app", false}, parentProcess}, true},
        {"a copy killed whose id another program has now",
         {{parent, identifier, "/b/K.app", false}, ownProcess},
         false},
        {"a process started later with the id",
         {{parent, identifier, "/b/K.app", false},
          Process{parentProcess->startTime + 1, parentProcess->executable}},
         false},
        {"an ended process its parent has not reaped",
         {{zombie->pid(), identifier, "/b/K.app", false}, zombieProcess},
         false},
        {"an older registration whose process runs a program outside its bundle",
         {{parent, identifier, "/b/K.app", false}, std::nullopt},
         false},
        {"an older registration whose process runs the program in its bundle",
         {{self, identifier, ownBundle, false}, std::nullopt},
         true},
        {"an older registration without a bundle", {{self, identifier, "", false}, std::nullopt}, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TemporaryFolder folder;
        // The file is named after the id it contains, so a refusal cannot come from the name check
        // of the previous test.
        folder.write(fileOf(testCase.registration.application.pid),
                     ApplicationRegistration::encode(testCase.registration));
        EXPECT_EQ(RegisteredApplications(folder.path() / "running").running(identifier).size(),
                  testCase.counts ? 1U : 0U);
    }
}

TEST(RegisteredApplications, AProcessIsRegisteredWhileItsListLives) {
    TemporaryFolder folder;
    const platform::RunningApplication self{static_cast<std::int32_t>(::getpid()), "", "", false};
    {
        RegisteredApplications applications(folder.path() / "running");
        EXPECT_TRUE(applications.running("").empty()) << "no folder yet";
        ASSERT_TRUE(applications.registerSelf(self));
        // A second list object reads the folder afresh, which shows that the registration is on
        // disk and not just in the memory of the first. The empty identifier is matched like any
        // other.
        EXPECT_EQ(RegisteredApplications(folder.path() / "running").running(""),
                  std::vector<platform::RunningApplication>{self});
    }
    // The process is still running here, so the entry is gone because the list that registered it
    // was destroyed.
    EXPECT_TRUE(RegisteredApplications(folder.path() / "running").running("").empty());
}

} // namespace
} // namespace kestrova::ui
