/*
 * Checks how the Quick Filing model adds, changes and deletes shortcuts, records their keys and
 * reads the mailboxes of Mail. Lasting changes are looked for in the stored settings, as
 * quickFiles and quickFileDeletions, while the recording, the choice and the message are read from
 * the model. The rig's scheduler is the clock, so stamps can be compared exactly. A mailbox read
 * either answers at once from rig.reads->atOnce or waits in pendingFiling until the test answers
 * it.
 */
#include "app/settings/QuickFilesPaneModel.hpp"

#include "engine/identity/MacIdentity.hpp"
#include "support/app/QuickFileFixtures.hpp"
#include "support/app/SettingsModelRig.hpp"
#include "support/core/keys/LayoutFixtures.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using fixtures::entry;
using fixtures::SettingsModelRig;

// A key code that types j on the US layout.
constexpr std::uint16_t quickFileKeyJ = 38;

/// The Quick Filing pane's model over the US layout.
QuickFilesPaneModel& quickFilesOnUS(SettingsModelRig& rig) {
    // The layout is set before make() builds the model. The returned reference must not be used
    // after rig is gone.
    rig.reads->layout = LayoutFallback(fixtures::usScan(), {});
    return *rig.make().quickFiles;
}

// With a digit free, adding needs no key press: the first shortcut gets 1 and is stored at once.
TEST(QuickFilesPaneModel, AddingStoresTheSuggestedDigitStampedNowByThisMac) {
    SettingsModelRig rig;
    QuickFilesPaneModel& model = quickFilesOnUS(rig);
    // Moves the clock on, so that a time taken when the model was made would not pass for the time
    // of the add.
    rig.scheduler.runUntil(rig.scheduler.now() + 5);
    model.addQuickFile(entry({"Work", "Receipts"}));
    ASSERT_EQ(model.settings().settings().quickFiles.size(), 1U);
    const QuickFile& stored = model.settings().settings().quickFiles[0];
    EXPECT_EQ(stored.key, KeyBinding::key("1"));
    EXPECT_EQ(stored.mailbox, (std::vector<std::string>{"Work", "Receipts"}));
    EXPECT_EQ(stored.stamp.by, MacIdentity::macID(*rig.defaults));
    EXPECT_EQ(stored.stamp.at, rig.scheduler.wallDate());
    EXPECT_EQ(stored.created, stored.stamp.at);
    EXPECT_EQ(model.quickFileRecording(), std::nullopt);
}

// Ten adds use up the ten digits. The eleventh finds none to suggest, so it waits for a key and is
// not stored until one is pressed.
TEST(QuickFilesPaneModel, AddingWithEveryDigitTakenRecordsTheKey) {
    SettingsModelRig rig;
    QuickFilesPaneModel& model = quickFilesOnUS(rig);
    for (int shortcut = 0; shortcut < 10; ++shortcut) {
        model.addQuickFile(entry({"Box " + std::to_string(shortcut)}));
    }
    model.addQuickFile(entry({"Receipts"}));
    ASSERT_TRUE(model.quickFileRecording());
    EXPECT_EQ(model.quickFileRecording()->name, "Receipts");
    // False means the press was swallowed by the recording. Accepting j also stores the waiting
    // shortcut, which makes 11.
    EXPECT_FALSE(rig.press(quickFileKeyJ));
    EXPECT_EQ(model.settings().settings().quickFiles.size(), 11U);
    const auto& stored = model.settings().settings().quickFiles;
    // Searched by name, so the test does not depend on where a new shortcut lands in the list.
    const auto receipts = std::find_if(stored.begin(), stored.end(), [](const QuickFile& quickFile) {
        return quickFile.mailboxName() == "Receipts";
    });
    ASSERT_NE(receipts, stored.end());
    EXPECT_EQ(receipts->key, KeyBinding::key("j"));
}

