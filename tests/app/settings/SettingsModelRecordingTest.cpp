/*
 * Drives the whole SettingsModel through key recording, notices with undo, send shortcuts and
 * Quick Filing. A recording installs a key monitor, and the rig's press passes a key to it; an
 * accepted key ends the recording and is stored, while a refused one leaves both the recording and
 * the store as they are. The tests watch this through the number of active monitors and
 * rig.stored, which counts writes. The two kinds of recording exclude each other.
 */
#include "app/settings/SettingsModel.hpp"
#include "engine/identity/MacIdentity.hpp"
#include "support/LayoutFixtures.hpp"
#include "support/app/SettingsModelRig.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using fixtures::SettingsModelRig;
using testing::Contains;

// These are key codes, not characters; the US layout set in makeOnUS turns the first two into j
// and k.
constexpr std::uint16_t keyJ = 38;
constexpr std::uint16_t keyK = 40;
constexpr std::uint16_t escape = 53;

// The path runs from the outer mailbox to the inner one, and its last part is the name that
// prompts show.
MailboxEntry entry(std::vector<std::string> path) {
    return MailboxEntry(std::move(path), {0});
}

/// A model over the US layout.
SettingsModel& makeOnUS(SettingsModelRig& rig) {
    // Set before make(), so the model has a layout from the start.
    rig.reads->layout = LayoutFallback(fixtures::usScan(), {});
    return rig.make();
}

// In these checks press returns true when the key passes on to the app, and false when the
// recording swallowed it.
TEST(SettingsModelRecording, ListensOnlyToTheSettingsWindowAndOnlyWhileRecording) {
    SettingsModelRig rig;
    SettingsModel& model = makeOnUS(rig);
    EXPECT_EQ(rig.keyMonitor.activeMonitors(), 0U) << "nothing is monitored without a recording";

    model.startRecording(KeymapRecording::Target::newKey(Command::archive));
    EXPECT_EQ(rig.keyMonitor.activeMonitors(), 1U);
    // Three presses of K come in turn, and just the last may count: the first belongs to another
    // window, the second is an auto-repeat. Without the repeat check, a key still held down from
    // before could be recorded by accident.
    EXPECT_TRUE(rig.press(keyK, false, "Mail")) << "a key of another window passes";
    EXPECT_FALSE(rig.press(keyK, true)) << "an auto-repeat is swallowed";
    EXPECT_TRUE(model.recording()) << "and ignored";
    EXPECT_EQ(rig.stored, 0);

    EXPECT_FALSE(rig.press(keyK));
    EXPECT_EQ(model.recording(), std::nullopt);
    // The monitor goes with the recording; otherwise the window would lose its next key as well.
    EXPECT_EQ(rig.keyMonitor.activeMonitors(), 0U);
    EXPECT_THAT(model.keymap().bindings(Command::archive), Contains(KeyBinding::key("k")));
    EXPECT_EQ(model.notice()->place, KeymapNotice::Place(Command::archive)) << "k was the previous message's";
}

// A refusal and Escape are both swallowed without a write, but the refusal leaves the recording
// open and Escape ends it.
TEST(SettingsModelRecording, ARefusedPressKeepsRecordingAndStoresNothing) {
    SettingsModelRig rig;
    SettingsModel& model = makeOnUS(rig);
    model.startRecording(KeymapRecording::Target::chord(ChordAction::commandPalette));
    EXPECT_FALSE(rig.press(keyJ)) << "a chord needs ⌘";
    // The next line reads through the optional, so the test stops here if the recording is gone.
    ASSERT_TRUE(model.recording());
    EXPECT_TRUE(model.recording()->refusal);
    EXPECT_EQ(rig.stored, 0);

    EXPECT_FALSE(rig.press(escape));
    EXPECT_EQ(model.recording(), std::nullopt);
    EXPECT_EQ(rig.stored, 0) << "Escape stores nothing";
}

