/*
 * Checks when the help overlay appears, where its card lands and what makes it go away, with fakes
 * in place of the window, screens, event monitors and application activation. HelpPanelRig joins
 * one panel to these fakes and a simulated clock. A test sets screens and measurements first,
 * since the panel reads them while it opens, then toggles the panel and sends events through a
 * fake or calls the panel directly. Results come from what the fake window recorded and from the
 * observer counts, because monitors may exist just while the overlay is up.
 */
#include "app/help/HelpPanel.hpp"

#include "app/ports/QueueMainSchedule.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/app/FakeActivation.hpp"
#include "support/app/FakeEventMonitor.hpp"
#include "support/app/FakeHelpWindow.hpp"
#include "support/app/FakeScreens.hpp"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using fixtures::FakeActivation;
using fixtures::FakeEventMonitor;
using fixtures::FakeHelpWindow;
using fixtures::FakeScreens;
using fixtures::screenAt;

// Its centre is (500, 500), the point around which the expected card frame is worked out.
const platform::AXRect helpMailWindow{{100, 200}, {800, 600}};
// The section without entries sits between two filled ones, so dropping it must leave two columns
// in their original order.
const std::vector<HelpSection> sheet{
    {"Navigation", {HelpEntry({KeyLabel::plain("j")}, "Next message", false)}},
    {"Empty", {}},
    {"Actions", {HelpEntry({KeyLabel::plain("e")}, "Archive", true)}},
};

// The panel shares ownership of the fakes with the rig, so a test can change a fake after the
// panel is made and read back what the panel did to it.
struct HelpPanelRig {
    std::shared_ptr<sim::SimScheduler> scheduler = std::make_shared<sim::SimScheduler>();
    std::shared_ptr<FakeHelpWindow> window = std::make_shared<FakeHelpWindow>();
    std::shared_ptr<FakeScreens> screens = std::make_shared<FakeScreens>();
    std::shared_ptr<FakeEventMonitor> monitor = std::make_shared<FakeEventMonitor>();
    std::shared_ptr<FakeActivation> activation = std::make_shared<FakeActivation>();
    // Declared last because members are initialised in declaration order and this initialiser uses
    // the scheduler and the four fakes above.
    std::shared_ptr<HelpPanel> panel =
        HelpPanel::make(window, {std::make_shared<QueueMainSchedule>(scheduler->mainQueue(), scheduler),
                                 screens, monitor, activation});

    // Runs after the panel is made, which works because the panel asks for screens when it is
    // toggled. Tests can replace the list until then.
    HelpPanelRig() { screens->all = {screenAt(0, 0, 1440, 900, 25)}; }
    // This toggles, so a second call in a row closes the overlay instead of showing it again.
    void show() { panel->toggle("Keyboard shortcuts", sheet, helpMailWindow); }
    // Exact counts rather than "at least": observers left over from an earlier showing, or
    // installed twice, fail here just like missing ones.
    bool observed() const {
        return monitor->activeMonitors() == 2 && activation->activationObserverCount() == 1;
    }
    bool unobserved() const {
        return monitor->activeMonitors() == 0 && activation->activationObserverCount() == 0;
    }
    // Stamps the event relative to the simulated uptime. No test moves that clock itself, so a
    // negative offset means before the overlay was shown and zero means the very moment of
    // showing.
    MonitoredEvent event(MonitoredEventKind kind, double secondsFromNow,
                         std::optional<platform::AXPoint> location = std::nullopt) const {
        const Uptime now = scheduler->uptime();
        // The sign picks subtraction or addition, so nanosecondsIn gets a non-negative amount
        // either way: -0.01 becomes now minus the nanoseconds in 0.01 seconds.
        const Uptime at = secondsFromNow < 0
                              ? Uptime{now.nanoseconds - platform::nanosecondsIn(-secondsFromNow)}
                              : Uptime{now.nanoseconds + platform::nanosecondsIn(secondsFromNow)};
        return {kind, at, location};
    }
};

