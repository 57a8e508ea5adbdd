/*
 * Checks the panel beneath the feedback centre: the arithmetic that places it, the order of the
 * calls it makes on its view, and its fade. Placement is tested as a plain function of an area, a
 * size and the screens. The rest goes through a rig with a recording view and a virtual clock,
 * where showing something new has to cancel the effect of a fade already under way.
 */
#include "app/feedback/FeedbackPanel.hpp"

#include "app/ports/QueueMainSchedule.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/app/FakeFeedbackView.hpp"
#include "support/app/FakeScreens.hpp"
#include "support/app/RecordingFeedbackPorts.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using fixtures::FakeFeedbackView;
using fixtures::FakeScreens;
using fixtures::FakeSystemPreferences;
using fixtures::screenAt;
using ::testing::ElementsAre;

// `expected` is only the origin; the size must come back unchanged in every case.
struct PlacementCase {
    std::string name;
    platform::AXRect area;
    platform::AXSize size;
    std::vector<Screen> screens;
    platform::AXPoint expected;
};

const Screen laptop = screenAt(0, 0, 1440, 900, 25);
// Begins exactly where the laptop ends, at x = 1440, so an area across that edge meets both
// screens.
const Screen rightOfIt = screenAt(1440, 0, 1920, 1080);

TEST(FeedbackPanel, PlacesThePanelCentredAboveTheAreasBottomAndClampsOnlyHorizontally) {
    // The panel goes in the middle of the area and 48 above its bottom, then is kept 8 from the
    // screen's left and right edges. Off the right edge: 1300 + (400 - 200) / 2 = 1400, limited to
    // 1440 - 200 - 8 = 1232. Wider than the screen: the right limit would be 1440 - 1430 - 8 = 2,
    // but the left margin puts it at 8. Negative half: -100.5 + 48 = -52.5, rounded to -53.
    const std::vector<PlacementCase> cases{
        {"centred, 48 above the bottom", {{100, 200}, {800, 600}}, {200, 30}, {laptop}, {400, 248}},
        {"off the left edge", {{-300, 100}, {400, 500}}, {200, 30}, {laptop}, {8, 148}},
        {"off the right edge", {{1300, 100}, {400, 300}}, {200, 30}, {laptop}, {1232, 148}},
        {"wider than the screen: the left margin wins", {{0, 0}, {1440, 875}}, {1430, 30}, {laptop}, {8, 48}},
        {"below the screen: never moved up", {{100, -400}, {800, 600}}, {200, 30}, {laptop}, {400, -352}},
        {"on no screen: left as it is", {{5000, 100}, {400, 300}}, {200, 30}, {laptop}, {5100, 148}},
        {"the first screen met decides",
         {{1400, 100}, {400, 300}},
         {200, 30},
         {laptop, rightOfIt},
         {1232, 148}},
        {"only the second screen met",
         {{1500, 100}, {400, 300}},
         {200, 30},
         {laptop, rightOfIt},
         {1600, 148}},
        {"halves away from zero", {{100, 10.5}, {201, 100}}, {200, 30}, {laptop}, {101, 59}},
        {"negative halves away from zero", {{100, -100.5}, {201, 100}}, {200, 30}, {}, {101, -53}},
    };
    for (const PlacementCase& test : cases) {
        const platform::AXRect placed = FeedbackPanel::frame(test.area, test.size, test.screens);
        EXPECT_EQ(placed.origin, test.expected) << test.name;
        EXPECT_EQ(placed.size, test.size) << test.name;
    }
}

struct PanelRig {
    std::shared_ptr<sim::SimScheduler> scheduler = std::make_shared<sim::SimScheduler>();
    std::shared_ptr<FakeFeedbackView> view = std::make_shared<FakeFeedbackView>();
    std::shared_ptr<FakeScreens> screens = std::make_shared<FakeScreens>();
    std::shared_ptr<FakeSystemPreferences> preferences = std::make_shared<FakeSystemPreferences>();
    std::shared_ptr<FeedbackPanel> panel = FeedbackPanel::make(
        view, {std::make_shared<QueueMainSchedule>(scheduler->mainQueue(), scheduler), screens, preferences});
    // runUntil() counts from here, so the times in a test are seconds since the rig was made.
    AbsoluteTime start = scheduler->now();

    PanelRig() { screens->all = {laptop}; }
    void runUntil(double seconds) { scheduler->runUntil(start + seconds); }
};

Toast plainToast(std::string text) {
    return Toast{std::move(text), std::nullopt, false, false};
}

const KeyLabel g = KeyLabel::plain("g");
const std::vector<PrefixLegendItem> inboxItems{{KeyLabel::plain("i"), "All Inboxes", Command::goToInbox}};

