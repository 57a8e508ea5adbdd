/*
 * Follows toasts and key legends through the feedback centre, which decides what holds the single
 * slot, what waits, where it is anchored and what is announced. The centre draws through a real
 * panel into a recording view, and expiries and fades run on a virtual clock. Tests make a call,
 * move the clock to a chosen moment and compare the view's record. Reading that record empties it,
 * so each check covers only what happened since the one before.
 */
#include "app/feedback/FeedbackCenter.hpp"

#include "app/ports/QueueMainSchedule.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/app/FakeFeedbackView.hpp"
#include "support/app/FakeScreens.hpp"
#include "support/app/RecordingFeedbackPorts.hpp"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kestrova {
namespace {

using fixtures::FakeFeedbackView;
using fixtures::FakeScreens;
using fixtures::FakeSystemPreferences;
using fixtures::RecordingAnnouncer;
using fixtures::screenAt;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Announcements = std::vector<std::pair<std::string, int>>;

// A 200 wide toast over this window lands at x = 100 + (800 - 200) / 2 = 400 and y = 200 + 48 =
// 248, the frame expected further down.
const platform::AXRect toastMailWindow{{100, 200}, {800, 600}};
const platform::AXRect otherMailWindow{{300, 100}, {600, 400}};

/// A centre over a recording window on the virtual clock, one 1440 × 875 visible screen.
struct FeedbackCenterRig {
    std::shared_ptr<sim::SimScheduler> scheduler = std::make_shared<sim::SimScheduler>();
    std::shared_ptr<QueueMainSchedule> schedule =
        std::make_shared<QueueMainSchedule>(scheduler->mainQueue(), scheduler);
    std::shared_ptr<FakeFeedbackView> view = std::make_shared<FakeFeedbackView>();
    std::shared_ptr<FakeScreens> screens = std::make_shared<FakeScreens>();
    std::shared_ptr<RecordingAnnouncer> announcer = std::make_shared<RecordingAnnouncer>();
    std::shared_ptr<FeedbackCenter> center = FeedbackCenter::make(
        FeedbackPanel::make(view, {schedule, screens, std::make_shared<FakeSystemPreferences>()}),
        {schedule, announcer});
    // Taken once, so the times in the tests count from the rig's creation and are not added to
    // each other.
    AbsoluteTime start = scheduler->now();