// Switches from a Command to a filing shortcut and back. Two recordings at once would compete for
// the same key press.
TEST(SettingsModelRecording, StartingOneRecordingEndsTheOther) {
    SettingsModelRig rig;
    SettingsModel& model = makeOnUS(rig);
    model.startRecording(KeymapRecording::Target::newKey(Command::archive));
    model.startQuickFileRecording(QuickFileRecording::Target::newShortcut(entry({"Receipts"})));
    EXPECT_EQ(model.recording(), std::nullopt);
    EXPECT_EQ(model.quickFileRecording()->prompt(), "Press a key for Receipts. Esc cancels.");
    model.startRecording(KeymapRecording::Target::newKey(Command::archive));
    EXPECT_EQ(model.quickFileRecording(), std::nullopt);
    // One monitor after three starts shows that each start removed the monitor of the one before.
    EXPECT_EQ(rig.keyMonitor.activeMonitors(), 1U);

    model.setPane(SettingsPaneID::keymap);
    EXPECT_EQ(model.recording(), std::nullopt) << "a change of pane cancels";
}

TEST(SettingsModelNotices, UndoResetAndResetAll) {
    SettingsModelRig rig;
    SettingsModel& model = makeOnUS(rig);
    const KeyOverrides untouched = model.keymap().overrides();
    // Adding k takes it from the previous message. An edit that displaces a key leaves a notice,
    // and its undo holds the overrides from before the edit.
    model.apply(KeymapEdit::adding(model.keymap(), KeyBinding::key("k"), Command::archive), Command::archive);
    ASSERT_TRUE(model.notice());
    EXPECT_EQ(model.notice()->undo, untouched);

    // No command loses 4, so there is nothing to report, and the older notice must go: its undo
    // would also take back this edit.
    model.apply(KeymapEdit::adding(model.keymap(), KeyBinding::key("4"), Command::trash), Command::trash);
    EXPECT_EQ(model.notice(), std::nullopt) << "an edit that displaced nothing removes the notice";

    // A refused edit passes through apply as well. It must not disturb the stored keys, as the
    // undo below still finds 4 on Trash.
    model.apply(KeymapEdit::refused(BindingRefusal{BindingRefusal::Modified{}}), Command::trash);
    // Taken after the edits above, so that the count further down covers the reset and its undo
    // alone.
    const int storedBefore = rig.stored;
    model.resetAll();
    ASSERT_TRUE(model.notice());
    EXPECT_EQ(model.notice()->text, "Keys reset to Gmail");
    EXPECT_EQ(model.keymap().changeCount(), 0U);
    // Undo brings back the overrides from before the reset and removes its own notice.
    model.undoNotice();
    EXPECT_EQ(model.notice(), std::nullopt);
    EXPECT_THAT(model.keymap().bindings(Command::trash), Contains(KeyBinding::key("4")));
    // One write for the reset and one for the undo.
    EXPECT_EQ(rig.stored, storedBefore + 2);

    // The second call finds no change left but still sets the notice, so the user sees an answer.
    model.resetAll();
    model.resetAll();
    EXPECT_EQ(model.notice()->text, "Keys reset to Gmail") << "even with nothing to reset";
}

// The default chord of send is not constant. When ⌘Return sends and archives, send moves to
// ⌘⇧Return, so a reset must work from the send key now chosen.
TEST(SettingsModelNotices, ResettingASendShortcutFollowsWhatCommandReturnDoes) {
    SettingsModelRig rig;
    SettingsModel& model = makeOnUS(rig);
    model.setSendKey(SendKey::sendAndArchive);
    // ⌃⌘Return is the default in neither case, so the reset has a visible effect.
    model.apply(KeymapEdit::setting(model.keymap(), *KeyChord::parse("⌃⌘Return"), ChordAction::send),
                ChordAction::send);
    EXPECT_EQ(model.keymap().chord(ChordAction::send), *KeyChord::parse("⌃⌘Return"));
    model.reset(ChordAction::send);
    EXPECT_EQ(model.keymap().chord(ChordAction::send), *KeyChord::parse("⌘⇧Return"));

    // ⌘Return now belongs to sendAndArchive, which makes that row the fixed one.
    const int storedBefore = rig.stored;
    model.reset(ChordAction::sendAndArchive);
    EXPECT_EQ(rig.stored, storedBefore) << "the fixed action's reset is refused and ignored";
}