TEST(FeedbackPanel, DrawsAToastAsACapsuleWithoutTheBarAndTheLegendWithIt) {
    PanelRig rig;
    rig.panel->show(plainToast("Archived"), platform::AXRect{{100, 200}, {800, 600}});
    // Fitting 168 × 12 plus the toast's insets: 200 × 30, half as round.
    EXPECT_THAT(rig.view->take(), ElementsAre("toast Archived", "shape 9 16 r 15", "frame 400 248 200 30",
                                              "alpha 1", "front", "no bar"));

    // Without an anchor the legend is centred on the main screen: (1440 - 196) / 2 = 622. "no bar"
    // precedes the new bar, so a bar left from an earlier legend is taken away first.
    rig.panel->showHUD(g, inboxItems, 2.5, std::nullopt);
    // 196 × 32 over the main screen's visible frame, the bar 12 in from each side.
    EXPECT_THAT(rig.view->take(), ElementsAre("legend g 1 items", "shape 10 14 r 12", "frame 622 48 196 32",
                                              "alpha 1", "front", "no bar", "bar 172 over 2.5"));

    // Changed after the panel was made, so this passes only if the preference is read again for
    // each legend.
    rig.preferences->reducesMotion = true;
    rig.panel->showHUD(g, inboxItems, 2.5, std::nullopt);
    EXPECT_THAT(rig.view->take(), ElementsAre("legend g 1 items", "shape 10 14 r 12", "frame 622 48 196 32",
                                              "alpha 1", "front", "no bar"))
        << "with less motion the legend shows without its bar";
}

TEST(FeedbackPanel, WrapsTheLegendToFitWithinTheMarginsOfItsScreen) {
    const Screen small = screenAt(0, 0, 800, 450, 25);
    // The widest legend is the visible width less 8 of margin and 14 of inset on each side: 1440 -
    // 16 - 28 = 1396, and 756 on the small screens. The screen under the window sets the limit,
    // not the window's own width. With no screen under it there is no limit, hence infinity.
    static const struct {
        const char* name;
        std::vector<Screen> screens;
        std::optional<platform::AXRect> anchor;
        double widest;
    } cases[] = {
        {"the main screen", {laptop}, std::nullopt, 1440 - 16 - 28},
        {"a small screen under Mail's window",
         {laptop, screenAt(1440, 0, 800, 450)},
         platform::AXRect{{1500, 100}, {600, 300}},
         800 - 16 - 28},
        {"Mail's window wider than its small screen",
         {small},
         platform::AXRect{{-100, 0}, {1000, 450}},
         800 - 16 - 28},
        {"on no screen",
         {laptop},
         platform::AXRect{{5000, 100}, {400, 300}},
         std::numeric_limits<double>::infinity()},
    };
    for (const auto& c : cases) {
        // A new rig for each case, so legendWidest can't be left over from the one before.
        PanelRig rig;
        rig.screens->all = c.screens;
        rig.panel->showHUD(g, inboxItems, 2.5, c.anchor);
        EXPECT_EQ(rig.view->legendWidest, c.widest) << c.name;
    }
}

TEST(FeedbackPanel, WithNothingToPlaceItOverDrawsNothing) {
    PanelRig rig;
    // Content and shape still reach the view, but with no place to put it the panel is neither
    // framed nor ordered front.
    rig.screens->all.clear();
    rig.panel->showHUD(g, inboxItems, 2.5, std::nullopt);
    EXPECT_THAT(rig.view->take(), ElementsAre("legend g 1 items", "shape 10 14 r 12", "no bar"))
        << "never placed, so no bar either";
    EXPECT_FALSE(rig.view->ordered);
}

TEST(FeedbackPanel, OrdersOutAfterTheFadeUnlessSomethingWasPresentedMeanwhile) {
    PanelRig rig;
    rig.panel->show(plainToast("Archived"), std::nullopt);
    rig.panel->hide();
    rig.runUntil(0.1);
    // The first hide at 0 would order the panel out at 0.2; the new toast comes in between at 0.1.
    rig.panel->show(plainToast("Moved"), std::nullopt);
    rig.runUntil(1);
    EXPECT_TRUE(rig.view->ordered) << "the old fade does not order the new toast out";
    EXPECT_EQ(rig.view->alpha, 1);

    rig.view->take();
    // Hidden at 1 with nothing shown after it, so this fade runs its full 0.2 seconds and orders
    // out at 1.2, not at 1.19.
    rig.panel->hide();
    rig.runUntil(1.19);
    EXPECT_THAT(rig.view->take(), ElementsAre("fade 0.2"));
    rig.runUntil(1.2);
    EXPECT_THAT(rig.view->take(), ElementsAre("out"));
}

TEST(FeedbackPanel, AFadeEndingAfterThePanelWentDoesNothing) {
    PanelRig rig;
    rig.panel->show(plainToast("Archived"), std::nullopt);
    rig.panel->hide();
    // The end of the fade, due at 0.2, is still scheduled when the rig lets go of the panel.
    rig.panel.reset();
    rig.view->take();
    rig.runUntil(1);
    EXPECT_TRUE(rig.view->take().empty());
}

} // namespace
} // namespace kestrova