    FeedbackCenterRig() { screens->all = {screenAt(0, 0, 1440, 900, 25)}; }
    void runUntil(double seconds) { scheduler->runUntil(start + seconds); }
    /// The texts of the toasts drawn and the legends and fades since the last call.
    std::vector<std::string> drawn() {
        std::vector<std::string> shown;
        // take() empties the record, so the calls filtered out here, such as frames and bars, are
        // gone as well. A test that needs those reads the view directly.
        for (const std::string& call : view->take()) {
            if (call.starts_with("toast ") || call.starts_with("legend ") || call.starts_with("fade") ||
                call == "out") {
                shown.push_back(call);
            }
        }
        return shown;
    }
    void showLegend(const std::optional<platform::AXRect>& near = std::nullopt) {
        // One item and a bar of 2 seconds, which the view records as "legend g 1 items" and "bar
        // 172 over 2".
        center->showHUD("g", KeyLabel::plain("g"),
                        {{KeyLabel::plain("i"), "All Inboxes", Command::goToInbox}}, 2, near);
    }
};

// No detail and both flags off, so the announcement is the bare text at priority 50.
Toast toast(std::string text) {
    return Toast{std::move(text), std::nullopt, false, false};
}

TEST(FeedbackCenter, ShowsToastsEnqueuedWhileNothingShowsOneAfterAnotherThenFadesOut) {
    FeedbackCenterRig rig;
    // With nothing showing, enqueue draws at once; the two after it find the slot taken and wait.
    rig.center->enqueue(toast("A"), toastMailWindow);
    rig.center->enqueue(toast("B"), std::nullopt);
    rig.center->enqueue(toast("C"), std::nullopt);
    EXPECT_THAT(rig.drawn(), ElementsAre("toast A"));
    EXPECT_EQ(rig.center->slot().waiting.size(), 2U);

    // Each toast holds the slot for 1.5 seconds, so three of them end at 4.5, and the 0.2 second
    // fade ends at 4.7. Every change is checked just before it is due and again when it is due.
    const std::vector<std::pair<double, std::vector<std::string>>> timeline{
        {1.49, {}}, {1.5, {"toast B"}},  {2.99, {}}, {3.0, {"toast C"}},
        {4.49, {}}, {4.5, {"fade 0.2"}}, {4.69, {}}, {4.7, {"out"}},
    };
    for (const auto& [at, expected] : timeline) {
        rig.runUntil(at);
        EXPECT_EQ(rig.drawn(), expected) << "at " << at;
    }
    EXPECT_EQ(rig.announcer->announcements, (Announcements{{"A", 50}, {"B", 50}, {"C", 50}}));
    EXPECT_FALSE(rig.center->slot().current);
}

TEST(FeedbackCenter, ASecondShowReplacesTheFirstToastWhichKeepsNoHoldOnTheSlot) {
    FeedbackCenterRig rig;
    rig.center->show(toast("A"), toastMailWindow);
    rig.runUntil(1);
    rig.center->show(toast("B"), std::nullopt);
    // B was shown at 1, so its own 1.5 seconds end at 2.5, whatever was left of A's time.
    rig.runUntil(2.49);
    EXPECT_THAT(rig.drawn(), ElementsAre("toast A", "toast B"))
        << "the first toast's expiry at 1.5 finds a newer serial and does nothing";
    rig.runUntil(2.5);
    EXPECT_THAT(rig.drawn(), ElementsAre("fade 0.2"));
}

TEST(FeedbackCenter, ALegendDropsTheToastShowingAndToastsEnqueuedDuringItFollowInOrder) {
    FeedbackCenterRig rig;
    rig.center->show(toast("A"), toastMailWindow);
    rig.showLegend();
    rig.center->enqueue(toast("B"), otherMailWindow);
    rig.center->enqueue(toast("C"), std::nullopt);
    // Well past both the dropped toast's expiry at 1.5 and the legend's 2 second bar; neither
    // takes the legend away.
    rig.runUntil(5);
    EXPECT_THAT(rig.drawn(), ElementsAre("toast A", "legend g 1 items"))
        << "expiry never ends a legend, and queued toasts wait";
    EXPECT_EQ(rig.center->anchor(), toastMailWindow) << "enqueue while something shows keeps the anchor";

    // Ending the legend at 5 lets the queue go on: B at 5, C at 6.5, the fade at 8 and out at 8.2.
    // A was dropped for good and doesn't return.
    rig.center->endHUD();
    EXPECT_FALSE(rig.center->legend());
    rig.runUntil(9);
    EXPECT_THAT(rig.drawn(), ElementsAre("toast B", "toast C", "fade 0.2", "out"));
    // The legend itself is not announced here; only the three toasts are.
    EXPECT_EQ(rig.announcer->announcements, (Announcements{{"A", 50}, {"B", 50}, {"C", 50}}));
}

TEST(FeedbackCenter, ALegendShownAgainRedrawsWithItsNewRecordAndRestartsTheBar) {
    FeedbackCenterRig rig;
    rig.showLegend(toastMailWindow);
    // The second legend differs in key, items and duration, so one bar of each length shows that
    // the new record was drawn and the old one not repeated.
    rig.center->showHUD("*", KeyLabel::plain("*"), {}, 3, std::nullopt);
    const std::vector<std::string> calls = rig.view->take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "bar 172 over 2"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "bar 172 over 3"), 1);
    EXPECT_EQ(rig.center->legend()->lead, KeyLabel::plain("*"));

    rig.center->show(toast("A"), std::nullopt);
    EXPECT_FALSE(rig.center->legend()) << "a toast clears the legend's record";
}

TEST(FeedbackCenter, EndingALegendWhileAToastShowsChangesAndRedrawsNothing) {
    FeedbackCenterRig rig;
    rig.center->show(toast("A"), toastMailWindow);
    // The serial stands for what was last drawn. If it is unchanged after endHUD() and render(),
    // neither of them counted as something new to show.
    const int serial = rig.center->renderedSerial();
    rig.view->take();
    rig.center->endHUD();
    rig.center->render();
    EXPECT_THAT(rig.view->take(), IsEmpty());
    EXPECT_EQ(rig.center->renderedSerial(), serial);
    EXPECT_EQ(rig.announcer->announcements.size(), 1U) << "announced once";
}

