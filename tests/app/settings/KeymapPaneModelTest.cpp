/*
 * Tests how the Keymap pane records keys, applies edits and offers to undo them. Simulated key
 * presses pass through a fake monitor to the recording in progress, which stores a binding,
 * refuses the key or cancels. Edits can also be applied directly, and they leave a notice when
 * there is something to tell or undo. The rig counts writes to the store, which shows when an
 * action stored nothing.
 */
#include "app/settings/KeymapPaneModel.hpp"

#include "support/app/QuickFileFixtures.hpp"
#include "support/app/SettingsModelRig.hpp"
#include "support/core/keys/LayoutFixtures.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using fixtures::entry;
using fixtures::SettingsModelRig;
using ::testing::Contains;

// These are codes of physical keys, so a layout is needed to turn them into characters such as
// "k".
constexpr std::uint16_t keymapKeyJ = 38;
constexpr std::uint16_t keyK = 40;
constexpr std::uint16_t escapeKey = 53;

/// The models over the US layout.
SettingsPaneModels& makeOnUS(SettingsModelRig& rig) {
    // Set before make(), so the models start out with this layout.
    rig.reads->layout = LayoutFallback(fixtures::usScan(), {});
    return rig.make();
}

TEST(KeymapPaneModelRecording, ListensOnlyToTheSettingsWindowAndOnlyWhileRecording) {
    SettingsModelRig rig;
    KeymapPaneModel& model = *makeOnUS(rig).keymap;
    EXPECT_EQ(rig.keyMonitor.activeMonitors(), 0U) << "nothing is monitored without a recording";

    model.startRecording(KeymapRecording::Target::newKey(Command::archive));
    EXPECT_EQ(rig.keyMonitor.activeMonitors(), 1U);
    // press returns true when the event goes on to its window and false when the recording
    // swallows it.
    EXPECT_TRUE(rig.press(keyK, false, "Mail")) << "a key of another window passes";
    EXPECT_FALSE(rig.press(keyK, true)) << "an auto-repeat is swallowed";
    EXPECT_TRUE(model.recording()) << "and ignored";
    EXPECT_EQ(rig.stored, 0);

    // A key that is accepted ends the recording and removes the monitor, so later typing is left
    // alone.
    EXPECT_FALSE(rig.press(keyK));
    EXPECT_EQ(model.recording(), std::nullopt);
    EXPECT_EQ(rig.keyMonitor.activeMonitors(), 0U);
    EXPECT_THAT(model.settings().keymap().bindings(Command::archive), Contains(KeyBinding::key("k")));
    // Taking k from another Command raises a notice, placed at the Command that received the key.
    EXPECT_EQ(model.notice()->place, KeymapNotice::Place(Command::archive)) << "k was the previous message's";
}

// A refusal leaves the recording open with its reason, so the user can try another key at once.
// Escape is never taken as the key; it ends the recording.
TEST(KeymapPaneModelRecording, ARefusedPressKeepsRecordingAndStoresNothing) {
    SettingsModelRig rig;
    KeymapPaneModel& model = *makeOnUS(rig).keymap;
    model.startRecording(KeymapRecording::Target::chord(ChordAction::commandPalette));
    EXPECT_FALSE(rig.press(keymapKeyJ)) << "a chord needs ⌘";
    ASSERT_TRUE(model.recording());
    EXPECT_TRUE(model.recording()->refusal);
    EXPECT_EQ(rig.stored, 0);

    EXPECT_FALSE(rig.press(escapeKey));
    EXPECT_EQ(model.recording(), std::nullopt);
    EXPECT_EQ(rig.stored, 0) << "Escape stores nothing";
}

