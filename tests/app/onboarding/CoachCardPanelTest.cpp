/*
 * Tests the small card that guides the user beside Mail's window: where it sits, when it is
 * rebuilt and spoken, its progress dots and its buttons. The card draws through a fake view that
 * keeps the last frame, label and content and counts rebuilds, and it speaks through a recording
 * announcer. Calling show with new content builds and speaks it; calling it again with the same
 * content just moves the card. The simulated scheduler runs the later shadow refreshes.
 */
#include "app/onboarding/CoachCardPanel.hpp"

#include "app/ports/QueueMainSchedule.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/app/FakeCoachCardView.hpp"
#include "support/app/RecordingFeedbackPorts.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using fixtures::FakeCoachCardView;
using fixtures::RecordingAnnouncer;
using platform::AXRect;
using Announcements = std::vector<std::pair<std::string, int>>;

const AXRect coachMailWindow{{200, 100}, {1000, 700}};

// The rig shares ownership of the view and the announcer with the card, so tests can read them and
// press the view's buttons even after the card is gone.
struct CoachCardRig {
    std::shared_ptr<sim::SimScheduler> scheduler = std::make_shared<sim::SimScheduler>();
    std::shared_ptr<FakeCoachCardView> view = std::make_shared<FakeCoachCardView>();
    std::shared_ptr<RecordingAnnouncer> announcer = std::make_shared<RecordingAnnouncer>();
    std::shared_ptr<CoachCardPanel> card = CoachCardPanel::make(
        {view, std::make_shared<QueueMainSchedule>(scheduler->mainQueue(), scheduler), announcer});

    // Hands over the announcements and empties the list, so each check sees only what was spoken
    // since the last one.
    Announcements spoken() { return std::exchange(announcer->announcements, {}); }
};

CoachContent tourAt(std::size_t position) {
    return CoachContent::step(position, TourStep::all());
}