TEST(FeedbackCenter, KeepsReplacesOrClearsTheAnchorAsEachCallSays) {
    FeedbackCenterRig rig;
    rig.center->show(toast("A"), toastMailWindow);
    EXPECT_EQ(rig.center->anchor(), toastMailWindow);
    rig.center->enqueue(toast("B"), otherMailWindow);
    EXPECT_EQ(rig.center->anchor(), toastMailWindow) << "something shows";
    // Without a frame of its own, C is placed over A's window, which is why its frame starts at
    // 400, 248.
    rig.center->show(toast("C"), std::nullopt);
    EXPECT_EQ(rig.center->anchor(), toastMailWindow) << "no frame keeps the old one";
    EXPECT_THAT(rig.view->take(), ::testing::Contains("frame 400 248 200 30"));

    // Here the anchor is cleared, not kept. The toast is centred on the 1440 wide screen: (1440 -
    // 200) / 2 = 620, again 48 up.
    rig.center->showOnMainScreen(toast("Copied link"));
    EXPECT_FALSE(rig.center->anchor());
    EXPECT_THAT(rig.view->take(), ::testing::Contains("frame 620 48 200 30"))
        << "on the main screen's visible frame";

    rig.showLegend(otherMailWindow);
    EXPECT_EQ(rig.center->anchor(), otherMailWindow);
}

TEST(FeedbackCenter, WithNothingToPlaceItOverAToastIsStillAnnouncedAndExpires) {
    FeedbackCenterRig rig;
    // With no screen and no window frame there is nothing to work out a position from.
    rig.screens->all.clear();
    rig.center->enqueue(toast("A"), std::nullopt);
    rig.center->enqueue(toast("B"), std::nullopt);
    EXPECT_FALSE(rig.view->ordered);
    // Two toasts of 1.5 seconds and the fade are over by 3.2, so the slot must be empty although
    // nothing was ever ordered front.
    rig.runUntil(3.5);
    EXPECT_FALSE(rig.view->ordered);
    EXPECT_EQ(rig.announcer->announcements, (Announcements{{"A", 50}, {"B", 50}}));
    EXPECT_FALSE(rig.center->slot().current);
}

TEST(FeedbackCenter, AnnouncesFailuresHigherAndSpeaksTheDetailButNotTheUndoHint) {
    struct Case {
        Toast toast;
        std::pair<std::string, int> announced;
    };
    // A detail follows the text after a comma and a space. The first flag adds nothing to what is
    // spoken, the second raises the priority from 50 to 90, and markup in the text is spoken as it
    // stands.
    const std::vector<Case> cases{
        {{"Archived", "Inbox Zero", true, false}, {"Archived, Inbox Zero", 50}},
        {{"Archived", "12 left", false, false}, {"Archived, 12 left", 50}},
        {{"Couldn't archive", std::nullopt, false, true}, {"Couldn't archive", 90}},
        {{"Moved to <i>x</i>", std::nullopt, true, false}, {"Moved to <i>x</i>", 50}},
    };
    for (const Case& test : cases) {
        // A new rig for each case, so its list of announcements starts empty.
        FeedbackCenterRig rig;
        rig.center->show(test.toast, toastMailWindow);
        EXPECT_EQ(rig.announcer->announcements, (Announcements{test.announced})) << test.toast.text;
    }
}

TEST(FeedbackCenter, AToastShownDuringTheFadeComesBackAndStays) {
    FeedbackCenterRig rig;
    rig.center->show(toast("A"), toastMailWindow);
    // The fade began at 1.5 and would order the panel out at 1.7, so B arrives halfway through it.
    rig.runUntil(1.6);
    EXPECT_THAT(rig.drawn(), ElementsAre("toast A", "fade 0.2"));
    rig.center->show(toast("B"), std::nullopt);
    // Past the old fade's end at 1.7 but before B's own expiry at 3.1, so an "out" in the record
    // could only come from the old fade.
    rig.runUntil(1.9);
    EXPECT_TRUE(rig.view->ordered);
    EXPECT_EQ(rig.view->alpha, 1);
    EXPECT_THAT(rig.drawn(), ElementsAre("toast B"));
}

TEST(FeedbackCenter, AnExpiryAfterTheCentreWentDoesNothing) {
    FeedbackCenterRig rig;
    rig.center->show(toast("A"), toastMailWindow);
    // The expiry due at 1.5 is still scheduled when the rig lets go of the centre, and it must
    // cope with finding no centre.
    rig.center.reset();
    // Clears what was drawn before this point, so anything recorded later comes from the leftover
    // timer.
    rig.view->take();
    rig.runUntil(2);
    EXPECT_THAT(rig.view->take(), IsEmpty());
}

} // namespace
} // namespace kestrova
