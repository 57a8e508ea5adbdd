/*
 * Drives the Quick Filing pane from adding a shortcut to editing, repairing and cancelling one,
 * and checks the stored list beside the widgets. Adding or choosing again starts a mailbox read
 * that waits until the test calls answer(), which then opens the chooser; picking a row stores the
 * result and closes it. Model changes only mark a redraw as pending, and settle() performs it, so
 * a signal emitted by hand or a direct call on the model needs a settle() after it. Rows are
 * looked up by the id of their shortcut.
 */
#include "ui/settings/QuickFilesPane.hpp"

#include "app/settings/ArchiveMailboxState.hpp"
#include "support/app/QuickFileFixtures.hpp"
#include "support/app/SettingsModelRig.hpp"
#include "ui/harness/Screenshots.hpp"
#include "ui/harness/Typing.hpp"
#include "ui/settings/FlagPicker.hpp"
#include "ui/settings/FormLabel.hpp"
#include "ui/settings/FormPage.hpp"
#include "ui/settings/KeyChip.hpp"
#include "ui/settings/MailboxChooser.hpp"
#include "ui/settings/QuickFileRow.hpp"
#include "ui/settings/RecordingLineView.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrova::ui {
namespace {

using fixtures::entry;
using fixtures::FakeMailReads;
using fixtures::quickFile;

/// The Quick Filing pane over the model rig, redrawn after each change of a model.
struct QuickFilesRig {
    // The pane is its own top-level window here and belongs to the rig. It is declared after the
    // settings rig, so it is destroyed before the models it was built on.
    QuickFilesRig() {
        SettingsPaneModels& models = settings.make();
        pane = std::make_unique<QuickFilesPane>(*models.quickFiles, *models.system);
        pane->resize(620, 700);
        models.observe([this] { redrawPending = true; });
        uitest::showWindow(*pane);
    }

    QuickFilesPaneModel& model() { return *settings.models->quickFiles; }
    // Returns a copy of the list as it is now, so a test has to call it again after each change.
    std::vector<QuickFile> stored() { return settings.store->current().quickFiles; }
    void settle() {
        QCoreApplication::processEvents();
        // However many changes were noted, one call redraws at most once. A change noted during
        // that refresh waits for the next call.
        if (std::exchange(redrawPending, false)) {
            pane->refresh();
        }
        // Widgets a redraw added show once their events run.
        QCoreApplication::processEvents();
    }
    void click(QAbstractButton& button) {
        QTest::mouseClick(&button, Qt::LeftButton);
        settle();
    }
    /// Answers the waiting filing-mailbox reads with `entries`.
    void answer(std::vector<MailboxEntry> entries) {
        // The read stays open until this runs, which lets a test look at the disabled buttons and
        // the spinner in between.
        FakeMailReads::answer(settings.reads->pendingFiling,
                              SettingsMailReads::Mailboxes(std::move(entries)));
        settle();
    }
    void chooseRow(int row) {
        QListView& list = pane->chooser()->list();
        // A list view takes its mouse events on the viewport, and visualRect() is in viewport
        // coordinates, so the click goes there. The chooser must be open and the row must exist.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          list.visualRect(list.model()->index(row, 0)).center());
        settle();
    }
    void store(std::vector<QuickFile> quickFiles) {
        EXPECT_TRUE(
            settings.store->update([&](KestrovaSettings& record) { record.quickFiles = quickFiles; }));
        settle();
    }

