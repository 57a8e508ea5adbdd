/*
 * Launches the desktop program without the Accessibility grant and checks when the pill reporting
 * that is on screen, where it lies and what its button opens. The fixture first stores finished
 * onboarding in a settings folder, then builds the program on that same folder. Both tests dismiss
 * the Accessibility window with Not Now, show the simulated Mail window and poll for the pill
 * while the event loop runs. After that one test turns the grant on, and the other moves the
 * keyboard to Settings and back.
 */
#include "app/instance/SingleInstance.hpp"
#include "app/status/ProblemPillPanel.hpp"
#include "core/onboarding/OnboardingStep.hpp"
#include "platform/defaults/FileUserDefaults.hpp"
#include "platform/log/CapturingSystemLog.hpp"
#include "support/platform/TemporaryFolder.hpp"
#include "ui/desktop/DesktopProgram.hpp"
#include "ui/desktop/DesktopWindows.hpp"
#include "ui/harness/Screenshots.hpp"
#include "ui/onboarding/AccessibilityView.hpp"
#include "ui/ports/ScreenCoordinates.hpp"
#include "ui/settings/SettingsWindow.hpp"
#include "ui/simulatedmail/ShownMail.hpp"
#include "ui/status/ProblemPillWindow.hpp"

#include <QTest>
#include <gtest/gtest.h>

namespace kestrova::uitest {
namespace {

/// The desktop program started without Accessibility by a user who finished onboarding before.
struct DesktopProblemPill : ::testing::Test {
    // Declared before the program, so it is destroyed after it and the folders outlast their user.
    TemporaryFolder home;
    // A pointer, because the program may be built only once the settings are stored.
    std::unique_ptr<ui::DesktopProgram> program;

    void SetUp() override {
        platform::FileUserDefaults defaults(home.path() / "settings",
                                            std::string(SingleInstance::fallbackBundleIdentifier),
                                            std::make_shared<platform::CapturingSystemLog>());
        defaults.setValue(std::string(OnboardingSteps::defaultsKey),
                          OnboardingSteps::stored({OnboardingStep::welcome, OnboardingStep::accessibility,
                                                   OnboardingStep::tour, OnboardingStep::loginItem}));
        program = std::make_unique<ui::DesktopProgram>(
            ui::DesktopProgram::Options{.trusted = false,
                                        .settingsFolder = home.path() / "settings",
                                        .logFolder = home.path() / "log",
                                        .runtimeFolder = home.path() / "runtime"});
        program->window().setGeometry(120, 90, 1100, 760);
        ASSERT_TRUE(program->launch());
    }

    // Looks the pill up anew on each call and answers null while none is found, which is what the
    // tests poll for; a kept pointer could outlive the window.
    ui::ProblemPillWindow* pill() {
        return dynamic_cast<ui::ProblemPillWindow*>(windowWith<ui::ProblemPillWindow>());
    }
    /// Where the pill belongs over the simulated Mail's window as it stands now.
    QRect expected(const ui::ProblemPillWindow& shown) {
        // The placement rule works on platform rectangles, so Mail's Qt frame is converted, the
        // rule applied and the result converted back. The pill's own size goes in, so the test
        // needs no fixed width.
        const ui::ScreenCoordinates screen = ui::ScreenCoordinates::current();
        const platform::AXRect mail = screen.fromQt(program->window().frameGeometry());
        return screen.toQt(ProblemPillPanel::frame(
            mail, {double(shown.geometry().width()), double(shown.geometry().height())}));
    }
};

TEST_F(DesktopProblemPill, ThePillSaysAccessibilityIsOffOverMailUntilTheGrantAndTurnOnAsksForIt) {
    QWidget* accessibility = windowWith<ui::AccessibilityView>();
    ASSERT_NE(accessibility, nullptr) << "a finished onboarding asks for the grant at launch";
    // The click is itself the polled condition, repeated until it reports success.
    ASSERT_TRUE(QTest::qWaitFor([&] { return click(accessibility, QStringLiteral("Not Now")); },
                                uitest::windowPatience));

    program->window().show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return pill() != nullptr; }, uitest::windowPatience));
    EXPECT_EQ(pill()->message().text(), QStringLiteral("Kestrova keys are off. Accessibility is off."));
    // Both sides are read afresh at each poll, and the null check covers a pill that goes away
    // between polls.
    EXPECT_TRUE(QTest::qWaitFor([this] { return pill() && pill()->geometry() == expected(*pill()); },
                                uitest::windowPatience))
        << "centred on Mail's window, 64 points below its top";
    saveScreenshot(*pill(), "AccessibilityOff");

    pill()->button().click();
    ASSERT_TRUE(QTest::qWaitFor([] { return windowWith<ui::AccessibilityView>() != nullptr; },
                                uitest::windowPatience))
        << "Turn On opens the Accessibility window";

    // Only the simulated grant changes here; the test does not touch the pill, so the program has
    // to notice by itself.
    program->simulated().ax.setTrusted(true);
    EXPECT_TRUE(QTest::qWaitFor([this] { return pill() == nullptr; }, uitest::windowPatience))
        << "gone with the problem";
}

TEST_F(DesktopProblemPill, ThePillStepsAsideWhileTheSettingsWindowHasTheKeyboard) {
    QWidget* accessibility = windowWith<ui::AccessibilityView>();
    ASSERT_NE(accessibility, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return click(accessibility, QStringLiteral("Not Now")); },
                                uitest::windowPatience));
    program->window().show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return pill() != nullptr; }, uitest::windowPatience));

    program->delegate().settingsWindow()->show(std::nullopt);
    QWidget* settings = windowWith<ui::SettingsWindow>();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings));
    EXPECT_TRUE(QTest::qWaitFor([this] { return pill() == nullptr; }, uitest::windowPatience))
        << "the pill stands over the Settings window";

    // Settings is left open, so the pill's return follows from the keyboard moving back and not
    // from that window closing.
    program->window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&program->window()));
    EXPECT_TRUE(QTest::qWaitFor([this] { return pill() != nullptr; }, uitest::windowPatience))
        << "the pill comes back with Mail's keyboard";
}

} // namespace
} // namespace kestrova::uitest
