/*
 * Checks what the Quick Filing pane shows for a given model: the empty line, the row of a shortcut
 * being added, the stored rows with their warnings, and the mailbox chooser.
 * QuickFilesPaneState::of takes a snapshot, so it is called again after each step on the model.
 * Mailbox reads are left pending where the state during a read matters, and answered at once where
 * just the result does.
 */
#include "app/settings/QuickFilesPaneState.hpp"

#include "support/app/QuickFileFixtures.hpp"
#include "support/app/SettingsModelRig.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using fixtures::entry;
using fixtures::quickFile;
using fixtures::SettingsModelRig;

// The empty line must already go while the first shortcut waits for its key, when nothing is
// stored yet.
TEST(QuickFilesPaneState, TheEmptyLineGoesOnceAShortcutExistsOrOneIsBeingAdded) {
    SettingsModelRig rig;
    QuickFilesPaneModel& model = *rig.make().quickFiles;
    QuickFilesPaneState state = QuickFilesPaneState::of(model);
    EXPECT_TRUE(state.showsEmpty);
    EXPECT_EQ(state.flagChoices.front(), (FlagChoice{std::nullopt, "No Flag"}));
    // No Flag comes first and seven more choices follow.
    EXPECT_EQ(state.flagChoices.size(), 8U);

    // A shortcut without a key is not stored, so it appears as newRow and not among rows.
    model.startQuickFileRecording(QuickFileRecording::Target::newShortcut(entry({"Work", "Receipts"})));
    state = QuickFilesPaneState::of(model);
    EXPECT_FALSE(state.showsEmpty);
    ASSERT_TRUE(state.newRow);
    // The row shows the full path, while the names in the button and the prompt use just its last
    // part.
    EXPECT_EQ(state.newRow->path, "Work › Receipts");
    EXPECT_EQ(state.newRow->cancelName, "Don’t add Receipts");
    EXPECT_EQ(state.newRow->chip.label(), "Press a key…");
    EXPECT_EQ(state.newRow->recording.prompt, "Press a key for Receipts. Esc cancels.");

    // Ends the recording first, so that the add starts without a waiting row.
    model.cancelRecording();
    model.addQuickFile(entry({"Work", "Receipts"}));
    state = QuickFilesPaneState::of(model);
    EXPECT_FALSE(state.showsEmpty);
    EXPECT_EQ(state.newRow, std::nullopt);
    ASSERT_EQ(state.rows.size(), 1U);
    EXPECT_EQ(state.rows[0].chip.label(), "1");
    EXPECT_EQ(state.rows[0].removeName, "Remove Quick Filing: Receipts");
}

TEST(QuickFilesPaneState, OnlyTheShortcutThatLostItsKeyWarns) {
    SettingsModelRig rig;
    QuickFilesPaneModel& model = *rig.make().quickFiles;
    // Written straight into the settings to get two shortcuts on the key 5. Shortcut a keeps the
    // key and b has lost it.
    EXPECT_TRUE(rig.store->update([](KestrovaSettings& settings) {
        settings.quickFiles = {quickFile("a", "Receipts", "5", 1), quickFile("b", "Bills", "5", 2)};
    }));
    const QuickFilesPaneState state = QuickFilesPaneState::of(model);
    ASSERT_EQ(state.rows.size(), 2U);
    const struct {
        const QuickFileRowState& row;
        std::optional<std::string> note;
    } cases[] = {
        {state.rows[0], std::nullopt},
        {state.rows[1], "Another filing shortcut has this key. Choose a new one."},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(example.row.keyTakenNote, example.note) << example.row.quickFile.id;
        EXPECT_EQ(example.row.chip.warns, example.note.has_value()) << example.row.quickFile.id;
        // The note, the chip's warning and its border tell the same fact, so they must agree in
        // both rows.
        EXPECT_EQ(example.row.chip.border(),
                  example.note ? KeyChipState::Border::warning : KeyChipState::Border::separator);
    }
}

// Follows one row from present to reported missing, through a pending read, to a list that lacks
// its mailbox.
TEST(QuickFilesPaneState, AMissingMailboxOffersChooseAgainExceptDuringARead) {
    SettingsModelRig rig;
    QuickFilesPaneModel& model = *rig.make().quickFiles;
    model.addQuickFile(entry({"Receipts"}));
    EXPECT_EQ(QuickFilesPaneState::of(model).rows[0].missingNote, std::nullopt);

    model.noteMissingMailbox("Receipts");
    QuickFilesPaneState state = QuickFilesPaneState::of(model);
    EXPECT_EQ(state.rows[0].missingNote, "Receipts isn’t in Mail any more.");
    EXPECT_TRUE(state.rows[0].chooseAgainEnabled);

    // This read is not answered yet, so the next state is the one between request and reply: the
    // spinner runs, and neither button can start a second read.
    model.readFilingMailboxes(QuickFileChoice::replace(state.rows[0].quickFile.id));
    state = QuickFilesPaneState::of(model);
    EXPECT_FALSE(state.rows[0].chooseAgainEnabled);
    EXPECT_FALSE(state.addEnabled);
    EXPECT_TRUE(state.spinner);
    EXPECT_EQ(state.chooser, std::nullopt) << "nothing to choose from yet";

    // A good read empties the reported names. The note stays because the list holds Bills and not
    // Receipts, no longer because of the report.
    fixtures::FakeMailReads::answer(rig.reads->pendingFiling,
                                    SettingsMailReads::Mailboxes(std::vector{entry({"Bills"})}));
    state = QuickFilesPaneState::of(model);
    EXPECT_EQ(state.chooser, (QuickFilesPaneState::Chooser{"Choose the mailbox again", {entry({"Bills"})}}));
    EXPECT_EQ(state.rows[0].missingNote, "Receipts isn’t in Mail any more.") << "Mail's list lacks it";
}

TEST(QuickFilesPaneState, AddingOpensTheChooserUnderItsOwnHeaderOrShowsWhyNot) {
    SettingsModelRig rig;
    QuickFilesPaneModel& model = *rig.make().quickFiles;
    // Nothing is in atOnce yet, so the read fails within the call and the pane shows the reason
    // instead of a chooser.
    rig.reads->answerAtOnce = true;
    model.readFilingMailboxes(QuickFileChoice::add());
    QuickFilesPaneState state = QuickFilesPaneState::of(model);
    EXPECT_EQ(state.message, "Open Mail, then choose again.");
    EXPECT_EQ(state.chooser, std::nullopt);

    rig.reads->atOnce = std::vector{entry({"Receipts"})};
    model.readFilingMailboxes(QuickFileChoice::add());
    state = QuickFilesPaneState::of(model);
    EXPECT_EQ(state.message, std::nullopt);
    // Adding has its own header; a replacement is headed "Choose the mailbox again".
    EXPECT_EQ(state.chooser->header, "Choose a mailbox");
}

} // namespace
} // namespace kestrova
