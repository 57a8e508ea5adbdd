/*
 * Checks the helper for VoiceOver users: a tip that is shown and spoken a single time, and spoken
 * notice of a pending key prefix. A fake workspace turns VoiceOver on and off, and the assistant
 * reads it at start() and again when a change is reported. In-memory defaults hold the flag that
 * keeps the tip from coming back. The tip's panel has its own 30 second timer on the simulated
 * scheduler.
 */
#include "app/feedback/VoiceOverAssistant.hpp"

#include "app/ports/QueueMainSchedule.hpp"
#include "core/feedback/VoiceOverTexts.hpp"
#include "platform/defaults/InMemoryUserDefaults.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "sim/workspace/FakeWorkspace.hpp"
#include "support/app/FakeScreens.hpp"
#include "support/app/FakeVoiceOverTipView.hpp"
#include "support/app/RecordingFeedbackPorts.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kestrova {
namespace {

using fixtures::FakeScreens;
using fixtures::FakeVoiceOverTipView;
using fixtures::RecordingAnnouncer;
using fixtures::screenAt;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

const std::string tipText(VoiceOverTip::text);

struct VoiceOverRig {
    VoiceOverRig() { screens->all = {screenAt(0, 0, 1440, 900, 25)}; }

    void start() { assistant->start(); }
    void runFor(double seconds) { scheduler.runUntil(scheduler.now() + seconds); }
    // Only a stored true counts; a missing key or any other value reads as not shown.
    bool tipStored() const { return defaults->value(VoiceOverAssistant::tipShownKey) == PropertyList(true); }

