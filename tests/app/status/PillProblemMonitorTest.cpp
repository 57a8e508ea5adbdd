/*
 * Drives the pill monitor with a simulated scheduler, a fake Accessibility switch and a fake view,
 * and checks what the pill says, when it shows and what gets announced. Each MonitorRig joins one
 * monitor to lambdas that read the rig's own fields. A test changes a field, then either calls
 * update() itself or lets simulated time pass after start(), and reads the result from the view,
 * the announcer and the events list. The last test checks the pill's placement alone, as a
 * calculation without a monitor.
 */
#include "app/status/PillProblemMonitor.hpp"

#include "app/ports/QueueMainSchedule.hpp"
#include "sim/ax/FakeAX.hpp"
#include "sim/process/FakeProcessRunner.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/app/FakeProblemPillView.hpp"
#include "support/app/RecordingFeedbackPorts.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using fixtures::FakeProblemPillView;
using fixtures::RecordingAnnouncer;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

const std::string accessibilityOff = "Kestrova keys are off. Accessibility is off.";
const platform::AXRect mailFrame{{0, 0}, {1000, 800}};

// Disables the first `count` Commands of a fixed list. They are the map's keys, so they must
// differ for the number of entries to equal `count`; at() throws for a count above 3.
SelfCheckReport disabling(int count) {
    SelfCheckReport report;
    const std::vector<Command> commands{Command::archive, Command::reply, Command::forward};
    for (int index = 0; index < count; ++index) {
        report.disabled[commands.at(static_cast<std::size_t>(index))] =
            SelfCheckProblem::missingMenuIdentifier("archive");
    }
    return report;
}

// The callbacks given to the monitor capture `this`, so a rig has to stay where it was built and
// must not be copied or moved. Members are destroyed in reverse order: the rig lets go of the
// monitor first and of the scheduler, which the others refer to, last.
struct MonitorRig {
    // The same value sets the fake's trust and the monitor's starting knowledge, so the two agree
    // until a test changes the fake. The body runs after the member initializers, so permission,
    // view and schedule already exist here.
    explicit MonitorRig(bool trusted = true) {
        ax.setTrusted(trusted);
        monitor = PillProblemMonitor::make(
            {permission, [this] { return mail; }, ProblemPillPanel::make(view, {schedule, announcer}),
             scheduler.mainQueue(), [this] { return keyboardElsewhere; }},
            {[this] { return finished; }, [this] { events.push_back("open sheet"); },
             [this] { events.push_back("regained"); }, trusted});
    }

    void runFor(double seconds) { scheduler.runUntil(scheduler.now() + seconds); }

    sim::SimScheduler scheduler;
    // The clock pointer is built from an empty owner, so it points at the scheduler without ever
    // deleting it; the scheduler is a plain member of the rig.
    std::shared_ptr<MainSchedule> schedule = std::make_shared<QueueMainSchedule>(
        scheduler.mainQueue(), std::shared_ptr<platform::Clock>(std::shared_ptr<void>(), &scheduler));
    sim::FakeAX ax{scheduler};
    sim::FakeProcessRunner runner{scheduler};
    std::shared_ptr<AccessibilityPermission> permission = std::make_shared<AccessibilityPermission>(
        ax, runner, scheduler.mainQueue(), platform::ProcessIdentity{"org.tallowmere.Kestrova"});
    std::shared_ptr<FakeProblemPillView> view = std::make_shared<FakeProblemPillView>();
    std::shared_ptr<RecordingAnnouncer> announcer = std::make_shared<RecordingAnnouncer>();
    MailSnapshot mail{true, mailFrame};
    bool keyboardElsewhere = false;
    bool finished = true;
    std::vector<std::string> events;
    std::shared_ptr<PillProblemMonitor> monitor;
};

TEST(PillProblemMonitor, ShowsTheLostPermissionWithinTwoSecondsAndTurnOnOpensTheSheet) {
    MonitorRig rig;
    rig.monitor->start();
    EXPECT_FALSE(rig.view->visible);

    rig.ax.setTrusted(false);
    // Nothing calls update() here: once started, the monitor has to notice the loss by itself
    // within these two simulated seconds.
    rig.runFor(2);
    ASSERT_TRUE(rig.view->visible);
    EXPECT_EQ(rig.view->message, accessibilityOff);
    EXPECT_EQ(rig.view->button, "Turn On");
    // Across, (1000 - 320) / 2 = 340; upwards from the bottom edge, 800 - 64 - 34 = 702.
    EXPECT_EQ(rig.view->frame, (platform::AXRect{{340, 702}, {320, 34}}));
    rig.runFor(4);
    EXPECT_THAT(rig.announcer->announcements, ElementsAre(Pair(accessibilityOff, Announcer::highPriority)))
        << "announced once while it stays";

    rig.view->click();
    EXPECT_THAT(rig.events, ElementsAre("open sheet"));
}

