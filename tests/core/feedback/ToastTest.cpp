/*
 * Pins the toast that follows each command result. CommandFeedback::toast combines the command,
 * its CommandSuccess, the facts known about the selection and inbox, and a clock for snooze times;
 * failureToast does the same for a failed command. The small builders keep the long tables
 * readable by filling in the fields that a row doesn't care about. The last tests cover the
 * helpers behind these texts: undo and counting rules, spoken text, the selection unit, and which
 * successes acted on the selection.
 */
#include "core/feedback/Toast.hpp"

#include "core/snooze/SnoozeFormat.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <vector>

namespace kestrova {
namespace {

// Zone, locale and current time are fixed, so the snooze text doesn't depend on the machine that
// runs the test.
SnoozeClock utcClock() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale{"en_US"};
    // The calendar takes ownership of the zone it receives, while getGMT returns one that ICU
    // owns, hence the clone.
    const icu::GregorianCalendar calendar{icu::TimeZone::getGMT()->clone(), locale, status};
    // An ASSERT macro can't be used here, since it returns without a value and this function must
    // return a clock.
    EXPECT_TRUE(U_SUCCESS(status));
    // 2024-03-05T14:07:09Z
    return SnoozeClock{1'709'647'629, calendar, locale};
}

SelectionCount messages(int count) {
    return SelectionCount{count, SelectionUnit::messages};
}

SelectionCount conversations(int count) {
    return SelectionCount{count, SelectionUnit::conversations};
}

// Leaving out the second argument means that the inbox count is unknown, which is different from
// zero: zero produces "Inbox Zero", unknown produces no detail.
ToastFacts counted(SelectionCount selection, std::optional<int> inboxRemaining = std::nullopt) {
    return ToastFacts{selection, inboxRemaining};
}

// The selection count is unknown here, so the text must fall back to its form without a number
// while the detail can still appear.
ToastFacts inbox(int remaining) {
    return ToastFacts{std::nullopt, remaining};
}

// The undo hint comes before the detail here, the reverse of Toast's own field order, because more
// rows set the hint. The last field stays false; failure toasts set it to true.
Toast plain(std::string text, bool undoHint = false, std::optional<std::string> detail = std::nullopt) {
    return Toast{std::move(text), std::move(detail), undoHint, false};
}

// Takes the read mark before the flag, whereas the report stores the flag first.
QuickFileReport filingReport(QuickFileMode mode, bool read = false,
                             std::optional<FlagColor> flag = std::nullopt) {
    return QuickFileReport{"Receipts", mode, flag, read};
}

// One sender, unsubscribed and blocked, so that the number of archived messages is the one thing
// that varies between rows.
UnsubscribeBlock::Report unsubscribed(int archived) {
    return UnsubscribeBlock::Report{
        {UnsubscribeBlock::SenderResult{UnsubscribeBlock::Sender{"news@example.com", "News"},
                                        UnsubscribeBlock::UnsubscribeOutcome::unsubscribed,
                                        UnsubscribeBlock::BlockOutcome::blocked}},
        archived,
    };
}

// Two levels deep, to show that the toasts name the mailbox by its last part, "2024".
const MailboxEntry projects2024{{"Projects", "2024"}, {2, 0}};

// One row of the success table; the name is printed when the row fails, as many rows share a
// command.
struct SuccessCase {
    std::string name;
    Command command;
    CommandSuccess success;
    ToastFacts facts;
    // Empty when the success is meant to pass without a toast, as when going to a mailbox, where
    // the result is visible in itself.
    std::optional<Toast> toast;
};

// A number appears in the text from two upwards: one message gives "Archived", five give "Archived
// 5 messages", and an unknown count reads like one. Commands without a counted form ignore the
// count, so undo with four messages still says "Undone".
TEST(CommandFeedbackTest, EverySuccessGivesItsToast) {
    // The inbox detail appears when messages left the inbox: archiving with 7 remaining gives "7
    // left" and with 0 "Inbox Zero". Copying, flagging and muting leave the messages there and
    // give no detail, even when the count is known. The undo hint is separate: a copy offers it
    // without a detail, and setting aside loses it once the message was archived too.
    const std::vector<SuccessCase> cases{
        {"done without a success text", Command::next, CommandSuccess::done(), {}, std::nullopt},
        {"done of one message", Command::archive, CommandSuccess::done(), counted(messages(1)),
         plain("Archived", true)},
        {"done of several messages", Command::archive, CommandSuccess::done(), counted(messages(5)),
         plain("Archived 5 messages", true)},
        {"done with an unknown count",
         Command::archiveThenPrevious,
         CommandSuccess::done(),
         {},
         plain("Archived", true)},
        {"done archiving to Inbox Zero", Command::archive, CommandSuccess::done(), inbox(0),
         plain("Archived", true, "Inbox Zero")},
        {"done archiving with messages left", Command::archive, CommandSuccess::done(),
         counted(conversations(3), 7), plain("Archived 3 conversations", true, "7 left")},
        {"undo has no counted text", Command::undo, CommandSuccess::done(), counted(messages(4)),
         plain("Undone")},
        {"delete counted", Command::trash, CommandSuccess::done(), counted(conversations(2)),
         plain("Moved 2 conversations to Trash", true)},
        {"junk counted", Command::junk, CommandSuccess::done(), counted(messages(2)),
         plain("Marked 2 messages as junk", true)},
        {"flag counted", Command::toggleFlag, CommandSuccess::done(), counted(messages(2), 4),
         plain("Flag toggled on 2 messages", true)},
        {"mark read counted", Command::markRead, CommandSuccess::done(), counted(messages(3)),
         plain("Marked 3 messages read", true)},
        {"mark unread counted", Command::markUnread, CommandSuccess::done(), counted(messages(3)),
         plain("Marked 3 messages unread", true)},
        {"reply later counted", Command::replyLater, CommandSuccess::done(), counted(messages(2), 1),
         plain("Set aside 2 messages", true, "1 left")},
        {"checking mail", Command::getNewMail, CommandSuccess::done(), counted(messages(2)),
         plain("Checking for new mail")},
        {"toggled", Command::toggleMute,
         CommandSuccess::toggled(MenuToggleTitle{{MailString::mute}, "Muted"}), counted(conversations(1)),
         plain("Muted")},
        {"toggled counted", Command::toggleMute,
         CommandSuccess::toggled(MenuToggleTitle{{MailString::mute}, "Muted"}), counted(conversations(3), 2),
         plain("Muted 3 conversations")},
        {"moved", Command::moveTo, CommandSuccess::moved(projects2024), inbox(3),
         plain("Moved to 2024", true, "3 left")},
        {"moved counted", Command::moveTo, CommandSuccess::moved(projects2024), counted(conversations(3)),
         plain("Moved 3 conversations to 2024", true)},
        {"copied keeps messages in the inbox", Command::copyTo, CommandSuccess::copied(projects2024),
         inbox(5), plain("Copied to 2024", true)},
        {"copied counted", Command::copyTo, CommandSuccess::copied(projects2024), counted(messages(2)),
         plain("Copied 2 messages to 2024", true)},
        {"went to", Command::goToMailbox, CommandSuccess::wentTo(projects2024), {}, std::nullopt},
        {"one link", Command::copyMessageLink, CommandSuccess::copiedLinks(1), {}, plain("Copied link")},
        {"several links",
         Command::copyMessageLink,
         CommandSuccess::copiedLinks(2),
         {},
         plain("Copied 2 links")},
        {"sent, not archived", Command::sendAndArchive,
         CommandSuccess::sentNotArchived(NotArchivedReason::archivePressFailed), inbox(2),
         plain("Sent. Couldn't find the original to archive.")},
        {"Mail's shortcuts", Command::showHelp, CommandSuccess::mailShortcuts({}), {}, std::nullopt},
        {"set aside", Command::replyLater, CommandSuccess::setAside(false), {}, plain("Set aside", true)},
        {"set aside and archived", Command::replyLater, CommandSuccess::setAside(true),
         counted(messages(1), 0), plain("Set aside and archived", false, "Inbox Zero")},
        {"set aside counted", Command::replyLater, CommandSuccess::setAside(true), counted(messages(4)),
         plain("Set aside and archived 4 messages")},
        {"filed by moving", Command::quickFile,
         CommandSuccess::quickFiled(filingReport(QuickFileMode::move, true, FlagColor::orange)),
         counted(messages(3), 4), plain("Moved 3 messages to Receipts · read · orange", true, "4 left")},
        {"filed one by moving", Command::quickFile,
         CommandSuccess::quickFiled(filingReport(QuickFileMode::move)), counted(messages(1), 0),
         plain("Moved to Receipts", true, "Inbox Zero")},
        {"filed by copying", Command::quickFile,
         CommandSuccess::quickFiled(filingReport(QuickFileMode::copy)), inbox(4),
         plain("Copied to Receipts", true)},
        {"already filed", Command::quickFile, CommandSuccess::alreadyFiled(filingReport(QuickFileMode::move)),
         inbox(4), plain("Already in Receipts")},
        {"unsubscribed, archiving",
         Command::unsubscribeAndBlock,
         CommandSuccess::unsubscribedAndBlocked(unsubscribed(3)),
         {},
         plain(UnsubscribeBlock::toast(unsubscribed(3), false), true)},
        {"unsubscribed, nothing archived",
         Command::unsubscribeAndBlock,
         CommandSuccess::unsubscribedAndBlocked(unsubscribed(0)),
         {},
         plain(UnsubscribeBlock::toast(unsubscribed(0), false))},
        {"already done with its own text", Command::markRead, CommandSuccess::alreadyDone(),
         counted(messages(3)), plain("Already read")},
        {"already done with the success text", Command::archive, CommandSuccess::alreadyDone(), inbox(1),
         plain("Archived")},
        {"already done without any text", Command::next, CommandSuccess::alreadyDone(), {}, plain("Done")},
        {"Remind Me sheet", Command::snooze, CommandSuccess::remindMeSheetOpened(), {}, std::nullopt},
        {"inserted without subject",
         Command::insertSnippet,
         CommandSuccess::insertedWithoutSubject(),
         {},
         plain("Inserted, but couldn't fill in the subject.")},
    };
    // One clock serves the whole table, since none of these rows prints a time; the snooze toast
    // has its own test.
    const SnoozeClock clock = utcClock();
    // The rows for work already done show a chain of texts: the command's own "Already read", else
    // its success text "Archived", else "Done". They carry neither a count nor a detail nor an
    // undo hint, because nothing was changed.
    for (const auto& testCase : cases) {
        EXPECT_EQ(CommandFeedback::toast(testCase.command, testCase.success, testCase.facts, clock),
                  testCase.toast)
            << testCase.name;
    }
}

TEST(CommandFeedbackTest, SnoozeToastUsesTheClockAndTheInboxCount) {
    const SnoozeClock clock = utcClock();
    // 64,371 seconds after the clock's 14:07:09, that is 17 h 52 min 51 s, which lands on 08:00:00
    // the next day.
    const double tomorrowMorning = 1'709'712'000; // 2024-03-06T08:00:00Z
    const auto toast =
        CommandFeedback::toast(Command::snooze, CommandSuccess::snoozed(tomorrowMorning), inbox(0), clock);
    // The expected text comes from the same formatter, so this line checks that it is used with
    // the right time and clock, and that the inbox detail is added without an undo hint.
    EXPECT_EQ(toast, plain(SnoozeFormat::toast(tomorrowMorning, clock), false, "Inbox Zero"));
    // Stops the test when there is no toast, because the next line reads through the optional.
    ASSERT_TRUE(toast);
    // Checks the opening words independently of the formatter call above.
    EXPECT_TRUE(toast->text.starts_with("Snoozed until "));
}

// An empty toast means that the failure brought no text of its own, so the command has to supply
// one.
struct FailureCase {
    Command command;
    std::optional<FailureToast> toast;
    std::string text;
};

TEST(CommandFeedbackTest, FailureToastsPreferTheFailuresOwnText) {
    // The first row has no toast and falls back to the command's own failure text. The two rows
    // for a second press that wasn't ready share one toast but not one text: markRead has special
    // wording, while archive gets the general "Can't archive".
    const std::vector<FailureCase> cases{
        {Command::insertSnippet, std::nullopt, "Couldn't insert the snippet."},
        {Command::goToMailbox, FailureToast::cantGoTo(projects2024), "Can't go to 2024"},
        {Command::quickFile, FailureToast::quickFileMailboxMissing(filingReport(QuickFileMode::move)),
         "Receipts isn't in Mail any more"},
        {Command::quickFile,
         FailureToast::quickFileNotFiled(filingReport(QuickFileMode::copy, true, FlagColor::red)),
         "Flagged and marked read, but couldn't copy to Receipts"},
        {Command::unsubscribeAndBlock, FailureToast::unsubscribeBlock(UnsubscribeBlock::OnlyOwnMessages{}),
         "These messages are yours"},
        {Command::archive, FailureToast::mailDidNotRespond(), "Mail didn't respond"},
        {Command::archive, FailureToast::selectMessageFirst(), "Select a message first"},
        {Command::markRead, FailureToast::secondPressNotReady(), "Marked unread; press ⇧I again"},
        {Command::archive, FailureToast::secondPressNotReady(), "Can't archive"},
        {Command::goToArchive, FailureToast::noArchiveMailbox(),
         "Choose an Archive mailbox in Kestrova Settings"},
        {Command::snooze, FailureToast::finishInMail(), "Finish the date in Mail's dialog"},
        {Command::archive, FailureToast::automationDenied(),
         "Allow Kestrova to control Mail in System Settings › Privacy & Security › Automation"},
        {Command::archive, FailureToast::openMailFirst(), "Open Mail first"},
        {Command::sendAndArchive, FailureToast::notArchived(), "Not sent yet. Not archived."},
        {Command::archive, FailureToast::selectionChanged(), "Selection changed"},
        {Command::replyLater, FailureToast::setAsideNotArchived(), "Set aside, but couldn't archive"},
        {Command::insertSnippet, FailureToast::snippetMessageChanged(),
         "Snippet not inserted. The message changed."},
        {Command::undo, FailureToast::undoPartial(), "Undid part of it; press z again"},
        {Command::next, FailureToast::notInMessageWindow(), "Not in a message window"},
    };
    for (const auto& testCase : cases) {
        // The reason is the same in each row, so the differences in text come from the command and
        // the toast alone.
        const CommandFailure failure{FailureReason::menuPressFailed, std::nullopt, false, testCase.toast};
        // A failure toast has no detail and no undo hint, and its last flag is true.
        EXPECT_EQ(CommandFeedback::failureToast(testCase.command, failure),
                  (Toast{testCase.text, std::nullopt, false, true}))
            << testCase.text;
    }
    // Without failure details the command alone still yields a usable text.
    EXPECT_EQ(CommandFeedback::failureToast(Command::archive, std::nullopt),
              (Toast{"Can't archive", std::nullopt, false, true}));
}

// The two questions are independent. Muting counts its conversations but offers no undo, which is
// why the table above expects "Muted 3 conversations" without a hint. Undo itself isn't undoable,
// so its toast doesn't invite another press.
TEST(CommandFeedbackTest, UndoAndCountingFollowTheCommandsMailChange) {
    EXPECT_TRUE(CommandFeedback::undoable(Command::archive));
    EXPECT_FALSE(CommandFeedback::undoable(Command::toggleMute));
    EXPECT_FALSE(CommandFeedback::undoable(Command::undo));
    EXPECT_TRUE(CommandFeedback::countsSelection(Command::toggleMute));
    EXPECT_FALSE(CommandFeedback::countsSelection(Command::snooze));
    EXPECT_FALSE(CommandFeedback::countsSelection(Command::next));
}

// The detail is joined with a comma, so "12 left" is heard after "Archived". Both toasts carry the
// undo hint, and neither spoken text mentions it.
TEST(ToastTest, SpokenTextJoinsTheDetailButNotTheUndoHint) {
    EXPECT_EQ(plain("Archived", true, "12 left").spokenText(), "Archived, 12 left");
    EXPECT_EQ(plain("Archived", true).spokenText(), "Archived");
}

// An unknown list organisation stays unknown instead of defaulting to messages, since a guess
// could put the wrong noun in the toast.
TEST(ToastTest, SelectionUnitFollowsTheListOrganisation) {
    EXPECT_EQ(selectionUnit(true), SelectionUnit::conversations);
    EXPECT_EQ(selectionUnit(false), SelectionUnit::messages);
    EXPECT_EQ(selectionUnit(std::nullopt), std::nullopt);
}

TEST(ToastTest, SuccessesThatActOnTheSelection) {
    // What counts is whether this run did something to the selected messages. A filing that moved
    // or copied qualifies, while one that found the message already there doesn't, nor does
    // navigation or copying a link.
    const std::vector<std::pair<CommandSuccess, bool>> cases{
        {CommandSuccess::moved(projects2024), true},
        {CommandSuccess::copied(projects2024), true},
        {CommandSuccess::snoozed(0), true},
        {CommandSuccess::setAside(false), true},
        {CommandSuccess::quickFiled(filingReport(QuickFileMode::copy)), true},
        {CommandSuccess::done(), true},
        {CommandSuccess::wentTo(projects2024), false},
        {CommandSuccess::alreadyFiled(filingReport(QuickFileMode::move)), false},
        {CommandSuccess::alreadyDone(), false},
        {CommandSuccess::copiedLinks(1), false},
    };
    for (const auto& [success, acted] : cases) {
        // The rows have no names, so a failure prints the position of the success's alternative to
        // tell them apart.
        EXPECT_EQ(success.actedOnSelection(), acted) << success.value.index();
    }
}

} // namespace
} // namespace kestrova
