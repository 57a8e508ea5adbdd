/*
 * Walks a first start from the Welcome window through the Accessibility grant to the tour, and
 * checks when the tour's card stands over Mail and when it gives way to the help overlay or the
 * Settings window. Each test builds and launches its own program and shows Mail's window only
 * after Welcome has been answered. Later steps are polled for, because windows come, go and take
 * the keyboard through the event loop.
 */
#include "app/onboarding/CoachCardPanel.hpp"
#include "app/onboarding/FirstRunController.hpp"
#include "support/platform/TemporaryFolder.hpp"
#include "ui/desktop/DesktopProgram.hpp"
#include "ui/desktop/DesktopWindows.hpp"
#include "ui/harness/Screenshots.hpp"
#include "ui/help/HelpWindow.hpp"
#include "ui/onboarding/AccessibilityView.hpp"
#include "ui/onboarding/CoachCardWindow.hpp"
#include "ui/onboarding/WelcomeView.hpp"
#include "ui/ports/ScreenCoordinates.hpp"
#include "ui/settings/SettingsWindow.hpp"
#include "ui/simulatedmail/ShownMail.hpp"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace kestrova::uitest {
namespace {

/// Grants Accessibility as a person does: from the simulated Mail's Simulation menu.
bool grantFromMailsMenu(ui::DesktopProgram& program) {
    // Finds the action by its text and triggers it without opening the menu. False means that no
    // action has that text, which the caller's assertion turns into a failure.
    for (QAction* action : program.window().findChildren<QAction*>()) {
        if (action->text() == QStringLiteral("Grant Accessibility Access")) {
            action->trigger();
            return true;
        }
    }
    return false;
}

TEST(DesktopOnboarding, AnUntrustedFirstStartLeadsFromTheGrantToTheTourOverMail) {
    // Declared before the program, so it is destroyed after it: the settings, log and runtime
    // folders exist as long as the program does.
    TemporaryFolder home;
    // Starting untrusted brings up the Accessibility window after Welcome. The other tests leave
    // this field at its default and wait for the coach card straight after Continue.
    ui::DesktopProgram program{{.trusted = false,
                                .settingsFolder = home.path() / "settings",
                                .logFolder = home.path() / "log",
                                .runtimeFolder = home.path() / "runtime"}};
    program.window().setGeometry(120, 90, 1100, 760);
    ASSERT_TRUE(program.launch());

    QWidget* welcome = windowWith<ui::WelcomeView>();
    ASSERT_NE(welcome, nullptr);
    ASSERT_TRUE(click(welcome, QStringLiteral("Continue")));
    QWidget* accessibility = nullptr;
    // The condition also stores what it finds, so the pointer used below comes from the poll that
    // succeeded.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (accessibility = windowWith<ui::AccessibilityView>()) != nullptr; },
                        uitest::windowPatience));
    // Shown only once the Accessibility window exists, so Mail's window arrives second and could
    // take the keyboard from it, which the next check rules out.
    program.window().show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == accessibility; },
                                uitest::windowPatience))
        << "the Accessibility window comes up above Mail's with the keyboard";
    saveScreenshot(*accessibility, "Accessibility");
    // Has to be checked before the grant; otherwise the wait for the tap below would not show that
    // the grant started the engine.
    EXPECT_FALSE(program.engine().isTapInstalled());

    ASSERT_TRUE(grantFromMailsMenu(program));
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.engine().isTapInstalled(); }, uitest::windowPatience))
        << "the engine starts on the grant";
    // The click is itself the condition: it is tried again until it succeeds, and the wait ends
    // with that first success.
    ASSERT_TRUE(QTest::qWaitFor([&] { return click(accessibility, QStringLiteral("Next")); },
                                uitest::windowPatience));

    ui::CoachCardWindow* card = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // windowWith gives a plain widget, and the card's own type is needed for its fitting
            // height. While no card shows, the cast passes the null on and the wait continues.
            return (card = dynamic_cast<ui::CoachCardWindow*>(windowWith<ui::CoachCardWindow>())) != nullptr;
        },
        uitest::windowPatience));
    const ui::ScreenCoordinates screen = ui::ScreenCoordinates::current();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The expected place is worked out in the platform's coordinates from Mail's frame,
            // then turned back into Qt's. Both frames are read anew on each poll, since window and
            // card may still be settling.
            const platform::AXRect mail = screen.fromQt(program.window().frameGeometry());
            return card->geometry() == screen.toQt(CoachCardPanel::frame(mail, card->fittingHeight()));
        },
        uitest::windowPatience))
        << "the tour's coach card stands over the simulated Mail";
    saveScreenshot(*card, "Tour");
}