TEST(HelpPanel, ShowsTheSheetsNonEmptySectionsCentredOnMailsWindowAndToggles) {
    HelpPanelRig rig;
    rig.show();
    EXPECT_TRUE(rig.panel->isVisible());
    EXPECT_EQ(rig.window->title, "Keyboard shortcuts");
    // Asserted rather than expected, because the next lines index both columns.
    ASSERT_EQ(rig.window->columns.size(), 2U);
    EXPECT_EQ(rig.window->columns[0][0].title, "Navigation");
    EXPECT_EQ(rig.window->columns[1][0].title, "Actions");
    // Parts 150 × 20, 130 × 14 and a body of 400 × 300: a card of 448 × 414.
    EXPECT_EQ(rig.window->frame, (platform::AXRect{{276, 293}, {448, 414}}));
    EXPECT_TRUE(rig.observed());

    rig.show();
    EXPECT_FALSE(rig.panel->isVisible());
    EXPECT_TRUE(rig.unobserved());
    // The count stays at 1 only if toggling checks for an open overlay before it builds a layout.
    EXPECT_EQ(rig.window->builds, 1) << "the second toggle closes without building";
}

TEST(HelpPanel, FallsBackToTheMainScreenAndShowsNothingWithoutOne) {
    HelpPanelRig rig;
    rig.panel->toggle("Keyboard shortcuts", sheet, std::nullopt);
    // The visible frame is 1440 × 875 after the 25-point strip. Centring gives x = 720 - 224 = 496
    // and y = 437.5 - 207 = 230.5, which is rounded to 231.
    EXPECT_EQ(rig.window->frame, (platform::AXRect{{496, 231}, {448, 414}}));
    // Without this the next toggle would merely close the open overlay, and the case without a
    // screen would not be reached.
    rig.panel->close();

    rig.screens->all.clear();
    rig.panel->toggle("Keyboard shortcuts", sheet, std::nullopt);
    EXPECT_FALSE(rig.panel->isVisible());
    // Still the one build from the first showing: with no screen the panel gives up before it lays
    // anything out or installs observers.
    EXPECT_EQ(rig.window->builds, 1);
    EXPECT_TRUE(rig.unobserved());
}

TEST(HelpPanel, FitsTheVisibleFrameOfItsScreenInFewerColumnsWhereTheyRunPastItsSides) {
    // A second build means that the two-column layout was measured, found too wide and laid out
    // again in one column. There is no third try: a single column of 700 points still exceeds 672,
    // so the card gets a horizontal scroller instead.
    static const struct {
        const char* name;
        double columnWidth;
        platform::AXRect near;
        std::size_t columns;
        int builds;
        bool sideways;
    } cases[] = {
        {"two columns fit", 300, {{0, 0}, {800, 450}}, 2, 1, false},
        // 90 % of 800 less the margins leaves 672 points: two columns of 400 do not fit.
        {"two columns run past the sides", 400, {{0, 0}, {800, 450}}, 1, 2, false},
        {"one column too wide still scrolls sideways", 700, {{0, 0}, {800, 450}}, 1, 2, true},
        // Mail's window larger than the screen: the screen's part of it is the area.
        {"Mail's window runs past the screen", 400, {{-200, -100}, {1400, 700}}, 1, 2, false},
    };
    for (const auto& c : cases) {
        HelpPanelRig rig;
        rig.screens->all = {screenAt(0, 0, 800, 450, 25)};
        // Must be set before the toggle, which measures the columns while it opens the card.
        rig.window->columnWidth = c.columnWidth;
        rig.panel->toggle("Keyboard shortcuts", sheet, c.near);
        EXPECT_EQ(rig.window->columns.size(), c.columns) << c.name;
        EXPECT_EQ(rig.window->builds, c.builds) << c.name;
        // Both are dereferenced below. A failed assertion leaves the whole test, so the remaining
        // rows would not run.
        ASSERT_TRUE(rig.window->card && rig.window->frame) << c.name;
        EXPECT_EQ(rig.window->card->horizontalScroller, c.sideways) << c.name;
        const platform::AXRect& frame = *rig.window->frame;
        // The screen is 450 points high and loses 25 to the strip, so the card has to lie between
        // y 0 and y 425.
        EXPECT_TRUE(frame.origin.x >= 0 && frame.origin.y >= 0 && frame.origin.x + frame.size.width <= 800 &&
                    frame.origin.y + frame.size.height <= 425)
            << c.name << ": the card leaves the visible frame";
    }
}