TEST(PillProblemMonitor, SaysOnceThatThePermissionCameBackAndSwitchesToTheSelfCheckSilently) {
    MonitorRig rig(false);
    // Two problems exist from the start, and the lost permission is the one shown; the
    // self-check's message appears only after trust returns.
    rig.monitor->setSelfCheck(disabling(2));
    rig.monitor->start();
    EXPECT_EQ(rig.view->message, accessibilityOff);

    rig.ax.setTrusted(true);
    rig.runFor(2);
    // The second wait gives the monitor time to report the return twice, which the single
    // "regained" rules out.
    rig.runFor(2);
    EXPECT_THAT(rig.events, ElementsAre("regained"));
    EXPECT_TRUE(rig.view->visible);
    EXPECT_EQ(rig.view->message, "2 Kestrova Commands are off. Mail has changed.");
    EXPECT_EQ(rig.view->button, std::nullopt);
    EXPECT_EQ(rig.announcer->announcements.size(), 1U) << "a changed problem is not announced again";

    rig.view->click();
    EXPECT_THAT(rig.events, ElementsAre("regained")) << "the self-check pill's click does nothing";
}

TEST(PillProblemMonitor, HidesWhileMailIsAwayAndAnnouncesAgainOnItsReturn) {
    struct Away {
        const char* name;
        void (*leave)(MonitorRig&);
        void (*comeBack)(MonitorRig&);
    };
    const Away aways[] = {
        {"Mail not in front",
         [](MonitorRig& rig) {
             rig.mail = {false, std::nullopt};
         },
         [](MonitorRig& rig) {
             rig.mail = {true, mailFrame};
         }},
        {"no frame to place it over",
         [](MonitorRig& rig) {
             rig.mail = {true, std::nullopt};
         },
         [](MonitorRig& rig) {
             rig.mail = {true, mailFrame};
         }},
        {"another window of the program's has the keyboard",
         [](MonitorRig& rig) { rig.keyboardElsewhere = true; },
         [](MonitorRig& rig) { rig.keyboardElsewhere = false; }},
    };
    // A new rig for each case starts the announcements at zero, so the count below belongs to this
    // case alone.
    for (const Away& away : aways) {
        SCOPED_TRACE(away.name);
        MonitorRig rig;
        rig.monitor->setSelfCheck(disabling(3));
        rig.monitor->update();
        EXPECT_EQ(rig.view->message, "3 Kestrova Commands are off. Mail has changed.");

        away.leave(rig);
        rig.monitor->update();
        EXPECT_FALSE(rig.view->visible);
        away.comeBack(rig);
        rig.monitor->update();
        EXPECT_TRUE(rig.view->visible);
        // One announcement comes from the first showing and one from the return: hiding ends the
        // "already announced" state, unlike a change of problem while the pill stays up.
        EXPECT_EQ(rig.announcer->announcements.size(), 2U);
    }
}

TEST(PillProblemMonitor, ShowsNothingBeforeOnboardingIsFinishedOrWithoutAProblem) {
    MonitorRig unfinished(false);
    // The monitor reads this through a lambda, so setting it after construction but before start()
    // is early enough.
    unfinished.finished = false;
    unfinished.monitor->setSelfCheck(disabling(3));
    unfinished.monitor->start();
    EXPECT_FALSE(unfinished.view->visible);

    MonitorRig fine;
    fine.monitor->setSelfCheck(disabling(0));
    fine.monitor->start();
    fine.runFor(4);
    EXPECT_FALSE(fine.view->visible);
    EXPECT_THAT(fine.events, IsEmpty()) << "trusted at construction and still trusted: nothing regained";
}

TEST(ProblemPillPanel, CentresThePillOnMailSixtyFourPointsBelowItsTop) {
    EXPECT_EQ(ProblemPillPanel::frame(mailFrame, {320, 34}), (platform::AXRect{{340, 702}, {320, 34}}));
    // Across, (1000 - 321) / 2 = 339.5 becomes 340; upwards, 10 + 100.5 - 64 - 34 = 12.5 becomes
    // 13. The frame's own origin counts as well as its size.
    EXPECT_EQ(ProblemPillPanel::frame({{0, 10}, {1000, 100.5}}, {321, 34}),
              (platform::AXRect{{340, 13}, {321, 34}}))
        << "halves away from zero";
}

} // namespace
} // namespace kestrova
