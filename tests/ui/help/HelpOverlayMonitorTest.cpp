#include "app/help/HelpPanel.hpp"
#include "app/ports/QueueMainSchedule.hpp"
#include "platform/clock/SystemClock.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/app/FakeActivation.hpp"
#include "support/app/FakeScreens.hpp"
#include "ui/harness/Typing.hpp"
#include "ui/help/HelpWindow.hpp"
#include "ui/ports/QtEventMonitor.hpp"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace kestrova::ui {
namespace {

/// The overlay over the Qt event monitor, beside another window of this application (the
/// simulated Mail's, in the desktop program).
struct OverlayRig {
    std::shared_ptr<platform::SystemClock> clock = std::make_shared<platform::SystemClock>();
    std::shared_ptr<sim::SimScheduler> scheduler = std::make_shared<sim::SimScheduler>();
    std::shared_ptr<HelpWindow> window = std::make_shared<HelpWindow>();
    std::shared_ptr<HelpPanel> panel = HelpPanel::make(
        window, {std::make_shared<QueueMainSchedule>(scheduler->mainQueue(), clock),
                 std::make_shared<fixtures::FakeScreens>(), std::make_shared<QtEventMonitor>(clock),
                 std::make_shared<fixtures::FakeActivation>()});
    QWidget mail;

    OverlayRig() {
        mail.setGeometry(0, 0, 200, 200);
        uitest::showWindow(mail);
        // Centred on the right half of the screen, clear of the other window.
        const std::vector<HelpSection> sheet{
            {"Actions", {HelpEntry({KeyLabel::plain("e")}, "Archive", false)}}};
        panel->toggle("Keyboard shortcuts", sheet, platform::AXRect{{400, 0}, {400, 600}});
        EXPECT_TRUE(panel->isVisible());
    }
};

TEST(HelpOverlayMonitor, AKeyTypedInAnotherWindowOfThisApplicationClosesIt) {
    OverlayRig rig;
    QTest::keyClick(rig.mail.windowHandle(), Qt::Key_J);
    EXPECT_FALSE(rig.panel->isVisible());
}

TEST(HelpOverlayMonitor, AClickOnTheOverlayClosesItAndOneInAnotherWindowDoesNot) {
    OverlayRig rig;
    QTest::mouseClick(rig.mail.windowHandle(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(rig.panel->isVisible());
    QTest::mouseClick(rig.window->windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(rig.panel->isVisible());
}

} // namespace
} // namespace kestrova::ui
