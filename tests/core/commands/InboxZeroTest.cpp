/*
 * Checks when an action may report how many messages are left in the inbox, and what that report
 * says. The pieces form a chain: whether the command takes messages out of the list, whether the
 * selected row is an inbox, whether the list shrank by exactly the selection, and finally the text
 * for the count. A separate test derives the date order from the check marks of the Sort By menu.
 */
#include "core/commands/InboxZero.hpp"

#include "core/mail/DateSort.hpp"

#include <gtest/gtest.h>
#include <limits>

namespace kestrova {
namespace {

TEST(InboxZeroTest, AppliesWhenTheMessagesLeaveTheList) {
    EXPECT_TRUE(InboxZero::appliesTo(Command::archive, false, false));
    EXPECT_TRUE(InboxZero::appliesTo(Command::archiveThenPrevious, false, false));
    // The two flags each belong to one command: replyLater follows the first and ignores the
    // second, while quickFile does the reverse. The archive commands apply with both false, and
    // copyTo, next and undo do not apply even with both true.
    EXPECT_FALSE(InboxZero::appliesTo(Command::replyLater, false, true));
    EXPECT_TRUE(InboxZero::appliesTo(Command::replyLater, true, false));
    EXPECT_FALSE(InboxZero::appliesTo(Command::quickFile, true, false));
    EXPECT_TRUE(InboxZero::appliesTo(Command::quickFile, false, true));
    EXPECT_FALSE(InboxZero::appliesTo(Command::copyTo, true, true));
    EXPECT_FALSE(InboxZero::appliesTo(Command::next, true, true));
    EXPECT_FALSE(InboxZero::appliesTo(Command::undo, true, true));
}

TEST(InboxZeroTest, RemainingCountsOnlyAnInboxThatLostExactlyTheSelection) {
    const ListChange twoArchived{10, 2, 8};
    EXPECT_EQ(InboxZero::remaining(true, twoArchived), 8);
    // 10 minus 2 should leave 8. A count of 9 means something else changed the list too, so no
    // number is reported.
    EXPECT_EQ(InboxZero::remaining(true, ListChange{10, 2, 9}), std::nullopt);
    EXPECT_EQ(InboxZero::remaining(true, ListChange{10, 0, 10}), std::nullopt);
    EXPECT_EQ(InboxZero::remaining(true, ListChange{3, 3, 0}), 0);
    EXPECT_EQ(InboxZero::remaining(false, twoArchived), std::nullopt);
    EXPECT_EQ(InboxZero::remaining(std::nullopt, twoArchived), std::nullopt);
    EXPECT_EQ(InboxZero::remaining(true, std::nullopt), std::nullopt);
    constexpr int most = std::numeric_limits<int>::max();
    // The smallest int minus 1 does not fit in an int, and wrapped around it would equal the
    // largest int and look like a match. The result must be empty.
    EXPECT_EQ(InboxZero::remaining(true, ListChange{std::numeric_limits<int>::min(), 1, most}), std::nullopt);
}

TEST(InboxZeroTest, DetailNamesInboxZeroOrTheCountLeft) {
    EXPECT_EQ(InboxZero::detail(0), "Inbox Zero");
    EXPECT_EQ(InboxZero::detail(7), "7 left");
    EXPECT_EQ(InboxZero::detail(12), "12 left");
}

TEST(InboxZeroTest, IsInboxMatchesTheRowOrItsParentByNormalisedName) {
    // The last two names, blanks and a lone direction mark, normalise to nothing and are there to
    // tempt a blank row into matching.
    const std::vector<std::string> names{"All Inboxes", "Inbox", "  ", "\u200E"};
    EXPECT_TRUE(InboxZero::isInbox("Inbox…", std::nullopt, names));
    EXPECT_TRUE(InboxZero::isInbox("\u200EAll\u00A0Inboxes ", std::nullopt, names));
    EXPECT_TRUE(InboxZero::isInbox("Work account", "Inbox", names));
    // Normalising drops the ellipsis, direction marks and outer spaces, but the comparison still
    // needs the whole name in the same letter case.
    EXPECT_FALSE(InboxZero::isInbox("Inboxes", "Work", names));
    EXPECT_FALSE(InboxZero::isInbox("inbox", std::nullopt, names));
    // Names that normalise to nothing never match a blank row.
    EXPECT_FALSE(InboxZero::isInbox("", " ", names));
    EXPECT_FALSE(InboxZero::isInbox(std::nullopt, std::nullopt, names));
    EXPECT_FALSE(InboxZero::isInbox("Inbox", std::nullopt, {}));
}

TEST(DateSortTest, ReadsTheDateOrderFromTheSortMarks) {
    using Marks = std::map<std::string, bool>;
    const std::string date = "Mail.menuBar.viewMenu.sortBy.date";
    const std::string dateSent = "Mail.menuBar.viewMenu.sortBy.dateSent";
    const std::string descending = "Mail.menuBar.viewMenu.sortBy.descending";
    const std::string ascending = "Mail.menuBar.viewMenu.sortBy.ascending";
    const std::string subject = "Mail.menuBar.viewMenu.sortBy.subject";
    // An order needs date or dateSent marked, plus exactly one direction: descending gives newest
    // first, ascending oldest first. Both directions marked, or neither, gives no answer.
    EXPECT_EQ(dateSort(Marks{{date, true}, {descending, true}, {ascending, false}}), DateSort::newestFirst);
    EXPECT_EQ(dateSort(Marks{{dateSent, true}, {ascending, true}}), DateSort::oldestFirst);
    EXPECT_EQ(dateSort(Marks{{date, false}, {dateSent, true}, {descending, true}}), DateSort::newestFirst);
    EXPECT_EQ(dateSort(Marks{{subject, true}, {descending, true}}), std::nullopt);
    EXPECT_EQ(dateSort(Marks{{date, false}, {descending, true}}), std::nullopt);
    EXPECT_EQ(dateSort(Marks{{date, true}, {descending, true}, {ascending, true}}), std::nullopt);
    EXPECT_EQ(dateSort(Marks{{date, true}}), std::nullopt);
}

} // namespace
} // namespace kestrova