// Sends three variants of one stored shortcut: the same, a changed one, and one whose id is not
// stored.
TEST(QuickFilesPaneModel, AnUpdateWritesOnlyAChangeWithANewStamp) {
    SettingsModelRig rig;
    QuickFilesPaneModel& model = quickFilesOnUS(rig);
    model.addQuickFile(entry({"Receipts"}));
    const QuickFile first = model.settings().settings().quickFiles[0];
    rig.scheduler.runUntil(rig.scheduler.now() + 10);

    QuickFile same = first;
    // A different stamp alone is no change. The model leaves the stamp out of the comparison and
    // sets it itself when it writes.
    same.stamp = {};
    // The rig counts writes to the store, which shows a needless write even when the values come
    // out equal.
    const int storedBefore = rig.stored;
    model.update(same);
    EXPECT_EQ(rig.stored, storedBefore) << "nothing changed, nothing written";
    EXPECT_EQ(model.settings().settings().quickFiles[0].stamp, first.stamp);

    QuickFile marked = first;
    marked.marksRead = true;
    model.update(marked);
    EXPECT_TRUE(model.settings().settings().quickFiles[0].marksRead);
    EXPECT_EQ(model.settings().settings().quickFiles[0].stamp.at, rig.scheduler.wallDate());

    QuickFile gone = first;
    gone.id = "elsewhere";
    model.update(gone);
    EXPECT_EQ(model.settings().settings().quickFiles.size(), 1U)
        << "a shortcut that vanished is not recreated";
}

// A shortcut can carry a stamp from another Mac whose clock runs ahead. If an edit took the plain
// local time, it would sort before the version it replaces, so each new stamp must be later than
// the last one.
TEST(QuickFilesPaneModel, ChangesAreStampedLaterThanAShortcutFromAClockAhead) {
    SettingsModelRig rig;
    QuickFilesPaneModel& model = quickFilesOnUS(rig);
    const SyncStamp fast{rig.scheduler.wallDate() + 3600, "Z"};
    // Put straight into the store, because addQuickFile would stamp it with this Mac and its
    // clock.
    rig.store->update([&fast](KestrovaSettings& settings) {
        settings.putQuickFile({.id = "Q",
                               .mailbox = {"Receipts"},
                               .mode = QuickFileMode::move,
                               .marksRead = false,
                               .flag = std::nullopt,
                               .key = KeyBinding::key("1"),
                               .created = fast.at,
                               .stamp = fast});
    });
    QuickFile marked = model.settings().settings().quickFiles.at(0);
    marked.marksRead = true;
    model.update(marked);
    const SyncStamp edited = model.settings().settings().quickFiles.at(0).stamp;
    EXPECT_GT(edited, fast);
    model.deleteQuickFile("Q");
    // The clock has not moved since the edit and is still 3600 behind fast, yet the order must
    // hold: fast, then edited, then the deletion.
    EXPECT_GT(model.settings().settings().quickFileDeletions.at("Q"), edited);
}

TEST(QuickFilesPaneModel, ReplacingTheMailboxThroughTheChooser) {
    SettingsModelRig rig;
    QuickFilesPaneModel& model = quickFilesOnUS(rig);
    model.addQuickFile(entry({"Receipts"}));
    const std::string id = model.settings().settings().quickFiles[0].id;
    // Makes the read finish inside readFilingMailboxes, so there is a list to choose from on the
    // next line.
    rig.reads->answerAtOnce = true;
    rig.reads->atOnce = std::vector{entry({"Receipts"}), entry({"Bills"})};
    model.readFilingMailboxes(QuickFileChoice::replace(id));
    model.chooseQuickFileMailbox(entry({"Bills"}));
    // A pick ends the choice, and the new path goes to the shortcut whose id the choice carried.
    EXPECT_EQ(model.quickFileChoice(), std::nullopt);
    EXPECT_EQ(model.settings().settings().quickFiles[0].mailbox, std::vector<std::string>{"Bills"});
}

