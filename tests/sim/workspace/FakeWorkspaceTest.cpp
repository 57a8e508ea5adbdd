/*
 * Checks that observers of the simulated workspace hear launches, activations and terminations on
 * the queue each of them named, and that a cancelled observer hears nothing more. The workspace's
 * own state is read straight after each call, while the notices are read after the scheduler has
 * run.
 */
#include "sim/workspace/FakeWorkspace.hpp"

#include "sim/scheduler/SimScheduler.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova::sim {
namespace {

using platform::ApplicationNotice;
using platform::RunningApplication;
using ::testing::ElementsAre;

TEST(FakeWorkspace, ToldApplicationNoticesOnTheObserversQueueUntilStopped) {
    SimScheduler scheduler;
    FakeWorkspace workspace;
    auto actions = scheduler.makeSerialQueue("Kestrova.actions", platform::QualityOfService::userInitiated);
    std::vector<std::string> heard;
    auto note = [&](const std::string& what) {
        // `what` is copied because the parameter it refers to may be gone once `note` returns,
        // while the callback runs later.
        return [&, what](const RunningApplication& application) {
            heard.push_back(what + " " + std::to_string(application.pid) + " on " +
                            scheduler.currentQueueLabel() + (application.isTerminated ? " terminated" : ""));
        };
    };
    auto launched = workspace.observe(ApplicationNotice::launched, scheduler.mainQueue(), note("launched"));
    auto activated = workspace.observe(ApplicationNotice::activated, actions, note("activated"));
    auto terminated =
        workspace.observe(ApplicationNotice::terminated, scheduler.mainQueue(), note("terminated"));

    workspace.launch({501, "com.apple.mail", "/Applications/Mail.app", false});
    EXPECT_TRUE(workspace.activate(501));
    EXPECT_FALSE(workspace.activate(777));
    EXPECT_EQ(workspace.frontmostApplication()->pid, 501);
    EXPECT_EQ(workspace.runningApplications("com.apple.mail").size(), 1u);
    workspace.terminate(501);
    // The state must have changed already, before the scheduler runs.
    EXPECT_EQ(workspace.frontmostApplication(), std::nullopt);
    EXPECT_EQ(workspace.runningApplication(501), std::nullopt);
    scheduler.runUntilIdle();
    // Three entries also show that activating the unknown pid 777 told nobody.
    EXPECT_THAT(heard, ElementsAre("launched 501 on main", "activated 501 on Kestrova.actions",
                                   "terminated 501 on main terminated"));

    // The other two observers stay registered, but a launch concerns neither, so the count stays
    // at 3.
    launched.cancel();
    workspace.launch({502, "com.apple.mail", "", false});
    scheduler.runUntilIdle();
    EXPECT_EQ(heard.size(), 3u);
}

} // namespace
} // namespace kestrova::sim
