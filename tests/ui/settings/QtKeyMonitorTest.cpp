/*
 * Checks the key monitor that listens to real Qt key events, first alone and then wired into the
 * Settings models. Events are sent to a field in one of two windows; those for the window with the
 * Settings name reach the handler, while the other window keeps its own. A handler that returns
 * true takes the key, so the field under it gets no text. The last two tests follow a key on
 * through a recording, to its end on Escape and to the stored binding on a German layout.
 */
#include "ui/settings/QtKeyMonitor.hpp"

#include "engine/keyboard/LayoutScanner.hpp"
#include "platform/keyboard/XkbKeyboardLayouts.hpp"
#include "support/app/SettingsModelRig.hpp"
#include "ui/panels/KeyEventTranslation.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gmock/gmock.h>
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
    // Must come after its parent window. It is destroyed first and so leaves the parent's list of
    // children; a parent that went first would try to delete this member.
    QLineEdit settingsField{&settings};
    QLineEdit otherField;
};

TEST(QtKeyMonitorTest, TakesTheSettingsWindowsKeysOnceEachAndLetsOtherWindowsKeysThrough) {
    TwoWindows windows;
    QtKeyMonitor monitor;
    std::vector<MonitoredKeyDown> heard;
    platform::Subscription subscription = monitor.addLocalKeyDownMonitor([&](const MonitoredKeyDown& event) {
        heard.push_back(event);
        // Returning true is what keeps the A typed below out of the settings field.
        return true;
    });

    QTest::keyClick(&windows.settingsField, Qt::Key_Escape, Qt::ControlModifier);
    QTest::keyClick(&windows.settingsField, Qt::Key_A);
    QTest::keyClick(&windows.otherField, Qt::Key_B);

    // Three keys were clicked, each a press and a release. Two entries mean one per press in the
    // Settings window, with no releases and nothing from the other window.
    ASSERT_EQ(heard.size(), 2U);
    // keyClick() gives no native key code, so 53 has to come from Qt::Key_Escape itself. Qt's
    // Control modifier arrives as command.
    EXPECT_EQ(heard[0].press.keyCode, 53);
    EXPECT_EQ(heard[0].press.modifiers, Modifiers{Modifiers::command});
    EXPECT_EQ(heard[0].window, "KestrovaSettings");
    EXPECT_TRUE(windows.settingsField.text().isEmpty());
    EXPECT_EQ(windows.otherField.text(), "b");

    subscription.cancel();
    // With the subscription cancelled the same window's keys reach its field again, so c is typed
    // and the count stays at two.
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
        // Built by hand because keyClick() can't set the auto-repeat flag. No release is sent in
        // between, as with a key held down.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), isRepeat);
        QApplication::sendEvent(&windows.settingsField, &press);
    }

    EXPECT_EQ(repeats, (std::vector<bool>{false, true, true}));
}

/// The rig's Settings models, with the real monitor in place of its fake one.
struct RealMonitorModels {
    // Declared first because the models below are made with this monitor; it is then also
    // destroyed after the rig and the models.
    QtKeyMonitor monitor;
    fixtures::SettingsModelRig settings;
    std::shared_ptr<SettingsPaneModels> recorded = SettingsPaneModels::make(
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
};

TEST(QtKeyMonitorTest, EscapeInTheSettingsWindowReachesTheModelAndEndsItsRecording) {
    RealMonitorModels models;
    auto& recorded = models.recorded;
    TwoWindows windows;
    recorded->keymap->startRecording(KeymapRecording::Target::newKey(Command::archive));

    // The same key is first sent to the other window, where it must leave the recording alone, so
    // that the second Escape is known to be the one that ends it.
    QTest::keyClick(&windows.otherField, Qt::Key_Escape);
    EXPECT_TRUE(recorded->keymap->recording());
    QTest::keyClick(&windows.settingsField, Qt::Key_Escape);
    EXPECT_FALSE(recorded->keymap->recording());
    EXPECT_FALSE(recorded->recorder->hasKeyMonitor());
}

TEST(QtKeyMonitorTest, RecordingOnGermanBindsTheCharacterOfTheKeyPressed) {
    RealMonitorModels models;
    platform::XkbKeyboardLayouts layouts({"de", ""});
    const LayoutScanner layout(layouts, models.settings.scheduler.mainQueue());
    // Replaces the layout the models read before the recording starts, so the press below is
    // looked up on the German one.
    models.settings.reads->layout = layout.fallback();
    TwoWindows windows;
    models.recorded->keymap->startRecording(KeymapRecording::Target::newKey(Command::archive));

    // The key labelled Z on a German keyboard is where Y is on a US one.
    constexpr quint32 keyLabelledZ = 21 + xkbKeyCodeOffset;
    // This form of the constructor carries a native scan code, so the monitor can tell which
    // position was pressed. Read by the US layout, that position would give y and the check below
    // would fail.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, keyLabelledZ, 0, 0, QStringLiteral("z"));
    QApplication::sendEvent(&windows.settingsField, &press);
    // Runs the work waiting on the virtual scheduler before the store is read.
    models.settings.scheduler.runUntilIdle();

    EXPECT_FALSE(models.recorded->keymap->recording());
    EXPECT_THAT(models.settings.store->current().effectiveKeymap().bindings(Command::archive),
                ::testing::Contains(KeyBinding::key("z")));
}

} // namespace
} // namespace kestrova::ui
