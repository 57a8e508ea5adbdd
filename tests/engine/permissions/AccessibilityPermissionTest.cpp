/*
 * Checks how waiting for accessibility trust and resetting the permission entry behave, with fakes
 * for the accessibility API and the process runner on one virtual clock. A request runs its
 * handler at once if trust is there, and otherwise polls until trust has arrived and the handler
 * reports success. Tests advance the clock by hand and count handler calls and trust queries, the
 * latter also serving as the trace of a prompt.
 */
#include "engine/permissions/AccessibilityPermission.hpp"

#include "sim/ax/FakeAX.hpp"
#include "sim/process/FakeProcessRunner.hpp"
#include "sim/scheduler/SimScheduler.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using platform::ProcessExit;
using sim::FakeAXCall;
using sim::FakeAXCallKind;
using sim::FakeProcessRun;

struct AccessibilityPermissionTest : ::testing::Test {
    // Must stay the first member: the two fakes below are initialised from it.
    sim::SimScheduler scheduler;
    sim::FakeAX fake{scheduler};
    sim::FakeProcessRunner runner{scheduler};
    int handlerCalls = 0;
    bool handlerSucceeds = true;

    // Builds a new object over the fixture's shared fakes. Passing nullopt gives a process without
    // a bundle identifier.
    AccessibilityPermission permission(std::optional<std::string> bundleIdentifier = "com.example.kestrova") {
        return {fake, runner, scheduler.mainQueue(), platform::ProcessIdentity{std::move(bundleIdentifier)}};
    }
    // The returned flag decides whether polling ends, so a test can let the handler fail by
    // clearing handlerSucceeds. It captures the fixture and reads the flag at each call.
    AccessibilityPermission::Handler handler() {
        return [this] {
            ++handlerCalls;
            return handlerSucceeds;
        };
    }
    void runFor(double seconds) { scheduler.runUntil(scheduler.now() + seconds); }
    std::vector<double> trustChecks() const {
        std::vector<double> times;
        for (const FakeAXCall& call : fake.callLog()) {
            if (call.call == FakeAXCallKind::isProcessTrusted) {
                times.push_back(call.time);
            }
        }
        return times;
    }
};

TEST_F(AccessibilityPermissionTest, ATrustedProcessRunsTheHandlerAtOnceWithoutPolling) {
    auto subject = permission();
    subject.whenTrusted(handler());
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_FALSE(subject.isPolling());
}

// In the first two-second window with trust the handler fails once and the poll goes on; in the
// second it succeeds and the poll ends, so ten more seconds add no call. The exact counts depend
// on one poll falling into each window, so a changed poll interval may require other run times.
TEST_F(AccessibilityPermissionTest, PollsUntilTrustArrivesAndTheHandlerSucceeds) {
    fake.setTrusted(false);
    auto subject = permission();
    subject.whenTrusted(handler());
    runFor(5.0);
    EXPECT_EQ(handlerCalls, 0) << "never called while untrusted";
    EXPECT_TRUE(subject.isPolling());

    fake.setTrusted(true);
    handlerSucceeds = false;
    runFor(2.0);
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_TRUE(subject.isPolling()) << "a handler that could not start keeps the poll";

    handlerSucceeds = true;
    runFor(2.0);
    EXPECT_EQ(handlerCalls, 2);
    EXPECT_FALSE(subject.isPolling());
    runFor(10.0);
    EXPECT_EQ(handlerCalls, 2);
}

TEST_F(AccessibilityPermissionTest, ALaterRequestReplacesTheRunningPoll) {
    fake.setTrusted(false);
    auto subject = permission();
    int firstCalls = 0;
    // This handler would succeed on its first call, so a count of zero shows that the earlier
    // request was dropped and not merely outrun.
    subject.whenTrusted([&] { return ++firstCalls > 0; });
    runFor(1.0);
    subject.whenTrusted(handler());
    fake.setTrusted(true);
    runFor(AccessibilityPermission::pollInterval.inSeconds());
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(handlerCalls, 1);
    // Empties the log so that only trust queries made after the successful poll count.
    fake.clearCallLog();
    runFor(10.0);
    EXPECT_TRUE(trustChecks().empty()) << "no poll is left running";
}

TEST_F(AccessibilityPermissionTest, ADestroyedObjectStopsItsPoll) {
    fake.setTrusted(false);
    {
        // The inner scope destroys the object while it polls. The handler refers to the fixture,
        // which lives on, so a surviving poll would show up as a counted call.
        auto subject = permission();
        subject.whenTrusted(handler());
    }
    fake.setTrusted(true);
    runFor(10.0);
    EXPECT_EQ(handlerCalls, 0);
}

TEST_F(AccessibilityPermissionTest, ResetRunsTheToolWithTheBundleIdentifierAsOneArgumentThenPrompts) {
    // The result and the prompt are separate: a tool that ran but failed returns false and still
    // prompts, while one that could not start, given as nullopt, does neither.
    struct Case {
        std::string name;
        std::optional<ProcessExit> exit;
        bool result;
        bool prompts;
    };
    const std::vector<Case> cases{
        {"the tool succeeds", ProcessExit{0}, true, true},
        {"the tool fails", ProcessExit{1}, false, true},
        {"the tool cannot start", std::nullopt, false, false},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // A new runner for each case keeps its list of runs to one entry. The accessibility fake
        // is shared, so its log is cleared instead.
        sim::FakeProcessRunner tool{scheduler};
        tool.setExit(entry.exit);
        tool.setDuration(0.5);
        fake.clearCallLog();
        // An identifier that a shell would split or run stays one argument.
        AccessibilityPermission subject{fake, tool, scheduler.mainQueue(),
                                        platform::ProcessIdentity{"com.example.app; rm -rf ~"}};
        const double start = scheduler.now().secondsSince2001;
        EXPECT_EQ(subject.resetEntry(), entry.result);
        EXPECT_EQ(tool.runs(),
                  (std::vector<FakeProcessRun>{
                      {"/usr/bin/tccutil", {"reset", "Accessibility", "com.example.app; rm -rf ~"}}}));
        const auto checks = trustChecks();
        if (entry.prompts) {
            ASSERT_EQ(checks.size(), 1u);
            // The tool takes 0.5 seconds, so a query earlier than start + 0.5 would mean the
            // prompt did not wait for it.
            EXPECT_GE(checks.front(), start + 0.5) << "the prompt follows the tool's end";
        } else {
            EXPECT_TRUE(checks.empty());
        }
    }
}

// Without an identifier tccutil would reset the entries of every application, so the reset must
// return false without starting the tool or prompting.
TEST_F(AccessibilityPermissionTest, ResetWithoutABundleIdentifierRunsNothing) {
    auto subject = permission(std::nullopt);
    EXPECT_FALSE(subject.resetEntry());
    EXPECT_TRUE(runner.runs().empty());
    EXPECT_TRUE(trustChecks().empty());
}

} // namespace
} // namespace kestrova
