/*
 * Drives the Keymap pane with clicks and simulated key presses, then checks both what its widgets
 * show and what the models hold. A click or press changes a model, the model's observer marks a
 * redraw as pending, and settle() refreshes the pane. Assertions placed right after the rig's
 * click() or press() therefore see the redrawn widgets. A step that goes around those helpers,
 * such as a dialog button's own click(), has to be followed by settle(). Each test builds its own
 * rig, so no edit carries over to the next.
 */
#include "ui/settings/KeymapPaneView.hpp"

#include "app/settings/SettingsWindow.hpp"
#include "core/panes/KestrovaCard.hpp"
#include "support/app/SettingsModelRig.hpp"
#include "support/core/keys/LayoutFixtures.hpp"
#include "ui/harness/Screenshots.hpp"
#include "ui/harness/TextLines.hpp"
#include "ui/harness/Typing.hpp"
#include "ui/settings/AddKeyChip.hpp"
#include "ui/settings/ChordRowView.hpp"
#include "ui/settings/CommandRow.hpp"
#include "ui/settings/ConfirmationDialog.hpp"
#include "ui/settings/FormLabel.hpp"
#include "ui/settings/FormRow.hpp"
#include "ui/settings/KeyChip.hpp"
#include "ui/settings/NoticeLine.hpp"
#include "ui/settings/RecordingLineView.hpp"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

// Key codes name positions on the keyboard, not characters. The US layout set in the rig is what
// turns 38 into j and 35 into p.
constexpr std::uint16_t keyJ = 38;
constexpr std::uint16_t keyP = 35;

/// The Keymap pane in a window named as the Settings window, over a model that records the
/// window's key presses on the US layout. The pane redraws after every change of a model, as
/// the Settings window has it do. The offscreen platform gives key events no key codes, so the
/// presses go to the key monitor as the Settings window would hand them over.
struct KeymapRig {
    // The observer only sets a flag, so a model can report several changes in a row without the
    // pane redrawing between them. It captures the rig's address, so the rig has to stay where it
    // was built.
    KeymapRig() {
        settings.reads->layout = LayoutFallback(fixtures::usScan(), {});
        SettingsPaneModels& models = settings.make();
        // The same constant goes out with each key that press() sends, so the two have to stay
        // equal for a key to count as this window's.
        window.setObjectName(qString(kestrova::SettingsWindow::windowID));
        window.resize(640, 900);
        auto* column = new QVBoxLayout(&window);
        pane = new KeymapPaneView(*models.keymap, *models.settings, &window);
        column->addWidget(pane);
        models.observe([this] { redrawPending = true; });
        uitest::showWindow(window);
    }
    ~KeymapRig() { window.hide(); }

    SettingsPaneModels& models() { return *settings.models; }
    /// Redraws the pane when a model changed since the last redraw.
    void settle() {
        QCoreApplication::processEvents();
        // The flag is cleared before the refresh, not after it, so a change reported during the
        // refresh stays pending for the next settle() and isn't lost.
        if (std::exchange(redrawPending, false)) {
            pane->refresh();
        }
        // Widgets a redraw added show once their events run.
        QCoreApplication::processEvents();
    }
    // The pane's lookup result is dereferenced unchecked, so the Command must have a row in the
    // pane.
    CommandRow& row(Command command) { return *pane->row(command); }
    ChordRowView& chordRow(ChordAction action) { return *pane->chordRow(action); }
    void click(QAbstractButton& button) {
        QTest::mouseClick(&button, Qt::LeftButton);
        settle();
    }
    void press(std::uint16_t keyCode, Modifiers modifiers = {}) {
        KeyPress press;
        press.keyCode = keyCode;
        press.modifiers = modifiers;
        // The press goes straight to the monitor, past Qt's focus handling, so no widget needs the
        // focus for a test to record a key.
        settings.keyMonitor.send({press, std::string(kestrova::SettingsWindow::windowID)});
        settle();
    }

    // Declared before the window because members are destroyed in reverse order: the window takes
    // its child pane down while the models the pane was built on still exist.
    fixtures::SettingsModelRig settings;
    QWidget window;
    KeymapPaneView* pane = nullptr;
    bool redrawPending = false;
};

