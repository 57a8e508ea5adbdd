#include "ui/ports/RegisteredApplications.hpp"

#include "app/ports/ApplicationRegistration.hpp"
#include "support/TemporaryFolder.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <limits>
#include <unistd.h>

namespace kestrova::ui {
namespace {

constexpr const char* identifier = "org.example.K";
/// Beyond the largest process id the system hands out, so never running.
constexpr std::int32_t endedPid = std::numeric_limits<std::int32_t>::max();

TEST(RegisteredApplications, ListsTheRunningRegistrationsOfAnIdentifierAndPassesOverTheRest) {
    TemporaryFolder folder;
    const auto pid = static_cast<std::int32_t>(::getpid());
    const auto parent = static_cast<std::int32_t>(::getppid());
    const auto registration = [&](std::int32_t of, std::string identifierOf) {
        return ApplicationRegistration::encode({of, std::move(identifierOf), "/b/K.app", false});
    };
    folder.write("running/" + std::to_string(parent) + ".json", registration(parent, identifier));
    folder.write(fmt::format("running/{}.json", endedPid), registration(endedPid, identifier));
    folder.write("running/1.json", registration(1, "org.example.Other"));
    folder.write("running/2.json", registration(parent, identifier));
    folder.write("running/3.json", "{\"pid\":3,");
    folder.write("running/4.txt", registration(parent, identifier));

    RegisteredApplications applications(folder.path() / "running");
    ASSERT_TRUE(applications.registerSelf({pid, identifier, "/a/K.app", false}));
    const std::vector<platform::RunningApplication> expected = {
        {std::min(pid, parent), identifier, pid < parent ? "/a/K.app" : "/b/K.app", false},
        {std::max(pid, parent), identifier, pid < parent ? "/b/K.app" : "/a/K.app", false},
    };
    EXPECT_EQ(applications.running(identifier), expected)
        << "an ended process, another identifier, a file naming another process, a damaged "
           "registration and another kind of file are passed over";
    EXPECT_EQ(applications.running("org.example.Other"),
              (std::vector<platform::RunningApplication>{{1, "org.example.Other", "/b/K.app", false}}));
}

TEST(RegisteredApplications, AProcessIsRegisteredWhileItsListLives) {
    TemporaryFolder folder;
    const platform::RunningApplication self{static_cast<std::int32_t>(::getpid()), "", "", false};
    {
        RegisteredApplications applications(folder.path() / "running");
        EXPECT_TRUE(applications.running("").empty()) << "no folder yet";
        ASSERT_TRUE(applications.registerSelf(self));
        EXPECT_EQ(RegisteredApplications(folder.path() / "running").running(""),
                  std::vector<platform::RunningApplication>{self});
    }
    EXPECT_TRUE(RegisteredApplications(folder.path() / "running").running("").empty());
}

} // namespace
} // namespace kestrova::ui