TEST(HelpPanel, ClosesOnEveryClosingEventButThePressThatOpenedItAndClicksElsewhereInThisApplication) {
    // Inside the card, which spans x 276 to 724 and y 293 to 707 on the rig's default screen.
    const platform::AXPoint onOverlay{300, 400};
    // Inside Mail's window but left of the card's edge at x 276, so only the card's own frame can
    // tell this click from one on the overlay.
    const platform::AXPoint offOverlay{150, 250};
    struct Case {
        std::string name;
        std::function<bool(HelpPanelRig&)> send; // answers whether the event goes on, where that applies
        bool closes;
        bool goesOn;
    };
    // The fake reports no answer for a global event, so the sender returns true to satisfy the
    // common signature; the `goesOn` column says nothing about these rows.
    const auto global = [](MonitoredEventKind kind, double at) {
        return [=](HelpPanelRig& rig) {
            rig.monitor->sendGlobal(rig.event(kind, at));
            return true;
        };
    };
    // Passes on the monitor's answer: false means the panel kept the event from the rest of this
    // application. A click on the card is kept, while a key closes the overlay and still goes on.
    const auto local = [](MonitoredEventKind kind, double at, std::optional<platform::AXPoint> where) {
        return [=](HelpPanelRig& rig) { return rig.monitor->sendLocal(rig.event(kind, at, where)); };
    };
    const auto activate = [](std::string bundle) {
        return [=](HelpPanelRig& rig) {
            rig.activation->bringToFront(42, bundle);
            return true;
        };
    };
    const std::vector<Case> cases{
        {"the opening press in another application", global(MonitoredEventKind::keyDown, -0.01), false, true},
        {"the next key in another application", global(MonitoredEventKind::keyDown, 0), true, true},
        {"a click in another application", global(MonitoredEventKind::leftMouseDown, 0.5), true, true},
        {"a right click in another application", global(MonitoredEventKind::rightMouseDown, 0.5), true, true},
        {"the opening press in this application", local(MonitoredEventKind::keyDown, -0.01, {}), false, true},
        {"a key in this application goes on", local(MonitoredEventKind::keyDown, 0.2, {}), true, true},
        {"a click on the overlay is consumed", local(MonitoredEventKind::leftMouseDown, 0.2, onOverlay), true,
         false},
        {"a right click on the overlay", local(MonitoredEventKind::rightMouseDown, 0.2, onOverlay), true,
         false},
        {"a click in another window", local(MonitoredEventKind::leftMouseDown, 0.2, offOverlay), false, true},
        {"Mail comes to the front", activate("com.apple.mail"), false, true},
        {"another application comes to the front", activate("com.example.notes"), true, true},
        {"an application without an identifier", activate(""), true, true},
    };
    for (const Case& test : cases) {
        HelpPanelRig rig;
        // Shown before the event is made, so the offsets in the table count from the showing. That
        // is how the press 0.01 seconds earlier is ignored while a key stamped at the same instant
        // closes the overlay.
        rig.show();
        EXPECT_EQ(test.send(rig), test.goesOn) << test.name;
        EXPECT_EQ(rig.panel->isVisible(), !test.closes) << test.name;
        // Visibility alone is not enough: a closing event has to remove the observers, and an
        // ignored one has to leave all of them in place.
        EXPECT_EQ(test.closes ? rig.unobserved() : rig.observed(), true) << test.name;
    }
}

TEST(HelpPanel, ClosedByTheDelegateItHearsNothingMoreAndShowsAnewNextTime) {
    HelpPanelRig rig;
    rig.show();
    rig.panel->close();
    EXPECT_FALSE(rig.panel->isVisible());
    EXPECT_TRUE(rig.unobserved());
    // The same point would be consumed by an open overlay. True shows that the click now passes
    // through untouched.
    EXPECT_TRUE(rig.monitor->sendLocal(rig.event(MonitoredEventKind::leftMouseDown, 1, {{300, 400}})));

    rig.show();
    EXPECT_EQ(rig.window->builds, 2);
    EXPECT_TRUE(rig.observed()) << "observers are installed anew, once";
}