TEST(KeymapPaneView, RecordsAKeyFromTheKeyboardAndUndoesTheEditFromItsNotice) {
    KeymapRig rig;
    // A copy and not a reference, as the edit below would otherwise change both sides of the
    // comparison.
    const KeyOverrides before = rig.models().settings->keymap().overrides();
    CommandRow& archive = rig.row(Command::archive);
    EXPECT_EQ(archive.addChip().text(), "+");
    EXPECT_EQ(archive.addChip().toolTip(), "Add another key");

    rig.click(archive.addChip());
    EXPECT_EQ(archive.addChip().text(), "Press a key…");
    ASSERT_TRUE(archive.recordingLine().isVisible());
    EXPECT_EQ(archive.recordingLine().prompt().text(), "Press a key for Archive. Esc cancels.");
    uitest::saveScreenshot(rig.window, "KeymapRecording");

    rig.press(keyJ);
    EXPECT_NE(rig.models().settings->keymap().overrides(), before);
    EXPECT_NE(archive.chip(KeyBinding::key("j")), nullptr);
    EXPECT_FALSE(archive.recordingLine().isVisible());
    ASSERT_TRUE(archive.noticeLine().isVisible());
    // j was the key of Next message in the base keymap, so giving it to Archive leaves that other
    // Command with none. One press thus edits two Commands, and the notice tells of the second.
    EXPECT_EQ(archive.noticeLine().text().text(), "Next message has no key now");
    EXPECT_EQ(archive.noticeLine().undo().text(), "Undo");
    EXPECT_TRUE(archive.resetArrow().isVisible());
    EXPECT_EQ(archive.resetArrow().toolTip(), "Reset to Gmail");
    EXPECT_EQ(archive.resetArrow().accessibleName(), "Reset Archive");
    EXPECT_TRUE(archive.changedDot().isVisible());
    uitest::saveScreenshot(rig.window, "KeymapNotice");

    rig.click(archive.noticeLine().undo());
    // Comparing the whole set of overrides shows that Undo also gives j back to Next message,
    // which a look at Archive's chips alone would not.
    EXPECT_EQ(rig.models().settings->keymap().overrides(), before);
    EXPECT_FALSE(archive.noticeLine().isVisible());
    EXPECT_EQ(archive.chip(KeyBinding::key("j")), nullptr);
}

TEST(KeymapPaneView, ShortcutTitlesKeepToOneLineAndUndoFollowsTheNoticeText) {
    KeymapRig rig;
    const FormLabel& title = rig.chordRow(ChordAction::unsubscribeAndBlock).title();
    EXPECT_TRUE(uitest::onOneLine(title)) << title.text().toStdString() << " is " << title.width() << " wide";

    CommandRow& archive = rig.row(Command::archive);
    rig.click(archive.addChip());
    rig.press(keyJ);
    ASSERT_TRUE(archive.noticeLine().isVisible());
    const QLabel& text = archive.noticeLine().text();
    const QPushButton& undo = archive.noticeLine().undo();
    EXPECT_TRUE(uitest::onOneLine(text));
    // Measures to the end of the drawn text, because a label can be wider than its words. With the
    // text at x 0 and 200 wide, Undo has to start between 206 and 210.
    const int textEnd = text.x() + text.fontMetrics().horizontalAdvance(text.text());
    EXPECT_NEAR(undo.x() - textEnd, 8, 2) << "the Undo button follows its text";
    uitest::saveScreenshot(rig.window, "KeymapNoticeUndo");
}

TEST(KeymapPaneView, ARefusedShortcutStaysUnderItsOwnRowUntilAnAcceptedOneEndsIt) {
    KeymapRig rig;
    ChordRowView& palette = rig.chordRow(ChordAction::commandPalette);
    const std::string noteBefore = KestrovaCard::menuBarIconNote(rig.models().settings->keymap());
    rig.click(palette.change());
    EXPECT_EQ(palette.chip().text(), "Press a shortcut…");

    // A bare j is refused as a shortcut, but the recording stays open. That is why the next press
    // is taken without another click on Change.
    rig.press(keyJ);
    ASSERT_TRUE(palette.recordingLine().isVisible());
    EXPECT_TRUE(palette.recordingLine().refusal().isVisible());
    EXPECT_EQ(namedColor(palette.recordingLine().refusal()), NamedColor::orange);
    EXPECT_FALSE(rig.row(Command::next).recordingLine().isVisible()) << "never under a Command row";
    uitest::saveScreenshot(rig.window, "KeymapRefusal");

    rig.press(keyP, Modifiers{Modifiers::control, Modifiers::command});
    EXPECT_FALSE(palette.recordingLine().isVisible());
    EXPECT_EQ(palette.chip().text(), "⌃⌘P");
    // The note is built from the keymap, so a new palette shortcut has to alter its text without
    // the General pane being open.
    EXPECT_NE(KestrovaCard::menuBarIconNote(rig.models().settings->keymap()), noteBefore)
        << "the General pane's note follows";
    EXPECT_TRUE(palette.resetArrow().isVisible());
    EXPECT_EQ(palette.resetArrow().toolTip(), "Reset to ⌘K");
}

