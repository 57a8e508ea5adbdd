#include "app/help/HelpPanel.hpp"
#include "app/ports/QueueMainSchedule.hpp"
#include "core/keymap/HelpSheet.hpp"
#include "platform/clock/SystemClock.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/app/FakeActivation.hpp"
#include "support/app/FakeScreens.hpp"
#include "ui/harness/Screenshots.hpp"
#include "ui/harness/Typing.hpp"
#include "ui/help/HelpWindow.hpp"
#include "ui/ports/QtEventMonitor.hpp"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <fmt/format.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kestrova::ui {
namespace {

/// The overlay over the Qt event monitor, beside another window: one of this application, or of
/// another one shown in this process, as the simulated Mail's in the desktop program.
struct OverlayRig {
    /// A short sheet, centred on the right half of the screen, clear of the other window.
    static inline const std::vector<HelpSection> shortSheet{
        {"Actions", {HelpEntry({KeyLabel::plain("e")}, "Archive", false)}}};

    std::shared_ptr<platform::SystemClock> clock = std::make_shared<platform::SystemClock>();
    std::shared_ptr<sim::SimScheduler> scheduler = std::make_shared<sim::SimScheduler>();
    std::shared_ptr<HelpWindow> window = std::make_shared<HelpWindow>();
    QWidget mail;
    /// Whether `mail` is another application's window, and that application's received keys.
    bool mailIsAnotherApplication = false;
    std::function<void()> keyReceived;
    std::shared_ptr<HelpPanel> panel = HelpPanel::make(
        window, {std::make_shared<QueueMainSchedule>(scheduler->mainQueue(), clock),
                 std::make_shared<fixtures::FakeScreens>(),
                 std::make_shared<QtEventMonitor>(
                     clock, QtEventMonitor::OtherApplications{.ownsWindow =
                                                                  [this](const QWidget& shown) {
                                                                      return mailIsAnotherApplication &&
                                                                             &shown == &mail;
                                                                  },
                                                              .watchKeyDowns =
                                                                  [this](std::function<void()> keyDown) {
                                                                      keyReceived = std::move(keyDown);
                                                                      return platform::Subscription(
                                                                          [this] { keyReceived = nullptr; });
                                                                  }}),
                 std::make_shared<fixtures::FakeActivation>()});

    explicit OverlayRig(const std::vector<HelpSection>& sheet = shortSheet,
                        const platform::AXRect& area = {{400, 0}, {400, 600}},
                        bool anotherApplication = false)
        : mailIsAnotherApplication(anotherApplication) {
        mail.setGeometry(0, 0, 200, 200);
        uitest::showWindow(mail);
        panel->toggle("Keyboard shortcuts", sheet, area);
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

// Kestrova's tap decides about a key typed into another application's window (the simulated Mail's);
// the overlay closes once that application receives it, or on a click there.
TEST(HelpOverlayMonitor, AnotherApplicationsWindowClosesItWithTheKeysItReceivesAndWithAClick) {
    {
        OverlayRig rig(OverlayRig::shortSheet, {{400, 0}, {400, 600}}, true);
        QTest::keyClick(rig.mail.windowHandle(), Qt::Key_J);
        EXPECT_TRUE(rig.panel->isVisible()) << "a key on its way to the tap";
        ASSERT_TRUE(rig.keyReceived);
        // Held apart from the subscription, which the closing overlay ends.
        const std::function<void()> received = rig.keyReceived;
        received();
        EXPECT_FALSE(rig.panel->isVisible()) << "the key reached the other application";
        EXPECT_FALSE(rig.keyReceived) << "the overlay no longer watches";
    }
    OverlayRig rig(OverlayRig::shortSheet, {{400, 0}, {400, 600}}, true);
    QTest::mouseClick(rig.mail.windowHandle(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_FALSE(rig.panel->isVisible());
}

/// One turn of a wheel or stroke of a touchpad, as the window system hands it to a window.
struct Turn {
    QPoint angle;
    QPoint pixels{};
    Qt::KeyboardModifiers modifiers{};
};

void turn(QWidget& window, const QPoint& at, const Turn& turn) {
    QWheelEvent event(at, window.mapToGlobal(at), turn.pixels, turn.angle, Qt::NoButton, turn.modifiers,
                      Qt::NoScrollPhase, false);
    // Spontaneous, as from the window system, so that it travels from the widget under it to its parents.
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(window.windowHandle(), &event);
}

TEST(HelpOverlayMonitor, OnASmallScreenTheWheelAndTheTouchpadReachTheLastDescriptionAndItStaysOpen) {
    // Short sections whose keys and descriptions side by side are wider than the screen, even in
    // a column of their own: the sheet runs past the sides, not below.
    std::vector<HelpSection> wide;
    for (const char* title : {"First", "Second", "Third"}) {
        wide.push_back({title, {}});
        for (const char* key : {"a", "b", "c"}) {
            wide.back().entries.emplace_back(
                std::vector<KeyLabel>{KeyLabel::plain(key)},
                std::string(title) + " " + key +
                    ": a description long enough to need half the screen's width",
                false);
        }
    }
    wide.front().entries.front() =
        HelpEntry({KeyLabel::plain("a b c d e f g h i j k l m n o p q r s t")}, "A long sequence", false);
    const QPoint wheelDown{0, -120};
    const platform::AXRect small{{0, 0}, {1024, 768}};
    const struct {
        const char* what;
        std::vector<HelpSection> sheet;
        std::vector<Turn> turns;
        platform::AXRect screen;
    } cases[] = {
        {"the wheel, then the wheel with Shift",
         HelpSheet::sections(),
         {{wheelDown}, {wheelDown, {}, Qt::ShiftModifier}},
         small},
        {"touchpad strokes down, then to the right",
         HelpSheet::sections(),
         {{{0, -60}, {0, -30}}, {{-60, 0}, {-30, 0}}},
         small},
        {"the wheel alone, on a sheet that runs only sideways", wide, {{wheelDown}}, small},
        {"the wheel, then the wheel with Shift, on a wide screen",
         HelpSheet::sections(),
         {{wheelDown}, {wheelDown, {}, Qt::ShiftModifier}},
         {{0, 0}, {1280, 720}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        OverlayRig rig(test.sheet, test.screen);
        QScrollArea* area = rig.window->scrollArea();
        ASSERT_NE(area, nullptr);
        const QString last = QString::fromStdString(test.sheet.back().entries.back().description);
        QLabel* description = nullptr;
        for (QLabel* label : area->widget()->findChildren<QLabel*>()) {
            description = label->text() == last ? label : description;
        }
        ASSERT_NE(description, nullptr);
        const auto shown = [&] {
            const QRect where(description->mapTo(area->viewport(), QPoint()), description->size());
            return area->viewport()->rect().contains(where);
        };
        ASSERT_FALSE(shown());
        // Over the title, outside the scroll view, as over the body.
        for (const QPoint at : {QPoint(30, 30), area->geometry().center()}) {
            for (const Turn& each : test.turns) {
                for (int times = 0; times < 40; ++times) {
                    turn(*rig.window, at, each);
                }
            }
            EXPECT_TRUE(shown()) << "turned at " << at.x() << ", " << at.y();
            uitest::saveScreenshot(*rig.window, fmt::format("{}x{}-{}", test.screen.size.width,
                                                            test.screen.size.height, &test - cases));
            area->horizontalScrollBar()->setValue(0);
            area->verticalScrollBar()->setValue(0);
        }
        EXPECT_TRUE(rig.panel->isVisible());
    }
}

} // namespace
} // namespace kestrova::ui
