/*
 * Places a coach card over a simulated Mail window and checks that it keeps up when that window
 * moves and changes size. A watcher's snapshot goes through the callback set in `startWatching`,
 * which shows or hides the card, and the test polls `follows` to compare the card's geometry with
 * the place computed from the window. The window must be exposed before the watching starts.
 */
#include "app/onboarding/CoachCardPanel.hpp"
#include "app/onboarding/WindowListMailWatcher.hpp"
#include "app/ports/QueueMainSchedule.hpp"
#include "platform/clock/SystemClock.hpp"
#include "support/app/RecordingFeedbackPorts.hpp"
#include "ui/desktop/DesktopProgramRig.hpp"
#include "ui/harness/Screenshots.hpp"
#include "ui/onboarding/CoachCardWindow.hpp"
#include "ui/ports/QtMainQueue.hpp"
#include "ui/ports/ScreenCoordinates.hpp"

namespace kestrova::uitest {
namespace {

/// A coach card over the desktop program's simulated Mail, placed from a Mail watcher's reports
/// as the application places it.
struct DesktopCoachCard : DesktopProgramRig {
    std::shared_ptr<ui::QtMainQueue> mainQueue = std::make_shared<ui::QtMainQueue>();
    std::shared_ptr<ui::CoachCardWindow> window = std::make_shared<ui::CoachCardWindow>();
    std::shared_ptr<CoachCardPanel> card = CoachCardPanel::make(
        {window, std::make_shared<QueueMainSchedule>(mainQueue, std::make_shared<platform::SystemClock>()),
         std::make_shared<fixtures::RecordingAnnouncer>()});
    std::shared_ptr<WindowListMailWatcher> watcher =
        WindowListMailWatcher::make({program.simulated().workspace, program.simulated().events, mainQueue});

    void startWatching() {
        watcher->setOnChange([this](const MailSnapshot& snapshot) {
            // Both are needed: the frame is optional and is dereferenced in the call below.
            if (snapshot.isFrontmost && snapshot.windowFrame) {
                card->show(CoachContent::step(0, TourStep::all()), *snapshot.windowFrame);
            } else {
                card->orderOut();
            }
        });
        watcher->start();
    }
    /// Where the card belongs over the simulated Mail's window as it stands now.
    QRect expected() {
        // The window's Qt frame is turned into the coordinates the panel computes in, and the
        // result back into Qt's. It is worked out anew at each poll, so it tracks a moving window.
        const ui::ScreenCoordinates screen = ui::ScreenCoordinates::current();
        const platform::AXRect mail = screen.fromQt(program.window().frameGeometry());
        return screen.toQt(CoachCardPanel::frame(mail, window->fittingHeight()));
    }
    bool follows() { return window->isVisible() && window->geometry() == expected(); }
};

TEST_F(DesktopCoachCard, AShownCardFollowsTheSimulatedMailsWindow) {
    program.window().setGeometry(120, 90, 1100, 760);
    program.window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&program.window()));
    startWatching();
    ASSERT_TRUE(QTest::qWaitFor([this] { return follows(); }, uitest::windowPatience));
    saveScreenshot(*window, "CoachCardOverMail");

    program.window().move(200, 140);
    // Checked before waiting, so that the wait below can only pass by the card moving, not by its
    // old place still being right.
    EXPECT_FALSE(follows());
    EXPECT_TRUE(QTest::qWaitFor([this] { return follows(); }, uitest::windowPatience))
        << "moved with Mail's window";

    program.window().resize(1300, 700);
    EXPECT_TRUE(QTest::qWaitFor([this] { return follows(); }, uitest::windowPatience))
        << "moved with Mail's resized window";
}

} // namespace
} // namespace kestrova::uitest