TEST(HelpPanel, TellsWhenItShowsAndWhenItClosesOnly) {
    HelpPanelRig rig;
    std::vector<bool> told;
    // Reads the state inside the callback, so the panel must update its visibility before it calls
    // back; a late update would record the opposite values.
    rig.panel->onVisibilityChange = [&] { told.push_back(rig.panel->isVisible()); };
    rig.show();
    // The second toggle closes, which makes the close() after it the redundant one that must not
    // be reported.
    rig.show();
    rig.panel->close();
    rig.show();
    rig.monitor->sendGlobal(rig.event(MonitoredEventKind::keyDown, 0));
    EXPECT_EQ(told, (std::vector<bool>{true, false, true, false}))
        << "closing a closed overlay tells nothing";
}

TEST(HelpPanel, OnACardThatScrollsTheScrollKeysScrollItAndEveryOtherKeyClosesIt) {
    // Mac virtual key codes.
    constexpr std::uint16_t down = 125, up = 126, space = 49, pageUp = 116, pageDown = 121, j = 38,
                            escape = 53;
    static const struct {
        const char* what;
        // Needed along with the key code: a scroll key scrolls only if the card scrolls and the
        // key is not on its way to Mail. In every other row the overlay closes.
        bool cardScrolls;
        std::uint16_t keyCode;
        bool reachesMail;
        std::optional<HelpScroll> scrolled;
    } cases[] = {
        {"down", true, down, false, HelpScroll::lineDown},
        {"up", true, up, false, HelpScroll::lineUp},
        {"space", true, space, false, HelpScroll::pageDown},
        {"page down", true, pageDown, false, HelpScroll::pageDown},
        {"page up", true, pageUp, false, HelpScroll::pageUp},
        {"a letter", true, j, false, std::nullopt},
        {"escape", true, escape, false, std::nullopt},
        {"a scroll key with a modifier, on its way to Mail", true, down, true, std::nullopt},
        {"a scroll key on a card that shows everything", false, down, false, std::nullopt},
        {"space on a card that shows everything", false, space, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HelpPanelRig rig;
        if (c.cardScrolls) {
            // Taller than the rig's 900-point screen, so the body cannot fit and the card has to
            // scroll.
            rig.window->parts.body.height = 2000;
        }
        rig.show();
        ASSERT_TRUE(rig.window->card);
        EXPECT_EQ(rig.window->card->scrolls(), c.cardScrolls);
        rig.panel->takeKey(c.keyCode, c.reachesMail);
        EXPECT_EQ(rig.panel->isVisible(), c.scrolled.has_value());
        // A closing key must leave the record empty, which rules out a card that scrolls first and
        // then closes.
        EXPECT_EQ(rig.window->scrolls, c.scrolled ? std::vector{*c.scrolled} : std::vector<HelpScroll>{});
        EXPECT_EQ(rig.observed(), c.scrolled.has_value());
    }
}

// The two hints have different widths, so the recorded origin reveals which one the layout used.
TEST(HelpPanel, ACardThatScrollsIsLaidOutForTheScrollHint) {
    HelpPanelRig rig;
    rig.window->parts.hint = {130, 14};
    rig.window->parts.scrollHint = {380, 14};
    rig.window->parts.body.height = 2000;
    rig.show();
    ASSERT_TRUE(rig.window->card);
    // A card of 448 points centres the 380-point hint.
    EXPECT_EQ(rig.window->card->hintOrigin, (platform::AXPoint{34, 24}));
    EXPECT_TRUE(rig.window->card->verticalScroller);
    rig.panel->close();

    rig.window->parts.body.height = 300;
    rig.show();
    // (448 - 130) / 2 = 159, against (448 - 380) / 2 = 34 for the scroll hint. The choice is made
    // anew at each showing and does not stick from the one before.
    EXPECT_EQ(rig.window->card->hintOrigin, (platform::AXPoint{159, 24})) << "the plain hint, centred";
}

TEST(HelpPanel, ObserversHoldThePanelWeakly) {
    HelpPanelRig rig;
    rig.show();
    // Watches the panel without keeping it alive, so the rig holds the only strong reference the
    // test knows of.
    const std::weak_ptr<HelpPanel> weak = rig.panel;
    // Dropped while the overlay is still open. An observer that owned the panel would keep it
    // alive here, and the panel's end must also take its observers away, since close() was not
    // called.
    rig.panel.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(rig.unobserved());
}

} // namespace
} // namespace kestrova
