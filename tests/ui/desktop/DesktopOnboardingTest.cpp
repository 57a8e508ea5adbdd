#include "app/onboarding/CoachCardPanel.hpp"
#include "support/platform/TemporaryFolder.hpp"
#include "ui/desktop/DesktopProgram.hpp"
#include "ui/desktop/DesktopWindows.hpp"
#include "ui/harness/Screenshots.hpp"
#include "ui/onboarding/AccessibilityView.hpp"
#include "ui/onboarding/CoachCardWindow.hpp"
#include "ui/onboarding/WelcomeView.hpp"
#include "ui/ports/ScreenCoordinates.hpp"
#include "ui/simulatedmail/ShownMail.hpp"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace kestrova::uitest {
namespace {

/// Grants Accessibility as a person does: from the simulated Mail's Simulation menu.
bool grantFromMailsMenu(ui::DesktopProgram& program) {
    for (QAction* action : program.window().findChildren<QAction*>()) {
        if (action->text() == QStringLiteral("Grant Accessibility Access")) {
            action->trigger();
            return true;
        }
    }
    return false;
}

TEST(DesktopOnboarding, AnUntrustedFirstStartLeadsFromTheGrantToTheTourOverMail) {
    TemporaryFolder home;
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
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (accessibility = windowWith<ui::AccessibilityView>()) != nullptr; },
                        uitest::windowPatience));
    program.window().show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == accessibility; },
                                uitest::windowPatience))
        << "the Accessibility window comes up above Mail's with the keyboard";
    saveScreenshot(*accessibility, "Accessibility");
    EXPECT_FALSE(program.engine().isTapInstalled());

    ASSERT_TRUE(grantFromMailsMenu(program));
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.engine().isTapInstalled(); }, uitest::windowPatience))
        << "the engine starts on the grant";
    ASSERT_TRUE(QTest::qWaitFor([&] { return click(accessibility, QStringLiteral("Next")); },
                                uitest::windowPatience));

    ui::CoachCardWindow* card = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return (card = dynamic_cast<ui::CoachCardWindow*>(windowWith<ui::CoachCardWindow>())) != nullptr;
        },
        uitest::windowPatience));
    const ui::ScreenCoordinates screen = ui::ScreenCoordinates::current();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const platform::AXRect mail = screen.fromQt(program.window().frameGeometry());
            return card->geometry() == screen.toQt(CoachCardPanel::frame(mail, card->fittingHeight()));
        },
        uitest::windowPatience))
        << "the tour's coach card stands over the simulated Mail";
    saveScreenshot(*card, "Tour");
}

} // namespace
} // namespace kestrova::uitest
