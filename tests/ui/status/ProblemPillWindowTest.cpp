/*
 * Shows two problems in turn through the panel that drives the pill window, then reads the
 * window's own widgets to see what reached them. The first problem offers an action, so a click on
 * its button must come back to the handler. The second offers none, so the button disappears and
 * the window shrinks.
 */
#include "ui/status/ProblemPillWindow.hpp"

#include "app/ports/QueueMainSchedule.hpp"
#include "app/status/ProblemPillPanel.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/app/RecordingFeedbackPorts.hpp"
#include "ui/harness/Screenshots.hpp"

#include <gtest/gtest.h>
#include <memory>

namespace kestrova::ui {
namespace {

TEST(ProblemPillWindow, ShowsTheLineAndTheButtonOnlyWhenTheProblemHasOne) {
    auto window = std::make_shared<ProblemPillWindow>();
    sim::SimScheduler scheduler;
    // The clock pointer shares no ownership: it is built on an empty shared_ptr and merely points
    // at the scheduler on the stack. The scheduler therefore has to be declared before the pill,
    // so that it is destroyed after it.
    const auto pill = ProblemPillPanel::make(
        window,
        {std::make_shared<QueueMainSchedule>(
             scheduler.mainQueue(), std::shared_ptr<platform::Clock>(std::shared_ptr<void>(), &scheduler)),
         std::make_shared<fixtures::RecordingAnnouncer>()});
    int clicks = 0;
    pill->setOnAction([&clicks](const ProblemPill&) { ++clicks; });

    pill->show(ProblemPill::accessibilityLost(), {{0, 0}, {1000, 800}});
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->message().text(), QStringLiteral("Kestrova keys are off. Accessibility is off."));
    EXPECT_EQ(window->message().textFormat(), Qt::PlainText);
    EXPECT_TRUE(window->button().isVisible());
    EXPECT_EQ(window->button().text(), QStringLiteral("Turn On"));
    EXPECT_EQ(window->accessibleName(), window->message().text());
    uitest::saveScreenshot(*window, "accessibility");
    const int withButton = window->width();
    window->button().click();
    EXPECT_EQ(clicks, 1);

    pill->show(ProblemPill::selfCheckFailed(1), {{0, 0}, {1000, 800}});
    EXPECT_FALSE(window->button().isVisible());
    EXPECT_EQ(window->message().text(), QStringLiteral("1 Kestrova Command is off. Mail has changed."));
    EXPECT_LT(window->width(), withButton) << "a hidden button takes no room";
    uitest::saveScreenshot(*window, "selfcheck");

    pill->hide();
    EXPECT_FALSE(window->isVisible());
}

} // namespace
} // namespace kestrova::ui
