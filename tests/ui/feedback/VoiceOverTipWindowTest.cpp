/*
 * Shows the VoiceOver tip through its panel on a fake 1440 by 900 screen, checks the window's
 * size, place and labels, then clicks the button that hides it.
 */
#include "ui/feedback/VoiceOverTipWindow.hpp"

#include "app/feedback/VoiceOverTipPanel.hpp"
#include "app/ports/QueueMainSchedule.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/app/FakeScreens.hpp"
#include "ui/harness/Screenshots.hpp"

#include <QLabel>
#include <gtest/gtest.h>
#include <memory>

namespace kestrova::ui {
namespace {

TEST(VoiceOverTipWindow, ShowsTheTipCentredAndHidesOnGotIt) {
    sim::SimScheduler scheduler;
    auto screens = std::make_shared<fixtures::FakeScreens>();
    screens->all = {fixtures::screenAt(0, 0, 1440, 900, 25)};
    auto window = std::make_shared<VoiceOverTipWindow>();
    // The clock pointer is a shared_ptr with no owner, so it never deletes the scheduler on the
    // stack. The scheduler is declared first and so outlives the panel that uses it.
    const auto panel = VoiceOverTipPanel::make(
        window,
        {std::make_shared<QueueMainSchedule>(
             scheduler.mainQueue(), std::shared_ptr<platform::Clock>(std::shared_ptr<void>(), &scheduler)),
         screens});

    panel->show();
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->width(), 400);
    EXPECT_GT(window->height(), 80) << "title, two lines of tip and the button row";
    // Centred across the screen: (1440 - 400) / 2 = 520.
    EXPECT_EQ(window->x(), 520);
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("VoiceOver is on"));
    EXPECT_EQ(labels[1]->textFormat(), Qt::PlainText);
    uitest::saveScreenshot(*window, "tip");

    window->gotIt().click();
    EXPECT_FALSE(window->isVisible());
}

} // namespace
} // namespace kestrova::ui
