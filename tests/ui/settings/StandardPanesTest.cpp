/*
 * Opens the program's real panes in the Settings window and checks that they are drawn there and
 * follow changes made elsewhere. The changes come from outside the pane being read, from the
 * system version or from a chord recorded on another pane, so these tests cover the path through
 * the shared models back to the pane.
 */
#include "ui/settings/StandardPanes.hpp"

#include "support/core/keys/LayoutFixtures.hpp"
#include "support/ui/FakeSettingsPane.hpp"
#include "ui/harness/Screenshots.hpp"
#include "ui/settings/BehaviorPane.hpp"
#include "ui/settings/ChordRowView.hpp"
#include "ui/settings/FormPage.hpp"
#include "ui/settings/FormRow.hpp"
#include "ui/settings/KestrovaPane.hpp"
#include "ui/settings/KeymapPaneView.hpp"
#include "ui/settings/SettingsWindowRig.hpp"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

using Pane = SettingsPaneID;

struct ProgramRig : SettingsWindowRig {
    ProgramRig() : SettingsWindowRig({.makers = programPanes}) {}
};

TEST(StandardPanesTest, EveryPaneButSnippetsIsDrawnInTheWindow) {
    ProgramRig rig;
    for (const Pane pane :
         {Pane::kestrova, Pane::keymap, Pane::quickFiles, Pane::behavior, Pane::updates, Pane::diagnostics}) {
        rig.controller->show(pane);
        rig.settle();
        // The qualified name is needed, because the local `title` already hides the function in
        // its own initialiser.
        const std::string title(kestrova::title(pane));
        EXPECT_EQ(dynamic_cast<FakeSettingsPane*>(rig.window().shownPane()), nullptr) << title;
        uitest::saveScreenshot(rig.window(), "window-" + title);
    }
}

TEST(StandardPanesTest, TheBehaviorPaneAsksTheRunningSystemWhetherSnoozeHasASection) {
    ProgramRig rig;
    // Major version 26 has no Snooze section and 27 has one, so the two halves of the test stand
    // on either side of the change.
    rig.system.version.major = 26;
    BehaviorPane& pane = rig.show<BehaviorPane>(Pane::behavior);
    EXPECT_EQ(pane.page().shownSections().back(), "Go to Archive");

    rig.system.version.major = 27;
    // A change of the fake system reaches the pane only through a refresh, which is queued and
    // runs in settle().
    rig.controller->refreshSoon();
    rig.settle();
    EXPECT_EQ(pane.page().shownSections().back(), "Snooze");
}

TEST(StandardPanesTest, AShortcutRecordedForThePaletteChangesTheGeneralPanesMenuBarNote) {
    ProgramRig rig;
    rig.settings.reads->layout = LayoutFallback(fixtures::usScan(), {});
    // A copy of the text, so it keeps the old note for the comparison when the pane is redrawn.
    const QString before = rig.show<KestrovaPane>(Pane::kestrova).menuBarRow().secondLine().text();
    KeymapPaneView& keymap = rig.show<KeymapPaneView>(Pane::keymap);
    // Starts the recording. Settling afterwards lets it take hold before the key press is sent.
    QTest::mouseClick(&keymap.chordRow(ChordAction::commandPalette)->change(), Qt::LeftButton);
    rig.settle();
    KeyPress press;
    press.keyCode = 35; // P
    press.modifiers = Modifiers{Modifiers::control, Modifiers::command};
    // False means that the press was swallowed: the recorder took it, and it does not go on to the
    // window.
    EXPECT_FALSE(rig.settings.keyMonitor.send({press, std::string(kestrova::SettingsWindow::windowID)}))
        << "recorded";
    rig.settle();

    const QString after = rig.show<KestrovaPane>(Pane::kestrova).menuBarRow().secondLine().text();
    EXPECT_NE(after, before);
    EXPECT_TRUE(after.contains("⌃⌘P")) << after.toStdString();
}

} // namespace
} // namespace kestrova::ui