    fixtures::SettingsModelRig settings;
    std::unique_ptr<QuickFilesPane> pane;
    bool redrawPending = false;
};

TEST(QuickFilesPane, AddingChoosesAMailboxAndStoresItWithTheFirstFreeDigit) {
    QuickFilesRig rig;
    EXPECT_TRUE(rig.pane->empty().isVisible());
    EXPECT_EQ(rig.pane->empty().text(), "No filing shortcuts yet.");
    uitest::saveScreenshot(*rig.pane, "QuickFilingEmpty");

    rig.click(rig.pane->add());
    EXPECT_FALSE(rig.pane->add().isEnabled()) << "no second read while one runs";
    EXPECT_FALSE(rig.pane->spinner().isHidden());
    // The second name looks like markup on purpose: a label left to detect rich text would show a
    // bold x in place of the name.
    rig.answer({entry({"Work", "Receipts"}), entry({"<b>x</b>"})});
    ASSERT_NE(rig.pane->chooser(), nullptr);
    EXPECT_EQ(rig.pane->page().section("chooser")->header().text(), "Choose a mailbox");
    uitest::saveScreenshot(*rig.pane, "QuickFilingChooser");

    // Picks the second row, so storing the first mailbox by default would not pass.
    rig.chooseRow(1);
    EXPECT_EQ(rig.pane->chooser(), nullptr);
    ASSERT_EQ(rig.stored().size(), 1U);
    // Nothing was stored before, so the first free digit is 1.
    EXPECT_EQ(rig.stored()[0].key, KeyBinding::key("1"));
    // The id is made when the shortcut is added, so it has to be read back from the store to find
    // the row.
    QuickFileRow& row = *rig.pane->row(rig.stored()[0].id);
    EXPECT_EQ(row.path().text(), "<b>x</b>");
    EXPECT_EQ(row.path().textFormat(), Qt::PlainText);
    EXPECT_EQ(row.chip().text(), "1");
    EXPECT_FALSE(rig.pane->empty().isVisible());
    uitest::saveScreenshot(*rig.pane, "QuickFilingRow");
}

// Keys typed into the window, as a person types them after "Add": the search field has them.
TEST(QuickFilesPane, TheChooserTakesTheKeyboardAndItsArrowsAndReturnPickAMailbox) {
    QuickFilesRig rig;
    const auto type = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        // Keys go to the window and not to a given widget, so Qt passes them to whatever has the
        // focus. This makes the focus part of what is tested.
        QTest::keyClick(rig.pane->windowHandle(), key, modifiers);
        rig.settle();
    };
    const auto highlighted = [&] {
        std::vector<int> rows;
        for (const QModelIndex& index : rig.pane->chooser()->list().selectionModel()->selectedRows()) {
            rows.push_back(index.row());
        }
        return rows;
    };
    rig.click(rig.pane->add());
    // Typing "re" keeps the second and third entries; neither Inbox nor Home › Bills has an r in
    // it.
    rig.answer({entry({"Inbox"}), entry({"Work", "Receipts"}), entry({"Work", "Reports"}),
                entry({"Home", "Bills"})});
    ASSERT_NE(rig.pane->chooser(), nullptr);
    MailboxChooser& chooser = *rig.pane->chooser();
    EXPECT_TRUE(chooser.field().hasFocus());
    type(Qt::Key_R);
    type(Qt::Key_E);
    EXPECT_EQ(chooser.field().text(), "re");
    ASSERT_EQ(chooser.rows(), (std::vector<std::string>{"Work › Receipts", "Work › Reports"}));
    EXPECT_EQ(highlighted(), std::vector<int>{0}) << "a new ranking highlights its first row";
    // From row 0 the first Down moves to row 1 and the second has nowhere to go, so the highlight
    // neither wraps round nor disappears.
    type(Qt::Key_Down);
    type(Qt::Key_Down);
    EXPECT_EQ(highlighted(), std::vector<int>{1}) << "the last row stays highlighted";
    type(Qt::Key_Up);
    EXPECT_EQ(highlighted(), std::vector<int>{0});
    type(Qt::Key_Down);
    uitest::saveScreenshot(*rig.pane, "QuickFilingChooserHighlight");
    // Copied before Return, because the pick closes the chooser and the reference to it must not
    // be used afterwards.
    const std::string picked = chooser.rows()[1];
    type(Qt::Key_Return);
    EXPECT_EQ(rig.pane->chooser(), nullptr);
    ASSERT_EQ(rig.stored().size(), 1U);
    EXPECT_EQ(pathText(rig.stored()[0].mailbox), picked);