TEST(SettingsModelQuickFiles, AddingStoresTheSuggestedDigitStampedNowByThisMac) {
    SettingsModelRig rig;
    SettingsModel& model = makeOnUS(rig);
    // Without this step, the start time and the time of the add would be the same, and a stale
    // stamp would pass.
    rig.scheduler.runUntil(rig.scheduler.now() + 5);
    model.addQuickFile(entry({"Work", "Receipts"}));
    ASSERT_EQ(model.settings().quickFiles.size(), 1U);
    const QuickFile& stored = model.settings().quickFiles[0];
    // The lowest digit offered is 1, and it needs no recording.
    EXPECT_EQ(stored.key, KeyBinding::key("1"));
    EXPECT_EQ(stored.mailbox, (std::vector<std::string>{"Work", "Receipts"}));
    EXPECT_EQ(stored.stamp.by, MacIdentity::macID(*rig.defaults));
    EXPECT_EQ(stored.stamp.at, rig.scheduler.wallDate());
    EXPECT_EQ(stored.created, stored.stamp.at);
    EXPECT_EQ(model.quickFileRecording(), std::nullopt);
}

// Covers the step from suggested digits to recorded keys, at the eleventh shortcut.
TEST(SettingsModelQuickFiles, AddingWithEveryDigitTakenRecordsTheKey) {
    SettingsModelRig rig;
    SettingsModel& model = makeOnUS(rig);
    for (int shortcut = 0; shortcut < 10; ++shortcut) {
        model.addQuickFile(entry({"Box " + std::to_string(shortcut)}));
    }
    model.addQuickFile(entry({"Receipts"}));
    ASSERT_TRUE(model.quickFileRecording());
    EXPECT_EQ(model.quickFileRecording()->name, "Receipts");
    // The accepted key finishes the add: until this press ten shortcuts are stored, afterwards 11.
    EXPECT_FALSE(rig.press(keyJ));
    EXPECT_EQ(model.settings().quickFiles.size(), 11U);
    const auto& stored = model.settings().quickFiles;
    const auto receipts = std::find_if(stored.begin(), stored.end(), [](const QuickFile& quickFile) {
        return quickFile.mailboxName() == "Receipts";
    });
    ASSERT_NE(receipts, stored.end());
    EXPECT_EQ(receipts->key, KeyBinding::key("j"));
}

TEST(SettingsModelQuickFiles, AnUpdateWritesOnlyAChangeWithANewStamp) {
    SettingsModelRig rig;
    SettingsModel& model = makeOnUS(rig);
    model.addQuickFile(entry({"Receipts"}));
    const QuickFile first = model.settings().quickFiles[0];
    rig.scheduler.runUntil(rig.scheduler.now() + 10);

    QuickFile same = first;
    // Clears the stamp to show that a caller's stamp is neither compared nor stored.
    same.stamp = {};
    const int storedBefore = rig.stored;
    model.update(same);
    EXPECT_EQ(rig.stored, storedBefore) << "nothing changed, nothing written";
    EXPECT_EQ(model.settings().quickFiles[0].stamp, first.stamp);

    QuickFile marked = first;
    marked.marksRead = true;
    model.update(marked);
    EXPECT_TRUE(model.settings().quickFiles[0].marksRead);
    // The clock moved 10 after the add, so an old stamp carried over by the copy would not match.
    EXPECT_EQ(model.settings().quickFiles[0].stamp.at, rig.scheduler.wallDate());

    QuickFile gone = first;
    gone.id = "elsewhere";
    model.update(gone);
    EXPECT_EQ(model.settings().quickFiles.size(), 1U) << "a shortcut that vanished is not recreated";
}

