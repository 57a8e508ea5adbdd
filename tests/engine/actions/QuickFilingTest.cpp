/*
 * Checks how a mail message is flagged, marked read and moved in one go, by running
 * QuickFiling::file against a scripted mail port. Each test sets the titles, enabled states and
 * press outcomes of three menu items, calls file(), and compares the whole ActionResult, including
 * its undo steps and toast. The port's list of calls shows which items were pressed and in what
 * order. Within a test the port keeps its script from one step to the next, so later expectations
 * build on earlier changes.
 */
#include "engine/actions/QuickFiling.hpp"

#include "support/engine/MailActionsRig.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

const std::string moveToItem = "Mail.menuBar.messageMenu.moveTo";
const std::string markReadItem = "Mail.menuBar.messageMenu.markAsRead";
const std::string orangeFlagItem = "Mail.menuBar.messageMenu.flag.orange";

// The last part of the mailbox path, Receipts, is the name that the expected reports and toasts
// carry.
QuickFile receipts() {
    QuickFile shortcut;
    shortcut.mailbox = {"Work", "Receipts"};
    shortcut.marksRead = true;
    shortcut.flag = FlagColor::orange;
    return shortcut;
}

/// A filing shortcut to Receipts that flags orange and marks read; Mail's menus all answer.
struct MailActionsFilingTest : ::testing::Test, MailActionsRig {
    ScriptedMailPort& mail = *port;
    QuickFile shortcut = receipts();

    // The table test calls this again for each case, so it has to put back every menu item a case
    // may alter. It leaves the calls, the mailbox answer and the unread rows as they are.
    void SetUp() override {
        mail.mailStrings = englishMailStrings();
        mail.item(moveToItem, {"Move to"});
        mail.item(orangeFlagItem, {"Orange"});
        mail.item(markReadItem, {"Mark as Read"});
    }

    ActionResult file() { return QuickFiling::file(shortcut, mail, true, isCancelled); }

    // Both arguments describe what the run reports as done, not what the shortcut asks for: a run
    // whose mark press fails is expected with read as false.
    QuickFileReport report(std::optional<FlagColor> flagged, bool read) const {
        return QuickFileReport{"Receipts", QuickFileMode::move, flagged, read};
    }

    // The report names orange in each result built here, so a run without a flag needs its own
    // expectation. Any step to undo, that is undoSteps above 0, also sets the third argument of
    // fails().
    ActionResult notFiled(FailureReason reason, int undoSteps, bool read) const {
        ActionResult result =
            ActionResult::fails(reason, std::nullopt, undoSteps > 0,
                                FailureToast::quickFileNotFiled(report(FlagColor::orange, read)));
        result.undoSteps = undoSteps;
        return result;
    }
};

TEST_F(MailActionsFilingTest, FlagsMarksAndMovesCountingEveryUndoStep) {
    // One undo step each for the flag, the mark and the move gives 3.
    EXPECT_EQ(file(), ActionResult::succeeds(CommandSuccess::quickFiled(report(FlagColor::orange, true)), 3));
    EXPECT_EQ(mail.presses(), (std::vector<std::string>{orangeFlagItem, markReadItem}));
    // The move is recorded as a "file" call rather than a press, so presses() lists two items and
    // the order is checked through the last call.
    EXPECT_EQ(mail.calls.back(), "file " + moveToItem);

    mail.calls.clear();
    mail.item(markReadItem, {"Mark as Unread"});
    // The title offers Mark as Unread and no row is unread, so the mark press is skipped: flag 1
    // plus move 1 gives 2. The report still says the messages are read.
    mail.rowsUnread = {{false}};
    EXPECT_EQ(file(), ActionResult::succeeds(CommandSuccess::quickFiled(report(FlagColor::orange, true)), 2))
        << "messages already read add no step";

    mail.calls.clear();
    mail.rowsUnread = {{true}};
    // Here the item offers Mark as Unread although a row is unread. The first press turns the
    // title to Mark as Read, and the second does the marking: flag 1, marks 2 and move 1 give 4.
    mail.itemNamed(markReadItem).onPress = [this] { mail.itemNamed(markReadItem).title = "Mark as Read"; };
    EXPECT_EQ(file(), ActionResult::succeeds(CommandSuccess::quickFiled(report(FlagColor::orange, true)), 4))
        << "a mixed selection takes two mark presses";
}

TEST_F(MailActionsFilingTest, ASelectionAlreadyInTheMailboxIsLeftAlone) {
    // A target mailbox whose menu item is disabled counts as the one the messages are already in.
    // That is a success without a flag or a mark, even though the shortcut asks for both.
    mail.mailboxAnswer = {MailboxLookup::Found{false}};
    EXPECT_EQ(file(), ActionResult::succeeds(CommandSuccess::alreadyFiled(report(std::nullopt, false))));
    EXPECT_TRUE(mail.presses().empty());

    mail.mailboxAnswer = {MailboxLookup::Found{std::nullopt}};
    EXPECT_TRUE(file().succeeded) << "a mailbox that reports no enabled state is filed into";
}