    rig.click(rig.pane->add());
    // A second chooser is opened, so it is reached through the pane from here on.
    rig.answer({entry({"Inbox"}), entry({"Bills"})});
    ASSERT_NE(rig.pane->chooser(), nullptr);
    EXPECT_TRUE(rig.pane->chooser()->field().hasFocus());
    type(Qt::Key_Tab);
    EXPECT_TRUE(rig.pane->chooser()->cancel().hasFocus()) << "Tab goes on to Cancel, as in any form";
    type(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(rig.pane->chooser()->field().hasFocus());
    type(Qt::Key_Escape);
    EXPECT_EQ(rig.pane->chooser(), nullptr);
    EXPECT_EQ(rig.stored().size(), 1U) << "Escape adds nothing";
}

TEST(QuickFilesPane, ChangingAChoiceStoresItAtOnceAndKeepsTheOrder) {
    QuickFilesRig rig;
    rig.store({quickFile("a", "Receipts", "5", 1), quickFile("b", "Bills", "6", 2)});
    // This reference and the one to the flag picker are used across several redraws, which works
    // only while a refresh keeps the row widgets. The last check of the test compares addresses to
    // hold the pane to that.
    QuickFileRow& bills = *rig.pane->row("b");
    FlagPicker& flag = bills.flag();
    // Entry 0 is no flag, and the seven colours follow at 1 to 7, ending with gray.
    ASSERT_EQ(flag.count(), 8);
    EXPECT_EQ(flag.itemText(0), "No Flag");
    EXPECT_EQ(flag.itemText(7), "Gray");

    // The signal is emitted directly with the chosen index, as the pane acts on activated(). Index
    // 1 here means copy, and index 2 of the flag picker below means orange.
    emit bills.action().activated(1);
    rig.settle();
    emit flag.activated(2);
    rig.settle();
    rig.click(bills.marksRead());
    ASSERT_EQ(rig.stored().size(), 2U);
    // The edited shortcut is the second one, so finding "a" still first shows that it was changed
    // in place and not moved.
    EXPECT_EQ(rig.stored()[0].id, "a");
    const QuickFile changed = rig.stored()[1];
    EXPECT_EQ(changed.mode, QuickFileMode::copy);
    EXPECT_EQ(changed.flag, FlagColor::orange);
    EXPECT_TRUE(changed.marksRead);
    EXPECT_EQ(rig.pane->row("b"), &bills) << "the row is kept";
}

TEST(QuickFilesPane, OnlyTheShortcutThatLostItsKeyWarns) {
    QuickFilesRig rig;
    // Both shortcuts hold 5. The first in the list keeps it, and only the second is told to choose
    // a new key.
    rig.store({quickFile("a", "Receipts", "5", 1), quickFile("b", "Bills", "5", 2)});
    EXPECT_FALSE(rig.pane->row("a")->keyTaken().isVisible());
    EXPECT_TRUE(rig.pane->row("b")->keyTaken().isVisible());
    EXPECT_EQ(rig.pane->row("b")->keyTaken().text(),
              "Another filing shortcut has this key. Choose a new one.");
    EXPECT_TRUE(rig.pane->row("b")->chip().state().warns);
}

TEST(QuickFilesPane, AMissingMailboxIsChosenAgainKeepingEverythingElse) {
    QuickFilesRig rig;
    QuickFile receipts = quickFile("a", "Receipts", "5", 1);
    receipts.mode = QuickFileMode::copy;
    receipts.flag = FlagColor::red;
    rig.store({receipts});
    // Tells the model directly that the mailbox is gone, which stands in for a filing that failed
    // to find it.
    rig.model().noteMissingMailbox("Receipts");
    rig.settle();
    QuickFileRow& row = *rig.pane->row("a");
    ASSERT_TRUE(row.missing().isVisible());
    EXPECT_EQ(row.missing().text(), "Receipts isn’t in Mail any more.");
    uitest::saveScreenshot(*rig.pane, "QuickFilingMissing");

    rig.click(row.chooseAgain());
    EXPECT_FALSE(row.chooseAgain().isEnabled());
    rig.answer({entry({"Bills"}), entry({"Receipts 2024"})});
    EXPECT_EQ(rig.pane->page().section("chooser")->header().text(), "Choose the mailbox again");
    rig.chooseRow(1);
    // Still one shortcut: choosing again replaces the mailbox of the old one and doesn't add
    // another. The checks below hold its key, mode and flag to the values stored at the start.
    ASSERT_EQ(rig.stored().size(), 1U);
    EXPECT_EQ(rig.stored()[0].mailbox, std::vector<std::string>{"Receipts 2024"});
    EXPECT_EQ(rig.stored()[0].key, KeyBinding::key("5"));
    EXPECT_EQ(rig.stored()[0].mode, QuickFileMode::copy);
    EXPECT_EQ(rig.stored()[0].flag, FlagColor::red);
}

TEST(QuickFilesPane, AddingEndsARecordingAndCancelStartsNothing) {
    QuickFilesRig rig;
    rig.store({quickFile("a", "Receipts", "5", 1)});
    rig.click(rig.pane->row("a")->chip());
    EXPECT_TRUE(rig.pane->row("a")->recordingLine().isVisible());
    EXPECT_EQ(rig.pane->row("a")->chip().text(), "Press a key…");

    // The recording has to end as soon as Add is clicked, while the mailbox read is still
    // unanswered.
    rig.click(rig.pane->add());
    EXPECT_EQ(rig.model().quickFileRecording(), std::nullopt);
    EXPECT_FALSE(rig.pane->row("a")->recordingLine().isVisible());
    rig.answer({entry({"Bills"})});
    rig.click(rig.pane->chooser()->cancel());
    EXPECT_EQ(rig.pane->chooser(), nullptr);
    // The section stays on the page after its chooser is gone and is only hidden, so it can still
    // be looked up here.
    EXPECT_FALSE(rig.pane->page().section("chooser")->isVisible());
    // The one read is the one Add started; cancelling must not start another.
    EXPECT_EQ(rig.settings.reads->filingReads, 1);
    EXPECT_EQ(rig.stored().size(), 1U);
}

TEST(QuickFilesPane, ANewShortcutWithoutAFreeDigitWaitsForItsKeyInItsOwnRow) {
    QuickFilesRig rig;
    // Starts the recording on the model itself, which reaches the state of having no free digit
    // without storing a shortcut for each one.
    rig.model().startQuickFileRecording(QuickFileRecording::Target::newShortcut(entry({"Work", "Receipts"})));
    rig.settle();
    ASSERT_NE(rig.pane->newRow(), nullptr);
    EXPECT_FALSE(rig.pane->empty().isVisible());
    EXPECT_EQ(rig.pane->newRow()->chip().text(), "Press a key…");
    // Names just the last part of the path, so Work › Receipts is read out as Receipts.
    EXPECT_EQ(rig.pane->newRow()->cancel().accessibleName(), "Don’t add Receipts");
    uitest::saveScreenshot(*rig.pane, "QuickFilingNew");

    rig.click(rig.pane->newRow()->cancel());
    // The new shortcut lived only in its recording and was never stored, so cancelling removes its
    // row and brings the empty text back.
    EXPECT_EQ(rig.pane->newRow(), nullptr);
    EXPECT_TRUE(rig.pane->empty().isVisible());
}

} // namespace
} // namespace kestrova::ui