// The read opens the chooser for one shortcut, and the pick changes that shortcut's mailbox.
TEST(SettingsModelQuickFiles, ReplacingTheMailboxThroughTheChooser) {
    SettingsModelRig rig;
    SettingsModel& model = makeOnUS(rig);
    model.addQuickFile(entry({"Receipts"}));
    const std::string id = model.settings().quickFiles[0].id;
    // With this set, the list is there as soon as readFilingMailboxes returns.
    rig.reads->answerAtOnce = true;
    rig.reads->atOnce = std::vector{entry({"Receipts"}), entry({"Bills"})};
    model.readFilingMailboxes(QuickFileChoice::replace(id));
    model.chooseQuickFileMailbox(entry({"Bills"}));
    EXPECT_EQ(model.quickFileChoice(), std::nullopt);
    EXPECT_EQ(model.settings().quickFiles[0].mailbox, std::vector<std::string>{"Bills"});
}

// Deletes one shortcut while its key is being recorded and the other while its chooser is open;
// neither may leave state behind that names a deleted id.
TEST(SettingsModelQuickFiles, DeletingEndsItsRecordingAndClosesItsChooser) {
    SettingsModelRig rig;
    SettingsModel& model = makeOnUS(rig);
    model.addQuickFile(entry({"Receipts"}));
    model.addQuickFile(entry({"Bills"}));
    const std::string id = model.settings().quickFiles[0].id;

    model.startQuickFileRecording(QuickFileRecording::Target::existing(id));
    model.deleteQuickFile(id);
    EXPECT_EQ(model.quickFileRecording(), std::nullopt);
    EXPECT_EQ(rig.keyMonitor.activeMonitors(), 0U);
    EXPECT_EQ(model.settings().quickFiles.size(), 1U);
    // The deletion is kept with a stamp that names this Mac, under the id of the removed shortcut.
    EXPECT_EQ(model.settings().quickFileDeletions.at(id).by, MacIdentity::macID(*rig.defaults));

    const std::string other = model.settings().quickFiles[0].id;
    rig.reads->answerAtOnce = true;
    rig.reads->atOnce = std::vector{entry({"Bills"})};
    model.readFilingMailboxes(QuickFileChoice::replace(other));
    model.deleteQuickFile(other);
    EXPECT_EQ(model.quickFileChoice(), std::nullopt);
    // A start with an id that is no longer stored is ignored.
    model.startQuickFileRecording(QuickFileRecording::Target::existing(other));
    EXPECT_EQ(model.quickFileRecording(), std::nullopt) << "no recording for a shortcut that is gone";
}

// Goes through the reasons in turn: nothing known, a reported name, a list that has the mailbox,
// and a list that lacks it.
TEST(SettingsModelQuickFiles, IsMissingWhenReportedOrNotListed) {
    SettingsModelRig rig;
    SettingsModel& model = makeOnUS(rig);
    model.addQuickFile(entry({"Receipts"}));
    const QuickFile quickFile = model.settings().quickFiles[0];
    EXPECT_FALSE(model.isMissing(quickFile)) << "nothing known";

    model.noteMissingMailbox("Receipts");
    EXPECT_TRUE(model.isMissing(quickFile));

    rig.reads->answerAtOnce = true;
    rig.reads->atOnce = std::vector{entry({"Receipts"})};
    // Without a choice the read opens no chooser; it just refreshes what is known of Mail's
    // mailboxes.
    model.readFilingMailboxes(std::nullopt);
    EXPECT_FALSE(model.isMissing(quickFile)) << "a successful read empties the reported names";
    rig.reads->atOnce = std::vector{entry({"Bills"})};
    model.readFilingMailboxes(std::nullopt);
    EXPECT_TRUE(model.isMissing(quickFile));
}

} // namespace
} // namespace kestrova
