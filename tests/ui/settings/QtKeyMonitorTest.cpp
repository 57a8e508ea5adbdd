#include "ui/settings/QtKeyMonitor.hpp"

#include "support/app/SettingsModelRig.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace kestrova::ui {
namespace {

/// The Settings window's name on one top-level window and another window beside it, each with a
/// field that has focus.
struct TwoWindows {
    TwoWindows() {
        settings.setObjectName("KestrovaSettings");
        for (QLineEdit* field : {&settingsField, &otherField}) {
            field->setFocus();
        }
    }
    QWidget settings;
    QLineEdit settingsField{&settings};
    QLineEdit otherField;
};

TEST(QtKeyMonitorTest, TakesTheSettingsWindowsKeysOnceEachAndLetsOtherWindowsKeysThrough) {
    TwoWindows windows;
    QtKeyMonitor monitor;
    std::vector<MonitoredKeyDown> heard;
    platform::Subscription subscription = monitor.addLocalKeyDownMonitor([&](const MonitoredKeyDown& event) {
        heard.push_back(event);
        return true;
    });

    QTest::keyClick(&windows.settingsField, Qt::Key_Escape, Qt::ControlModifier);
    QTest::keyClick(&windows.settingsField, Qt::Key_A);
    QTest::keyClick(&windows.otherField, Qt::Key_B);

    ASSERT_EQ(heard.size(), 2U);
    EXPECT_EQ(heard[0].press.keyCode, 53);
    EXPECT_EQ(heard[0].press.modifiers, Modifiers{Modifiers::command});
    EXPECT_EQ(heard[0].window, "KestrovaSettings");
    EXPECT_TRUE(windows.settingsField.text().isEmpty());
    EXPECT_EQ(windows.otherField.text(), "b");

    subscription.cancel();
    QTest::keyClick(&windows.settingsField, Qt::Key_C);
    EXPECT_EQ(heard.size(), 2U);
    EXPECT_EQ(windows.settingsField.text(), "c");
}

TEST(QtKeyMonitorTest, AHeldKeyIsMarkedAsRepeatedAfterItsFirstPress) {
    TwoWindows windows;
    QtKeyMonitor monitor;
    std::vector<bool> repeats;
    platform::Subscription subscription = monitor.addLocalKeyDownMonitor([&](const MonitoredKeyDown& event) {
        repeats.push_back(event.press.isRepeat);
        return true;
    });

    for (const bool isRepeat : {false, true, true}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), isRepeat);
        QApplication::sendEvent(&windows.settingsField, &press);
    }

    EXPECT_EQ(repeats, (std::vector<bool>{false, true, true}));
}

TEST(QtKeyMonitorTest, EscapeInTheSettingsWindowReachesTheModelAndEndsItsRecording) {
    QtKeyMonitor monitor;
    // The rig's parts, with the real monitor in place of its fake one.
    fixtures::SettingsModelRig settings;
    auto recorded = SettingsPaneModels::make(
        {settings.store,
         settings.reads,
         settings.permission,
         nullptr,
         nullptr,
         settings.sync,
         settings.snippets,
         {}},
        {settings.scheduler.mainQueue(), settings.scheduler, *settings.defaults, *settings.systemLog, monitor,
         settings.loginItem, icu::Locale::getUS(), settings.alerts, settings.writes});
    TwoWindows windows;
    recorded->keymap->startRecording(KeymapRecording::Target::newKey(Command::archive));

    QTest::keyClick(&windows.otherField, Qt::Key_Escape);
    EXPECT_TRUE(recorded->keymap->recording());
    QTest::keyClick(&windows.settingsField, Qt::Key_Escape);
    EXPECT_FALSE(recorded->keymap->recording());
    EXPECT_FALSE(recorded->recorder->hasKeyMonitor());
}

} // namespace
} // namespace kestrova::ui
