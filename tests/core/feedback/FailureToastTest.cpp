/*
 * Pins the wording shown when a command fails, and the equality of the values that carry it. A
 * FailureToast holds a case, sometimes with a payload such as a mailbox or a QuickFileReport, and
 * produces its text when given the command that failed. QuickFileReport words its own filing
 * messages, which the toast then passes on, so the two are tested with the same example mailbox.
 */
#include "core/feedback/FailureToast.hpp"

#include "core/feedback/CommandFailure.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

// The flag colour and the read mark record what the filing had already done to the message before
// the move or copy failed.
QuickFileReport receipts(QuickFileMode mode, std::optional<FlagColor> flagged, bool read) {
    return {"Receipts", mode, flagged, read};
}

TEST(FailureToastTest, FixedTexts) {
    // These texts are complete in themselves, so one command serves for the whole table. Cases
    // whose wording depends on the command or on a payload have their own tests below.
    const std::pair<FailureToast, std::string> cases[] = {
        {FailureToast::mailDidNotRespond(), "Mail didn't respond"},
        {FailureToast::selectMessageFirst(), "Select a message first"},
        {FailureToast::noArchiveMailbox(), "Choose an Archive mailbox in Kestrova Settings"},
        {FailureToast::finishInMail(), "Finish the date in Mail's dialog"},
        {FailureToast::automationDenied(),
         "Allow Kestrova to control Mail in System Settings \u203A Privacy & Security \u203A Automation"},
        {FailureToast::openMailFirst(), "Open Mail first"},
        {FailureToast::notArchived(), "Not sent yet. Not archived."},
        {FailureToast::selectionChanged(), "Selection changed"},
        {FailureToast::setAsideNotArchived(), "Set aside, but couldn't archive"},
        {FailureToast::snippetMessageChanged(), "Snippet not inserted. The message changed."},
        {FailureToast::undoPartial(), "Undid part of it; press z again"},
        {FailureToast::notInMessageWindow(), "Not in a message window"},
    };
    for (const auto& [toast, text] : cases) {
        EXPECT_EQ(toast.text(Command::archive), text);
    }
}

// The same toast value gives different texts because the command is passed in only when the text
// is read. Mark read and mark unread each report the opposite state and name the key to press
// again; toggleFlag has no such text and gets the general "Can't flag".
TEST(FailureToastTest, SecondPressNotReadyUsesTheCommandsOwnTexts) {
    EXPECT_EQ(FailureToast::secondPressNotReady().text(Command::markRead),
              "Marked unread; press \u21E7I again");
    EXPECT_EQ(FailureToast::secondPressNotReady().text(Command::markUnread),
              "Marked read; press \u21E7U again");
    EXPECT_EQ(FailureToast::secondPressNotReady().text(Command::toggleFlag), "Can't flag");
}

TEST(FailureToastTest, PayloadTextsNameWhatFailed) {
    // The message names the last part of the path, so Work / Clients gives "Clients".
    EXPECT_EQ(FailureToast::cantGoTo(MailboxEntry({"Work", "Clients"}, {0, 1})).text(Command::goToMailbox),
              "Can't go to Clients");
    // An empty path must not fail when its last part is looked up; the name is simply blank and
    // the text ends after "to ".
    EXPECT_EQ(FailureToast::cantGoTo(MailboxEntry({}, {})).text(Command::goToMailbox), "Can't go to ");
    // One report feeds both filing cases below, which shows that the toast's case, not the report,
    // selects the sentence.
    const auto report = receipts(QuickFileMode::move, std::nullopt, false);
    EXPECT_EQ(FailureToast::quickFileMailboxMissing(report).text(Command::quickFile),
              "Receipts isn't in Mail any more");
    EXPECT_EQ(FailureToast::quickFileNotFiled(report).text(Command::quickFile), "Can't move to Receipts");
    EXPECT_EQ(FailureToast::unsubscribeBlock(UnsubscribeBlock::OnlyOwnMessages{})
                  .text(Command::unsubscribeAndBlock),
              "These messages are yours");
}

// Two toasts are equal when both the case and the payload match. The move and copy reports differ
// in mode alone, and that is enough to make the toasts differ; the same report under two cases
// differs as well.
TEST(FailureToastTest, EqualityTakesCaseAndPayload) {
    const auto move = receipts(QuickFileMode::move, std::nullopt, false);
    const auto copy = receipts(QuickFileMode::copy, std::nullopt, false);
    EXPECT_EQ(FailureToast::quickFileNotFiled(move), FailureToast::quickFileNotFiled(move));
    EXPECT_NE(FailureToast::quickFileNotFiled(move), FailureToast::quickFileNotFiled(copy));
    EXPECT_NE(FailureToast::quickFileNotFiled(move), FailureToast::quickFileMailboxMissing(move));
    EXPECT_NE(FailureToast::openMailFirst(), FailureToast::mailDidNotRespond());
}

TEST(CommandFailureTest, EqualityTakesEveryFieldWithTheToast) {
    // Spells out the four fields, so that the shorter form below proves the defaults: partial is
    // false and there is no toast.
    const CommandFailure plain{FailureReason::menuItemDisabled, "Mail.menuBar.messageMenu.archive", false,
                               std::nullopt};
    // The extra parentheses keep the preprocessor from splitting the braced list into several
    // macro arguments at its comma.
    EXPECT_EQ(plain, (CommandFailure{FailureReason::menuItemDisabled, "Mail.menuBar.messageMenu.archive"}));
    // Each copy changes one field of the plain failure, so an unequal result can come from that
    // field alone.
    auto withToast = plain;
    withToast.toast = FailureToast::mailDidNotRespond();
    EXPECT_NE(plain, withToast);
    auto partial = plain;
    partial.partial = true;
    EXPECT_NE(plain, partial);
}

TEST(QuickFileReportTest, TextsSayWhatTheFilingDidBeforeItFailed) {
    struct Case {
        QuickFileReport report;
        std::string notFiled;
    };
    // The opening follows what was done: both marks, the flag alone, the read mark alone, or
    // neither, which switches to "Can't". The colour isn't named, so red and orange both read
    // "Flagged". The mode chooses between "move" and "copy".
    const Case cases[] = {
        {receipts(QuickFileMode::copy, FlagColor::red, true),
         "Flagged and marked read, but couldn't copy to Receipts"},
        {receipts(QuickFileMode::move, FlagColor::orange, false), "Flagged, but couldn't move to Receipts"},
        {receipts(QuickFileMode::move, std::nullopt, true), "Marked read, but couldn't move to Receipts"},
        {receipts(QuickFileMode::copy, std::nullopt, false), "Can't copy to Receipts"},
    };
    for (const auto& [report, notFiled] : cases) {
        EXPECT_EQ(report.notFiledToast(), notFiled);
    }
    const auto report = receipts(QuickFileMode::move, std::nullopt, false);
    EXPECT_EQ(report.alreadyThereToast(), "Already in Receipts");
    EXPECT_EQ(report.missingToast(), "Receipts isn't in Mail any more");
}

} // namespace
} // namespace kestrova