// The keymap and Quick File recordings belong to different models but exclude each other, or one
// press could be stored twice.
TEST(KeymapPaneModelRecording, StartingOneRecordingEndsTheOther) {
    SettingsModelRig rig;
    SettingsPaneModels& models = makeOnUS(rig);
    models.keymap->startRecording(KeymapRecording::Target::newKey(Command::archive));
    models.quickFiles->startQuickFileRecording(QuickFileRecording::Target::newShortcut(entry({"Receipts"})));
    EXPECT_EQ(models.keymap->recording(), std::nullopt);
    EXPECT_EQ(models.quickFiles->quickFileRecording()->prompt(), "Press a key for Receipts. Esc cancels.");
    models.keymap->startRecording(KeymapRecording::Target::newKey(Command::archive));
    EXPECT_EQ(models.quickFiles->quickFileRecording(), std::nullopt);
    // The earlier monitors are gone, so switching back and forth doesn't pile them up.
    EXPECT_EQ(rig.keyMonitor.activeMonitors(), 1U);

    models.settings->setPane(SettingsPaneID::keymap);
    EXPECT_EQ(models.keymap->recording(), std::nullopt) << "a change of pane cancels";
}

TEST(KeymapPaneModelNotices, UndoResetAndResetAll) {
    SettingsModelRig rig;
    KeymapPaneModel& model = *makeOnUS(rig).keymap;
    // Kept for comparison: the notice carries the whole set of overrides from before the edit, and
    // undo puts that set back.
    const KeyOverrides untouched = model.settings().keymap().overrides();
    model.apply(KeymapEdit::adding(model.settings().keymap(), KeyBinding::key("k"), Command::archive),
                Command::archive);
    ASSERT_TRUE(model.notice());
    EXPECT_EQ(model.notice()->undo, untouched);

    model.apply(KeymapEdit::adding(model.settings().keymap(), KeyBinding::key("4"), Command::trash),
                Command::trash);
    EXPECT_EQ(model.notice(), std::nullopt) << "an edit that displaced nothing removes the notice";

    model.apply(KeymapEdit::refused(BindingRefusal{BindingRefusal::Modified{}}), Command::trash);
    // Taken after the refused edit, so that only the reset and its undo are counted: one write
    // each, two in all.
    const int storedBefore = rig.stored;
    model.resetAll();
    ASSERT_TRUE(model.notice());
    EXPECT_EQ(model.notice()->text, "Keys reset to Gmail");
    EXPECT_EQ(model.settings().keymap().changeCount(), 0U);
    model.undoNotice();
    EXPECT_EQ(model.notice(), std::nullopt);
    // Undo brings back the keys as they were just before the reset, including the 4 added above,
    // and not the untouched keymap.
    EXPECT_THAT(model.settings().keymap().bindings(Command::trash), Contains(KeyBinding::key("4")));
    EXPECT_EQ(rig.stored, storedBefore + 2);

    model.resetAll();
    model.resetAll();
    EXPECT_EQ(model.notice()->text, "Keys reset to Gmail") << "even with nothing to reset";
}

TEST(KeymapPaneModelNotices, ResettingASendShortcutFollowsWhatCommandReturnDoes) {
    SettingsModelRig rig;
    KeymapPaneModel& model = *makeOnUS(rig).keymap;
    // ⌘Return now sends and archives, so plain sending has ⌘⇧Return as its default. That is the
    // chord a reset must restore.
    model.setSendKey(SendKey::sendAndArchive);
    model.apply(
        KeymapEdit::setting(model.settings().keymap(), *KeyChord::parse("⌃⌘Return"), ChordAction::send),
        ChordAction::send);
    EXPECT_EQ(model.settings().keymap().chord(ChordAction::send), *KeyChord::parse("⌃⌘Return"));
    model.reset(ChordAction::send);
    EXPECT_EQ(model.settings().keymap().chord(ChordAction::send), *KeyChord::parse("⌘⇧Return"));

    const int storedBefore = rig.stored;
    // The action on ⌘Return follows the send key setting and has no chord of its own to reset.
    model.reset(ChordAction::sendAndArchive);
    EXPECT_EQ(rig.stored, storedBefore) << "the fixed action's reset is refused and ignored";
}

} // namespace
} // namespace kestrova