// A recording and an open chooser both refer to a shortcut by id, so both must end when it is
// deleted.
TEST(QuickFilesPaneModel, DeletingEndsItsRecordingAndClosesItsChooser) {
    SettingsModelRig rig;
    QuickFilesPaneModel& model = quickFilesOnUS(rig);
    model.addQuickFile(entry({"Receipts"}));
    model.addQuickFile(entry({"Bills"}));
    const std::string id = model.settings().settings().quickFiles[0].id;

    model.startQuickFileRecording(QuickFileRecording::Target::existing(id));
    model.deleteQuickFile(id);
    EXPECT_EQ(model.quickFileRecording(), std::nullopt);
    // A monitor left running would go on catching keys for a shortcut that no longer exists.
    EXPECT_EQ(rig.keyMonitor.activeMonitors(), 0U);
    EXPECT_EQ(model.settings().settings().quickFiles.size(), 1U);
    // Deleting leaves a stamped entry under the id, so the removal is on record with the Mac that
    // made it.
    EXPECT_EQ(model.settings().settings().quickFileDeletions.at(id).by, MacIdentity::macID(*rig.defaults));

    const std::string other = model.settings().settings().quickFiles[0].id;
    rig.reads->answerAtOnce = true;
    rig.reads->atOnce = std::vector{entry({"Bills"})};
    model.readFilingMailboxes(QuickFileChoice::replace(other));
    model.deleteQuickFile(other);
    EXPECT_EQ(model.quickFileChoice(), std::nullopt);
    model.startQuickFileRecording(QuickFileRecording::Target::existing(other));
    EXPECT_EQ(model.quickFileRecording(), std::nullopt) << "no recording for a shortcut that is gone";
}

// A mailbox is missing for one of two reasons: its name was reported, or the last good list from
// Mail lacks it. With neither a report nor a list, it counts as present.
TEST(QuickFilesPaneModel, IsMissingWhenReportedOrNotListed) {
    SettingsModelRig rig;
    QuickFilesPaneModel& model = quickFilesOnUS(rig);
    model.addQuickFile(entry({"Receipts"}));
    const QuickFile quickFile = model.settings().settings().quickFiles[0];
    EXPECT_FALSE(model.isMissing(quickFile)) << "nothing known";

    model.noteMissingMailbox("Receipts");
    EXPECT_TRUE(model.isMissing(quickFile));

    rig.reads->answerAtOnce = true;
    rig.reads->atOnce = std::vector{entry({"Receipts"})};
    model.readFilingMailboxes(std::nullopt);
    EXPECT_FALSE(model.isMissing(quickFile)) << "a successful read empties the reported names";
    // The report is gone by now, so this answer can rest on the new list alone.
    rig.reads->atOnce = std::vector{entry({"Bills"})};
    model.readFilingMailboxes(std::nullopt);
    EXPECT_TRUE(model.isMissing(quickFile));
}

// Answers each read by hand, to see what differs between a read in the background and one a user
// is waiting for.
TEST(QuickFilesPaneModel, AFilingReadWithoutAChoiceFailsSilentlyAndOneThatWorksEmptiesTheMissing) {
    SettingsModelRig rig;
    QuickFilesPaneModel& model = *rig.make().quickFiles;
    model.readFilingMailboxes(std::nullopt);
    // An empty list counts as a failed read. Were it kept, each shortcut would look missing, as
    // none would be listed.
    fixtures::FakeMailReads::answer(rig.reads->pendingFiling,
                                    SettingsMailReads::Mailboxes(std::vector<MailboxEntry>{}));
    EXPECT_EQ(model.quickFileMessage(), std::nullopt);
    EXPECT_EQ(model.filingMailboxes(), std::nullopt);

    model.readFilingMailboxes(QuickFileChoice::add());
    // The same kind of failure now has a user waiting, so it leaves a message and drops the
    // choice.
    fixtures::FakeMailReads::answer(rig.reads->pendingFiling, SettingsMailReads::Mailboxes());
    EXPECT_EQ(model.quickFileMessage(), "Open Mail, then choose again.");
    EXPECT_EQ(model.quickFileChoice(), std::nullopt);

    model.readFilingMailboxes(QuickFileChoice::add());
    const std::vector<MailboxEntry> listed{entry({"Receipts"})};
    fixtures::FakeMailReads::answer(rig.reads->pendingFiling, SettingsMailReads::Mailboxes(listed));
    EXPECT_EQ(model.quickFileMessage(), std::nullopt);
    EXPECT_EQ(model.filingMailboxes(), listed);
    // The choice stays open after a good read, because the mailbox is still to be picked.
    EXPECT_EQ(model.quickFileChoice(), QuickFileChoice::add());
    EXPECT_TRUE(model.reportedMissing().empty());
}

} // namespace
} // namespace kestrova