    // Declared ahead of the members that take its queue or point at it, so it is made before them
    // and destroyed after them. The tip's clock refers to it without owning it.
    sim::SimScheduler scheduler;
    std::shared_ptr<sim::FakeWorkspace> workspace = std::make_shared<sim::FakeWorkspace>();
    std::shared_ptr<platform::InMemoryUserDefaults> defaults =
        std::make_shared<platform::InMemoryUserDefaults>();
    std::shared_ptr<RecordingAnnouncer> announcer = std::make_shared<RecordingAnnouncer>();
    std::shared_ptr<FakeScreens> screens = std::make_shared<FakeScreens>();
    std::shared_ptr<FakeVoiceOverTipView> view = std::make_shared<FakeVoiceOverTipView>();
    std::shared_ptr<VoiceOverTipPanel> tip = VoiceOverTipPanel::make(
        view,
        {std::make_shared<QueueMainSchedule>(
             scheduler.mainQueue(), std::shared_ptr<platform::Clock>(std::shared_ptr<void>(), &scheduler)),
         screens});
    std::shared_ptr<VoiceOverAssistant> assistant =
        VoiceOverAssistant::make({workspace, defaults, announcer, scheduler.mainQueue()}, tip);
};

TEST(VoiceOverAssistant, ShowsTheTipOnceWhenVoiceOverRunsAtStart) {
    VoiceOverRig rig;
    // Turned on before start(), which then shows the tip itself: the checks below pass without the
    // scheduler running.
    rig.workspace->setVoiceOver(true);
    rig.start();

    EXPECT_TRUE(rig.view->visible);
    EXPECT_TRUE(rig.tipStored());
    EXPECT_THAT(rig.announcer->announcements, ElementsAre(Pair(tipText, Announcer::highPriority)));

    rig.workspace->setVoiceOver(false);
    rig.scheduler.runUntilIdle();
    EXPECT_FALSE(rig.view->visible) << "VoiceOver turned off hides the tip at once";
    rig.workspace->setVoiceOver(true);
    rig.scheduler.runUntilIdle();
    EXPECT_FALSE(rig.view->visible) << "never a second time";
    // Counts calls to show, so a tip that flashed up and went away between the checks would be
    // caught too.
    EXPECT_EQ(rig.view->shows, 1);
}

TEST(VoiceOverAssistant, ShowsTheTipWhenVoiceOverStartsLater) {
    VoiceOverRig rig;
    rig.start();
    EXPECT_FALSE(rig.view->visible);
    EXPECT_FALSE(rig.tipStored());

    rig.workspace->setVoiceOver(true);
    EXPECT_FALSE(rig.view->visible) << "the notice only queues the check on the main queue";
    rig.runFor(1);
    EXPECT_TRUE(rig.view->visible);
    EXPECT_EQ(rig.announcer->announcements.size(), 1U);
}

TEST(VoiceOverAssistant, StoresTheFlagAndSpeaksEvenWhenTheTipCannotShow) {
    VoiceOverRig rig;
    // With no screen the tip has nowhere to go. The flag is stored all the same, so this start
    // uses up the one chance and the spoken text is all the user gets.
    rig.screens->all.clear();
    rig.workspace->setVoiceOver(true);
    rig.start();

    EXPECT_EQ(rig.view->shows, 0);
    EXPECT_TRUE(rig.tipStored());
    EXPECT_EQ(rig.announcer->announcements.size(), 1U);
}

TEST(VoiceOverAssistant, NeverShowsTheTipOnceStored) {
    VoiceOverRig rig;
    // Stands for an earlier run that already showed the tip. It silences the spoken text as well
    // as the panel.
    rig.defaults->setValue(VoiceOverAssistant::tipShownKey, true);
    rig.workspace->setVoiceOver(true);
    rig.start();
    EXPECT_EQ(rig.view->shows, 0);
    EXPECT_THAT(rig.announcer->announcements, IsEmpty());
}

TEST(VoiceOverAssistant, HidesTheTipAfterThirtySecondsOrOnGotIt) {
    VoiceOverRig rig;
    rig.workspace->setVoiceOver(true);
    rig.start();
    rig.runFor(29.9);
    EXPECT_TRUE(rig.view->visible);
    // Takes the clock from 29.9 to 30.1 seconds, across the tip's limit.
    rig.runFor(0.2);
    EXPECT_FALSE(rig.view->visible);

    VoiceOverRig early;
    early.workspace->setVoiceOver(true);
    early.start();
    early.runFor(10);
    // Acts as the user's "Got it" at 10 seconds, with 20 still left on the first timer.
    early.view->dismiss();
    EXPECT_FALSE(early.view->visible);
    // Shown through the panel itself, since the assistant won't show a tip again once its flag is
    // stored.
    early.tip->show();
    // Ends at 35 seconds: past the first timer's 30, but before the second tip's own end at 40.
    early.runFor(25);
    EXPECT_TRUE(early.view->visible) << "the dismissed tip's 30 s no longer apply";
}

TEST(VoiceOverAssistant, SpeaksAPendingPrefixOnlyWhileVoiceOverRuns) {
    VoiceOverRig rig;
    // Marks the tip as shown so its text stays out of the announcements compared below.
    rig.defaults->setValue(VoiceOverAssistant::tipShownKey, true);
    // VoiceOver is off here, so this call leaves no trace: the list ends with two entries, not
    // three. start() isn't needed for prefixes.
    rig.assistant->announcePrefix("g");
    rig.workspace->setVoiceOver(true);
    rig.assistant->announcePrefix("g");
    rig.assistant->announcePrefix("*");
    EXPECT_THAT(rig.announcer->announcements,
                ElementsAre(Pair("g, waiting for second key", Announcer::mediumPriority),
                            Pair("asterisk, waiting for second key", Announcer::mediumPriority)));
}

TEST(VoiceOverTipPanel, CentresTheTipOnTheVisibleFrame) {
    // The width is fixed at 400 and the height is given: x = (1440 - 400) / 2 = 520 and y = 25 +
    // (875 - 141) / 2 = 392.
    EXPECT_EQ(VoiceOverTipPanel::frame({{0, 25}, {1440, 875}}, 141),
              (platform::AXRect{{520, 392}, {400, 141}}));
    // Both halves fall on .5: -1000 + 300.5 = -699.5 becomes -700, and 29.5 becomes 30.
    EXPECT_EQ(VoiceOverTipPanel::frame({{-1000, 0}, {1001, 100}}, 41),
              (platform::AXRect{{-700, 30}, {400, 41}}))
        << "halves away from zero";
}

} // namespace
} // namespace kestrova
