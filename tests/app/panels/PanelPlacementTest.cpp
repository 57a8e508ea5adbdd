/*
 * Checks the arithmetic that places pickers, ordinary windows and the selection ring, using
 * made-up screens and exact expected rectangles. The origin is the bottom left and y grows
 * upwards, so a top edge is y plus height and a menu bar shortens the visible frame from above.
 * Pickers keep 8 points from the edges of the visible frame, while windows may touch them. Pickers
 * round to the nearest point, but the ring widens outwards to whole points.
 */
#include "app/panels/PanelPlacement.hpp"

#include "support/app/FakeScreens.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace kestrova {
namespace {

using fixtures::screenAt;
using platform::AXRect;

AXRect rect(double x, double y, double width, double height) {
    return {{x, y}, {width, height}};
}

// The primary screen with a 25-point menu bar, a larger one to its right, one to its left.
const Screen primary = screenAt(0, 0, 1440, 900, 25);
// Shares the edge x = 1440 with the primary screen, which the rows about a window across two
// screens and one touching an edge rely on.
const Screen right = screenAt(1440, 0, 1920, 1080, 25);
const Screen left = screenAt(-1000, 0, 1000, 800);

// The picker is centred as if it had its full height, and its actual height then hangs from that
// top edge. In the first row the window's middle is (600, 450), so x is 600 - 280 = 320, the top
// is 450 + 200 = 650, and y is 650 - 300 = 350.
TEST(PanelPlacement, PlacesPickersOverMailsWindowInsideTheirScreen) {
    static const struct {
        const char* name;
        std::optional<AXRect> mail;
        // The order counts: a window from x = 1200 to 1800 has 240 points on the primary screen
        // and 360 on the right one, yet the primary is used because it comes first. The picker's x
        // of 1220 is then held to 1440 - 8 - 560 = 872.
        std::vector<Screen> screens;
        std::optional<Screen> main;
        // The height is what the picker has now, and the full height is what fixes its top edge.
        // Passing the current height for both would make the top move as the list grows or
        // shrinks.
        double width, height, fullHeight;
        // When a picker can't fit, the order of the limits decides. The right limit is applied
        // after the left, giving 1440 - 8 - 1500 = -68, and the bottom after the top, giving 8.
        // Rounding takes a half away from zero on both sides: 320.5 becomes 321 and -881.5 becomes
        // -882.
        std::optional<AXRect> frame;
    } cases[] = {
        {"centred on Mail's window, top where the full height puts it",
         rect(100, 100, 1000, 700),
         {primary, right},
         primary,
         560,
         300,
         400,
         rect(320, 350, 560, 300)},
        {"a longer list keeps the top edge and grows down",
         rect(100, 100, 1000, 700),
         {primary, right},
         primary,
         560,
         400,
         400,
         rect(320, 250, 560, 400)},
        {"no Mail window: the main screen's visible frame",
         std::nullopt,
         {primary, right},
         primary,
         560,
         300,
         400,
         rect(440, 338, 560, 300)},
        {"above the top: 8 below the visible top",
         rect(0, 600, 800, 400),
         {primary},
         primary,
         560,
         300,
         400,
         rect(120, 567, 560, 300)},
        {"past the left edge: 8 inside it",
         rect(-300, 100, 400, 600),
         {primary},
         primary,
         560,
         300,
         400,
         rect(8, 300, 560, 300)},
        {"wider than the screen: the right margin wins",
         rect(100, 100, 1000, 700),
         {primary},
         primary,
         1500,
         300,
         300,
         rect(-68, 300, 1500, 300)},
        {"taller than the screen: the bottom margin wins",
         rect(100, 100, 1000, 700),
         {primary},
         primary,
         560,
         1000,
         1000,
         rect(320, 8, 560, 1000)},
        {"on the second screen",
         rect(2000, 200, 800, 600),
         {primary, right},
         primary,
         560,
         300,
         400,
         rect(2120, 400, 560, 300)},
        {"across two screens: the first in the system's order",
         rect(1200, 100, 600, 500),
         {primary, right},
         primary,
         560,
         300,
         400,
         rect(872, 250, 560, 300)},
        {"a window touching a screen's edge is not on it",
         rect(1440, 100, 600, 500),
         {primary, right},
         primary,
         560,
         300,
         400,
         rect(1460, 250, 560, 300)},
        {"a window on no screen: the main screen",
         rect(5000, 5000, 400, 300),
         {primary, right},
         primary,
         560,
         300,
         400,
         rect(872, 567, 560, 300)},
        {"fractional: halves round away from zero",
         rect(100.5, 100.25, 1000, 700),
         {primary},
         primary,
         560,
         300,
         400,
         rect(321, 350, 560, 300)},
        {"fractional left of the primary screen",
         rect(-901, 100, 600, 500),
         {primary, right, left},
         primary,
         561,
         301,
         401,
         rect(-882, 250, 561, 301)},
        {"no screen at all: over Mail's window, unclamped",
         rect(0, 600, 800, 400),
         {},
         std::nullopt,
         560,
         300,
         400,
         rect(120, 700, 560, 300)},
        {"nothing to place it over", std::nullopt, {}, std::nullopt, 560, 300, 400, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PanelPlacement::pickerFrame(c.mail, c.screens, c.main, c.width, c.height, c.fullHeight),
                  c.frame)
            << c.name;
    }
}

// The size is cut to the visible frame first and the position is moved afterwards, so a window 900
// wide at x = -300 becomes 800 wide at 0. No margin is kept: a window 560 high under the menu bar
// ends at 875 - 560 = 315.
TEST(PanelPlacement, FitsAWindowInsideTheVisibleFrameOfItsScreen) {
    // 800 × 450 points, as a 1600 × 900 screen at scale 2, under a 25-point bar.
    const Screen small = screenAt(0, 0, 800, 450, 25);
    static const struct {
        const char* name;
        AXRect window;
        std::vector<Screen> screens;
        std::optional<Screen> main;
        AXRect frame;
    } cases[] = {
        {"one that fits stays", rect(100, 100, 760, 560), {primary}, primary, rect(100, 100, 760, 560)},
        {"one over the menu bar moves down",
         rect(100, 400, 760, 560),
         {primary},
         primary,
         rect(100, 315, 760, 560)},
        {"one taller and wider than a small screen shrinks to it",
         rect(20, -67, 760, 560),
         {small},
         small,
         rect(20, 0, 760, 425)},
        {"one off to the left of a small screen",
         rect(-300, 10, 900, 300),
         {small},
         small,
         rect(0, 10, 800, 300)},
        {"one on the screen to the right stays there",
         rect(1500, 100, 760, 560),
         {primary, right},
         primary,
         rect(1500, 100, 760, 560)},
        {"one on no screen goes to the main one",
         rect(5000, 100, 760, 560),
         {primary, right},
         primary,
         rect(680, 100, 760, 560)},
        {"without any screen it is left alone",
         rect(-300, 10, 900, 300),
         {},
         std::nullopt,
         rect(-300, 10, 900, 300)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PanelPlacement::windowFrame(c.window, c.screens, c.main), c.frame) << c.name;
    }
}

// Only the sides are drawn in, by one point each, and then the edges are rounded outwards. A row
// from 100.4 to 400.4 becomes 101.4 to 399.4, then 101 to 400, hence the width of 299. Negative
// edges also go outwards: -49.5 goes down to -50 and -31.5 up to -31.
TEST(PanelPlacement, RingIsTheRowOnePointNarrowerOnEachSideWidenedToWholePoints) {
    static const struct {
        AXRect row;
        AXRect ring;
    } cases[] = {
        {rect(100.4, 200.6, 300, 24.2), rect(101, 200, 299, 25)},
        {rect(10, 20, 100, 24), rect(11, 20, 98, 24)},
        {rect(-50.5, -10.5, 20, 5), rect(-50, -11, 19, 6)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PanelPlacement::ringFrame(c.row), c.ring) << c.row.origin.x;
    }
}

} // namespace
} // namespace kestrova