TEST_F(MailActionsFilingTest, TheTargetIsCheckedBeforeAnythingIsPressed) {
    struct Case {
        const char* name;
        std::function<void(ScriptedMailPort&)> script;
        ActionResult expected;
    };
    // An unknown enabled state is treated differently by place: on Move to it means nothing is
    // selected, while on the mailbox itself filing goes ahead.
    const std::vector<Case> cases{
        {"Move to disabled",
         [](ScriptedMailPort& port) {
             port.item(moveToItem, {"Move to", false});
         },
         ActionResult::fails(FailureReason::nothingSelected, std::nullopt, false,
                             FailureToast::selectMessageFirst())},
        {"Move to state unknown",
         [](ScriptedMailPort& port) {
             port.item(moveToItem, {"Move to", std::nullopt});
         },
         ActionResult::fails(FailureReason::nothingSelected, std::nullopt, false,
                             FailureToast::selectMessageFirst())},
        {"Move to missing", [](ScriptedMailPort& port) { port.remove(moveToItem); },
         ActionResult::fails(FailureReason::menuItemMissing, moveToItem)},
        {"mailbox gone", [](ScriptedMailPort& port) { port.mailboxAnswer = {MailboxLookup::NotFound{}}; },
         ActionResult::fails(
             FailureReason::mailboxNotFound, std::nullopt, false,
             FailureToast::quickFileMailboxMissing({"Receipts", QuickFileMode::move, std::nullopt, false}))},
        {"menu unreadable",
         [](ScriptedMailPort& port) { port.mailboxAnswer = {MailboxLookup::Unresolved{}}; },
         ActionResult::notResponding()},
    };
    for (const Case& test : cases) {
        // Resets come before the script so that the case has the last word. SetUp() brings back a
        // Move to item that an earlier case disabled or removed, and the mailbox answer is reset
        // separately because SetUp() doesn't touch it.
        SetUp();
        mail.calls.clear();
        mail.mailboxAnswer = {MailboxLookup::Found{true}};
        test.script(mail);
        EXPECT_EQ(file(), test.expected) << test.name;
        EXPECT_TRUE(mail.presses().empty()) << test.name;
    }
}

TEST_F(MailActionsFilingTest, AFilingThatStopsPartWaySaysWhatItDid) {
    // The flag and the mark have gone through when the move fails, hence 2 steps and read as true.
    mail.fileAnswer = MailboxSource::Result::failed(FailureReason::mailboxNotSelectable);
    EXPECT_EQ(file(), notFiled(FailureReason::mailboxNotSelectable, 2, true));

    mail.fileAnswer = MailboxSource::Result{false, std::nullopt};
    EXPECT_EQ(file(), notFiled(FailureReason::menuPressFailed, 2, true)) << "a failure without a reason";

    // The filing answer still fails from the step above, but the run ends at the mark press, with
    // the flag as its single step.
    mail.item(markReadItem, {"Mark as Read", true, PressOutcome::failed});
    EXPECT_EQ(file(), notFiled(FailureReason::menuPressFailed, 1, false)) << "the mark press failed";

    mail.item(markReadItem, {"Mark as Unread"});
    mail.rowsUnread = {{true}};
    // The first press succeeds and makes the next one fail. Flag 1 plus the first mark press 1
    // gives 2 steps, and read stays false because the messages were not marked read.
    mail.itemNamed(markReadItem).onPress = [this] {
        mail.itemNamed(markReadItem).title = "Mark as Read";
        mail.itemNamed(markReadItem).outcome = PressOutcome::failed;
    };
    EXPECT_EQ(file(), notFiled(FailureReason::menuPressFailed, 2, false))
        << "a failed second mark press counts its counterpart press";

    // With no earlier step to report, the result is the plain failure without the filing toast or
    // undo steps.
    mail.item(orangeFlagItem, {"Orange", true, PressOutcome::notResponding});
    EXPECT_EQ(file(), ActionResult::notResponding()) << "nothing changed yet: the flag's own failure";
}

TEST_F(MailActionsFilingTest, CancellationStopsTheFilingBetweenSteps) {
    struct Case {
        const char* name;
        std::string call;
        int undoSteps;
        bool read;
    };
    const std::vector<Case> cases{
        {"after the flag", "press " + orangeFlagItem, 1, false},
        {"after the mark", "press " + markReadItem, 2, true},
    };
    for (const Case& test : cases) {
        cancelled = false;
        mail.calls.clear();
        // Cancellation begins at the recorded call that matches the case. Or-ing with the old
        // value keeps it set through any later calls.
        mail.onCall = [this, call = test.call](const std::string& made) {
            cancelled = cancelled || made == call;
        };
        EXPECT_EQ(file(), notFiled(FailureReason::cancelledAfterFirstPress, test.undoSteps, test.read))
            << test.name;
        EXPECT_NE(mail.calls.back(), "file " + moveToItem) << test.name;
    }

    cancelled = false;
    shortcut.flag.reset();
    // Cancelling during the mailbox lookup comes before the first press. The reason is the same as
    // after a press, so the zero undo steps and the empty report tell the two apart.
    mail.onCall = [this](const std::string& made) {
        cancelled = cancelled || made == "mailbox below " + moveToItem;
    };
    ActionResult unchanged =
        ActionResult::fails(FailureReason::cancelledAfterFirstPress, std::nullopt, false,
                            FailureToast::quickFileNotFiled(report(std::nullopt, false)));
    unchanged.undoSteps = 0;
    EXPECT_EQ(file(), unchanged) << "cancelled before anything was pressed";
}

} // namespace
} // namespace kestrova
