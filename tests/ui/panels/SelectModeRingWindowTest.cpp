/*
 * Checks the window flags of a SelectModeRingWindow, then feeds one ring a series of row frames
 * and empty reports. It has to show, move and hide as the same window.
 */
#include "ui/panels/SelectModeRingWindow.hpp"

#include "app/panels/PanelPlacement.hpp"
#include "ui/harness/Screenshots.hpp"
#include "ui/ports/ScreenCoordinates.hpp"

#include <QApplication>
#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

// Counts rings among the application's top-level widgets, hidden ones included, so a ring left
// over from an earlier call would show up too.
int ringWindows() {
    int count = 0;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        count += dynamic_cast<const SelectModeRingWindow*>(widget) != nullptr ? 1 : 0;
    }
    return count;
}

TEST(SelectModeRingWindow, NeverTakesFocusOrClicks) {
    const SelectModeRingWindow ring;
    EXPECT_TRUE(ring.windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(ring.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(ring.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(ring.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(ring.isVisible()) << "hidden until the first row arrives";
}

TEST(SelectModeRingWindow, OneWindowFollowsTheRowReportsAndHidesWithoutOne) {
    SelectModeRingWindow ring;
    // Counted once `ring` exists, so it is already included; the later check compares with this
    // number and does not assume 1.
    const int before = ringWindows();
    ring.showRing(std::nullopt);
    EXPECT_FALSE(ring.isVisible());

    // Fractions in the position and the height make the expected geometry go through rounding.
    const platform::AXRect first{{100.4, 200.6}, {300, 24.2}};
    ring.showRing(first);
    EXPECT_TRUE(ring.isVisible());
    EXPECT_EQ(ring.geometry(), ScreenCoordinates::current().toQt(PanelPlacement::ringFrame(first)));
    uitest::saveScreenshot(ring, "SelectModeRing");

    const platform::AXRect second{{100, 176}, {300, 24}};
    ring.showRing(second);
    EXPECT_EQ(ring.geometry(), ScreenCoordinates::current().toQt(PanelPlacement::ringFrame(second)));
    EXPECT_EQ(ringWindows(), before) << "the ring moves; it never makes a second window";

    ring.showRing(std::nullopt);
    EXPECT_FALSE(ring.isVisible());
}

} // namespace
} // namespace kestrova::ui
