/*
 * Checks how a wanted content frame is moved or shrunk so that the content and its title bar fit
 * on the screen.
 */
#include "app/settings/SettingsWindowController.hpp"

#include "support/app/FakeScreens.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(SettingsWindowController, PlacesTheContentOnItsScreenWithItsTitleBarOnScreenToo) {
    using fixtures::screenAt;
    // Heights count upwards from the bottom. A 1080-point screen with a 30-point bar leaves 1050,
    // so content at y 500 and 560 high would reach 1060; it moves down to 1050 - room - 560. On
    // the 540-point screen only 510 - room is left, so the height shrinks and y rises from -25 to
    // 0.
    constexpr double room = SettingsWindowController::titleBarRoom;
    static const struct {
        const char* name;
        Screen screen;
        platform::AXRect wanted;
        platform::AXRect placed;
    } cases[] = {
        {"centred on a large screen",
         screenAt(0, 0, 1920, 1080, 30),
         {{580, 245}, {760, 560}},
         {{580, 245}, {760, 560}}},
        // 1920×1080 pixels at scale 2: the window is taller than the screen's room below its bar.
        {"on a screen of 960×540 points",
         screenAt(0, 0, 960, 540, 30),
         {{100, -25}, {760, 560}},
         {{100, 0}, {760, 510 - room}}},
        {"left at the top of the screen",
         screenAt(0, 0, 1920, 1080, 30),
         {{100, 500}, {700, 560}},
         {{100, 1050 - room - 560}, {700, 560}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SettingsWindowController::placedFrame(c.wanted, {c.screen}, c.screen), c.placed) << c.name;
    }
}

} // namespace
} // namespace kestrova