TEST(CoachCardPanel, SitsAtTheTopRightOfMailsWindowWithItsOriginRounded) {
    // Heights grow upwards, and the card keeps 24 from the right edge and 64 from the top. For the
    // plain window x is 200 + 1000 - 340 - 24 = 836 and y is 100 + 700 - 150 - 64 = 586. In the
    // second row 612.5 becomes 613 and -105.5 becomes -106. The origin isn't held inside a small
    // window: 300 - 364 gives -64. The height stays unrounded.
    const struct {
        const char* name;
        AXRect mail;
        double height;
        AXRect card;
    } cases[] = {
        {"a plain window", coachMailWindow, 150, {{836, 586}, {340, 150}}},
        {"halves round away from zero", {{0.5, -0.5}, {976, 64}}, 105, {{613, -106}, {340, 105}}},
        {"below the screen's left edge", {{-700.5, 50}, {600, 500}}, 120.5, {{-465, 366}, {340, 120.5}}},
        {"a window smaller than the card", {{0, 0}, {300, 200}}, 150, {{-64, -14}, {340, 150}}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(CoachCardPanel::frame(test.mail, test.height), test.card) << test.name;
    }
}

TEST(CoachCardPanel, BuildsAndSpeaksEachNewContentOnceAndOnlyMovesForTheSame) {
    CoachCardRig rig;
    rig.card->show(tourAt(0), coachMailWindow);
    EXPECT_TRUE(rig.view->visible);
    EXPECT_EQ(rig.view->frame, (AXRect{{836, 586}, {340, 150}}));
    EXPECT_EQ(rig.view->built, tourAt(0));
    EXPECT_EQ(rig.view->accessibilityLabel,
              "Press j to move down. The list highlight moves to the next message.");
    EXPECT_EQ(rig.spoken(),
              (Announcements{{"Press j to move down. The list highlight moves to the next message.", 90}}));
    rig.scheduler->runUntilIdle();
    EXPECT_EQ(rig.view->shadowRefreshes, 4) << "the shadow follows the new card now and three times later";

    // Mail's window moved right by 10, and so does the card, from 836 to 846, without being built
    // or spoken again.
    rig.card->show(tourAt(0), {{210, 100}, {1000, 700}});
    EXPECT_EQ(rig.view->frame, (AXRect{{846, 586}, {340, 150}})) << "moved with Mail's window";
    EXPECT_EQ(rig.view->rebuilds, 1);
    EXPECT_TRUE(rig.spoken().empty());

    // The card hangs from its top edge, so 20 more in height lowers its origin from 586 to 566.
    rig.view->height = 170;
    rig.card->show(tourAt(1), coachMailWindow);
    EXPECT_EQ(rig.view->rebuilds, 2);
    EXPECT_EQ(rig.view->frame, (AXRect{{836, 566}, {340, 170}})) << "resized to the new fitting height";
    EXPECT_EQ(rig.spoken(), (Announcements{{"Press k to move back up. Arrow keys still work too.", 90}}));

    // Hiding keeps the content, which is why the same step comes back without a rebuild;
    // clearContent below makes the card forget it.
    rig.card->orderOut();
    EXPECT_FALSE(rig.view->visible);
    rig.card->show(tourAt(1), coachMailWindow);
    EXPECT_TRUE(rig.view->visible) << "back with Mail in front";
    EXPECT_EQ(rig.view->rebuilds, 2);
    EXPECT_TRUE(rig.spoken().empty()) << "the same step is not spoken again";

    rig.card->orderOut();
    rig.card->clearContent();
    rig.card->show(tourAt(1), coachMailWindow);
    EXPECT_EQ(rig.view->rebuilds, 3) << "a cleared card builds afresh";
    EXPECT_EQ(rig.spoken().size(), 1U);

    rig.card->show(CoachContent::loginQuestion(), coachMailWindow);
    EXPECT_EQ(rig.spoken(), (Announcements{{"Done. Start Kestrova at login?", 90}}));
    EXPECT_EQ(rig.view->accessibilityLabel, "Done. Start Kestrova at login?");
}

TEST(CoachCardPanel, FillsTheDotsUpToTheCurrentStep) {
    std::vector<TourStep> five(5, TourStep::all()[0]);
    // Positions count from 0, so position 2 of five fills three dots.
    EXPECT_EQ(CoachCardPanel::progressDots({2, five}), (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(CoachCardPanel::progressDots({0, TourStep::all()}),
              (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(CoachCardPanel::progressDots({3, TourStep::all()}),
              (std::vector<bool>{true, true, true, true}));
}

TEST(CoachCardPanel, ButtonsAnswerWithTheCheckboxAndDoNothingWithoutAHandler) {
    CoachCardRig rig;
    rig.card->show(CoachContent::loginQuestion(), coachMailWindow);
    // No handlers are set yet. Calling an empty std::function throws, so the card has to check
    // before it passes a press on.
    rig.view->actions.skip();
    rig.view->actions.notNow();
    rig.view->actions.startAtLogin();

    int skips = 0;
    std::vector<std::pair<bool, bool>> answers;
    rig.card->onSkip = [&] { ++skips; };
    rig.card->onLoginAnswer = [&](bool startAtLogin, bool updates) {
        answers.emplace_back(startAtLogin, updates);
    };
    rig.view->actions.notNow();
    rig.view->updatesOn = false;
    rig.view->actions.startAtLogin();
    rig.view->actions.skip();
    // The first value tells which button was pressed, the second is the checkbox at that moment:
    // still on for Not Now, switched off before Start at Login.
    EXPECT_EQ(answers, (std::vector<std::pair<bool, bool>>{{false, true}, {true, false}}));
    EXPECT_EQ(skips, 1);

    rig.card->show(tourAt(0), coachMailWindow);
    rig.view->actions.notNow();
    EXPECT_EQ(answers.back(), std::make_pair(false, false))
        << "without the checkbox no updates are asked for";
}

TEST(CoachCardPanel, ButtonsDoNothingOnceTheCardIsGone) {
    CoachCardRig rig;
    int skips = 0;
    rig.card->onSkip = [&] { ++skips; };
    // Copied before the card goes, as a view might still hold its buttons' actions. The call
    // afterwards must find the card gone and do nothing, although the handler was set.
    const CoachCardView::Actions actions = rig.view->actions;
    rig.card.reset();
    actions.skip();
    EXPECT_EQ(skips, 0);
}

} // namespace
} // namespace kestrova
