/*
 * Checks two steps in handling a window frame: reading it from the focused window through
 * accessibility, and converting it to coordinates that count upwards from the bottom of the
 * primary screen. The first test uses a simulated Mail, the second plain numbers.
 */
#include "engine/actions/ListNavigation.hpp"
#include "engine/actions/MailActions.hpp"
#include "support/engine/MailActionsRig.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(MailActionsFrameTest, TheFocusedWindowsFrameIsReadAsAccessibilityReportsIt) {
    MailActionsRig rig;
    rig.show(sim::MailScenario::defaultMail());
    const sim::MailFrame shown = rig.state().windows.front().shownFrame();
    EXPECT_EQ(rig.actions.focusedWindowAXFrame(rig.pid()),
              (platform::AXRect{{shown.x, shown.y}, {shown.width, shown.height}}));

    rig.fake.injectFault(
        rig.mail->facade().application(),
        {sim::FakeAXCallKind::copyAttributeValue, "AXFocusedWindow", platform::AXErrorCode::cannotComplete});
    // A failed read and a process id other than Mail's both give no frame.
    EXPECT_EQ(rig.actions.focusedWindowAXFrame(rig.pid()), std::nullopt);
    EXPECT_EQ(rig.actions.focusedWindowAXFrame(rig.pid() + 1), std::nullopt);
}

TEST(MailActionsFrameTest, ScreenFramesCountFromTheBottomOfThePrimaryScreen) {
    const platform::AXRect frame{{100, 50}, {800, 600}};
    // The first screen is the primary one, and its height drives the flip: 1000 - (50 + 600) =
    // 350. The x position and the size stay as they are.
    EXPECT_EQ(ListNavigation::cocoaFrame(frame, {{0, 0, 1600, 1000}, {1600, 0, 800, 600}}),
              (platform::AXRect{{100, 350}, {800, 600}}));
    // Without a screen there is no height to flip against.
    EXPECT_EQ(ListNavigation::cocoaFrame(frame, {}), std::nullopt);
}

} // namespace
} // namespace kestrova
