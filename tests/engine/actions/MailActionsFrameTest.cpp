/*
 * Reads the focused window's frame through Accessibility, then converts frames between coordinates
 * that count from the top and from the bottom of the primary screen.
 */
#include "engine/actions/MailActions.hpp"

#include "sim/ax/FakeAX.hpp"
#include "sim/mail/MailScenario.hpp"
#include "sim/mail/SimulatedMail.hpp"
#include "sim/scheduler/SimScheduler.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(MailActionsFrameTest, TheFocusedWindowsFrameIsReadAsAccessibilityReportsIt) {
    sim::SimScheduler scheduler;
    sim::FakeAX fake{scheduler};
    sim::SimulatedMail mail(fake, sim::MailScenario::defaultMail());
    MailFocus focus(fake, scheduler);
    const MailActions actions({fake, focus});
    const sim::MailFrame shown = mail.model().state().windows.front().shownFrame();
    EXPECT_EQ(actions.focusedWindowAXFrame(mail.pid()),
              (platform::AXRect{{shown.x, shown.y}, {shown.width, shown.height}}));

    fake.injectFault(mail.facade().application(), {sim::FakeAXCallKind::copyAttributeValue, "AXFocusedWindow",
                                                platform::AXErrorCode::cannotComplete});
    EXPECT_EQ(actions.focusedWindowAXFrame(mail.pid()), std::nullopt);
    // No simulated Mail has this process identifier, so the lookup yields no frame rather than an
    // error.
    EXPECT_EQ(actions.focusedWindowAXFrame(mail.pid() + 1), std::nullopt);
}

TEST(MailActionsFrameTest, ScreenFramesCountFromTheBottomOfThePrimaryScreen) {
    const platform::AXRect frame{{100, 50}, {800, 600}};
    // The new y is the primary height minus the frame's bottom edge: 1000 - (50 + 600) = 350. The
    // x stays 100, and the second screen's height of 600 plays no part.
    EXPECT_EQ(MailActions::cocoaFrame(frame, {{0, 0, 1600, 1000}, {1600, 0, 800, 600}}),
              (platform::AXRect{{100, 350}, {800, 600}}));
    // Without a screen there is no height to flip against.
    EXPECT_EQ(MailActions::cocoaFrame(frame, {}), std::nullopt);
}

} // namespace
} // namespace kestrova