TEST(KeymapPaneView, TheFixedShortcutOffersNothingAndItsChipDoesNothing) {
    KeymapRig rig;
    ChordRowView& send = rig.chordRow(ChordAction::send);
    // isHidden() reads the widget's own hidden state, while isVisible() is also false when a
    // parent is hidden. A true result here means the button itself was hidden.
    EXPECT_TRUE(send.change().isHidden());
    EXPECT_TRUE(send.resetArrow().isHidden());
    EXPECT_EQ(send.chip().toolTip(), "Set with ⌘Return above.");
    rig.click(send.chip());
    EXPECT_EQ(rig.models().keymap->recording(), std::nullopt);

    // setCurrentIndex() doesn't emit activated(), which Qt keeps for a choice made by the user, so
    // the test emits it by hand to have the choice stored.
    rig.pane->sendKey().setCurrentIndex(1);
    emit rig.pane->sendKey().activated(1);
    rig.settle();
    EXPECT_EQ(rig.models().settings->settings().sendKey, SendKey::sendAndArchive);
    EXPECT_FALSE(rig.chordRow(ChordAction::send).change().isHidden()) << "Send moves to ⌘⇧Return";
    // The fixed row follows the setting: once ⌘Return sends and archives, that action's row loses
    // its Change button and Send's row gains one.
    EXPECT_TRUE(rig.chordRow(ChordAction::sendAndArchive).change().isHidden());
}

TEST(KeymapPaneView, AnotherKeymapEndsTheRecordingAndTheNoticeBeforeItIsStored) {
    KeymapRig rig;
    rig.click(rig.row(Command::archive).addChip());
    rig.press(keyJ);
    // Leaves a recording open on Trash after a finished edit on Archive, so the switch of keymap
    // below meets both.
    rig.click(rig.row(Command::trash).addChip());
    ASSERT_TRUE(rig.models().keymap->recording());

    rig.click(rig.pane->segment(BaseKeymap::superhuman));
    EXPECT_EQ(rig.models().keymap->recording(), std::nullopt);
    EXPECT_EQ(rig.models().keymap->notice(), std::nullopt);
    EXPECT_EQ(rig.models().settings->settings().keymap, BaseKeymap::superhuman);
    EXPECT_TRUE(rig.pane->segment(BaseKeymap::superhuman).isChecked());
    EXPECT_EQ(rig.pane->keymapRow().secondLine().text(),
              "Superhuman’s keys, such as h to snooze. Return and Escape are Commands too.");
    // The j given to Archive was a change to Gmail's keys. It doesn't count as a change under
    // Superhuman, so the summary starts clean.
    EXPECT_EQ(rig.pane->summaryRow().titleLabel().text(), "Superhuman · no changes");
    EXPECT_FALSE(rig.row(Command::trash).recordingLine().isVisible());
}

TEST(KeymapPaneView, ResetAllAsksFirstAndOnlyItsDestructiveButtonResets) {
    KeymapRig rig;
    EXPECT_FALSE(rig.pane->resetAll().isEnabled());
    rig.click(rig.row(Command::archive).addChip());
    rig.press(keyJ);
    ASSERT_TRUE(rig.pane->resetAll().isEnabled());
    EXPECT_EQ(rig.pane->resetAll().text(), "Reset All to Gmail");

    rig.click(rig.pane->resetAll());
    ASSERT_NE(rig.pane->confirmation(), nullptr);
    EXPECT_EQ(rig.pane->confirmation()->text(), "Reset All to Gmail?");
    uitest::saveScreenshot(rig.window, "KeymapResetAll");
    // Pressed through the button's own click() and not the rig's, so the redraw has to be asked
    // for on the next line.
    rig.pane->confirmation()->button(QMessageBox::Cancel)->click();
    rig.settle();
    EXPECT_TRUE(rig.models().settings->keymap().changeCount() > 0) << "cancel changes nothing";

    rig.click(rig.pane->resetAll());
    // The dialog is fetched from the pane again, since the earlier answer may have ended the one
    // seen before.
    rig.pane->confirmation()->destructiveButton()->click();
    rig.settle();
    EXPECT_EQ(rig.models().settings->keymap().changeCount(), 0U);
    EXPECT_TRUE(rig.pane->summaryNotice().isVisible());
    EXPECT_EQ(rig.pane->summaryNotice().text().text(), "Keys reset to Gmail");
}

TEST(KeymapPaneView, TheResetArrowEndsARecordingThenGivesBackTheBaseKeys) {
    KeymapRig rig;
    CommandRow& archive = rig.row(Command::archive);
    EXPECT_TRUE(archive.resetArrow().isHidden()) << "an unchanged row has none";
    rig.click(archive.addChip());
    rig.press(keyJ);
    // Clicking an existing chip starts a recording too, here on e, one of Archive's keys. The
    // reset below then has both an open recording and an earlier edit to deal with.
    rig.click(*archive.chip(KeyBinding::key("e")));
    ASSERT_TRUE(rig.models().keymap->recording());

    rig.click(archive.resetArrow());
    EXPECT_EQ(rig.models().keymap->recording(), std::nullopt);
    // Compared with the base keymap's own list rather than with keys written out here, so the
    // check is that nothing of the edit remains.
    EXPECT_EQ(rig.models().settings->keymap().bindings(Command::archive),
              rig.models().settings->keymap().baseBindings(Command::archive));
    EXPECT_EQ(archive.chips().size(), 2U);
}

} // namespace
} // namespace kestrova::ui