// The tour's last key opens the help overlay, whose columns reach into the corner where the card
// stands: the card with the login question waits until the overlay closes.
TEST(DesktopOnboarding, TheLoginQuestionWaitsUntilTheHelpOverlayCloses) {
    TemporaryFolder home;
    ui::DesktopProgram program{{.settingsFolder = home.path() / "settings",
                                .logFolder = home.path() / "log",
                                .runtimeFolder = home.path() / "runtime"}};
    ASSERT_TRUE(program.launch());
    QWidget* welcome = windowWith<ui::WelcomeView>();
    ASSERT_NE(welcome, nullptr);
    ASSERT_TRUE(click(welcome, QStringLiteral("Continue")));
    program.window().show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowWith<ui::CoachCardWindow>() != nullptr; },
                                uitest::windowPatience));
    // The keys below are meant for the engine, so its tap must be in place before the first is
    // typed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.engine().isTapInstalled(); }, uitest::windowPatience));
    // Handles posted events before and after the key, then waits until the gate holds no Command,
    // so the next key does not arrive while the last one is still being carried out.
    const auto typeIntoMail = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QCoreApplication::sendPostedEvents();
        QTest::keyClick(&program.window(), key, modifiers);
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !program.engine().gate().hasPendingCommand(); },
                                    uitest::windowPatience));
    };
    for (const Qt::Key key : {Qt::Key_J, Qt::Key_K, Qt::Key_E}) {
        typeIntoMail(key);
    }
    typeIntoMail(Qt::Key_Question, Qt::ShiftModifier);
    ASSERT_TRUE(
        QTest::qWaitFor([] { return windowWith<ui::HelpWindow>() != nullptr; }, uitest::windowPatience));
    // While the card is hidden no window tells that the question is due, so the controller is
    // asked directly.
    const auto* onboarding = dynamic_cast<const FirstRunController*>(program.delegate().onboarding().get());
    ASSERT_NE(onboarding, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Both parts are needed. Without content waiting to be shown, the missing card below
            // could simply mean that the tour is over, not that the overlay holds the question
            // back.
            return onboarding->completed().contains(OnboardingStep::tour) && onboarding->hasCoachContent();
        },
        uitest::windowPatience))
        << "the tour ends and the login question comes";
    EXPECT_EQ(windowWith<ui::CoachCardWindow>(), nullptr) << "no card lies over the help overlay";

    typeIntoMail(Qt::Key_Escape);
    ASSERT_TRUE(
        QTest::qWaitFor([] { return windowWith<ui::HelpWindow>() == nullptr; }, uitest::windowPatience));
    QWidget* card = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (card = windowWith<ui::CoachCardWindow>()) != nullptr; },
                                uitest::windowPatience))
        << "the card comes back once the overlay closes";
    // A missing card has already failed the check above; testing for null first keeps click from
    // being called without a window.
    EXPECT_TRUE(card == nullptr || click(card, QStringLiteral("Not Now"))) << "it asks about login";
}

// A second start during the tour brings the Settings window in front of Mail's with the keyboard;
// the card, which belongs to Mail's window and stands above every window, must not cover it.
TEST(DesktopOnboarding, TheTourCardStepsAsideWhileTheSettingsWindowHasTheKeyboard) {
    TemporaryFolder home;
    ui::DesktopProgram program{{.settingsFolder = home.path() / "settings",
                                .logFolder = home.path() / "log",
                                .runtimeFolder = home.path() / "runtime"}};
    ASSERT_TRUE(program.launch());
    ASSERT_TRUE(click(windowWith<ui::WelcomeView>(), QStringLiteral("Continue")));
    program.window().show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowWith<ui::CoachCardWindow>() != nullptr; },
                                uitest::windowPatience));

    // Opens Settings directly, in place of an actual second start of the program.
    program.delegate().settingsWindow()->show(std::nullopt);
    QWidget* settings = windowWith<ui::SettingsWindow>();
    ASSERT_NE(settings, nullptr);
    // Settings must have the keyboard before the card is looked for, because that is what should
    // make the card step aside.
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings));
    EXPECT_TRUE(
        QTest::qWaitFor([] { return windowWith<ui::CoachCardWindow>() == nullptr; }, uitest::windowPatience))
        << "the card stands over the Settings window";

    // Settings is not closed here; only the keyboard goes back to Mail. The card's return
    // therefore depends on which window is active, not on whether Settings is open.
    program.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&program.window()));
    EXPECT_TRUE(
        QTest::qWaitFor([] { return windowWith<ui::CoachCardWindow>() != nullptr; }, uitest::windowPatience))
        << "the card comes back with Mail's keyboard";
}

} // namespace
} // namespace kestrova::uitest
