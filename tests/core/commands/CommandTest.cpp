/*
 * Checks the Command enumeration against its text form in both directions. One test walks the
 * enumerators in step with a fixed list of names, so inserting, renaming or reordering a command
 * makes it fail until the list agrees. The other test feeds near misses to the parser and expects
 * an empty result for them.
 */
#include "core/commands/Command.hpp"

#include <gtest/gtest.h>
#include <string_view>
#include <vector>

namespace kestrova {
namespace {

TEST(CommandTest, AllCasesFollowTheStoredOrderOfNames) {
    // Stored identifiers: this list is the contract with key overrides, logs and recents.
    const std::vector<std::string_view> names{
        "next",
        "previous",
        "archive",
        "trash",
        "junk",
        "reply",
        "replyAll",
        "forward",
        "compose",
        "search",
        "toggleFlag",
        "markRead",
        "markUnread",
        "undo",
        "snooze",
        "toggleMute",
        "getNewMail",
        "expandConversations",
        "collapseConversations",
        "openMessage",
        "returnToList",
        "archiveThenPrevious",
        "goToInbox",
        "goToFlagged",
        "goToSent",
        "goToDrafts",
        "goToRemindMe",
        "goToArchive",
        "moveTo",
        "copyTo",
        "goToMailbox",
        "selectAll",
        "deselectAll",
        "toggleSelect",
        "showHelp",
        "send",
        "sendAndArchive",
        "copyMessageLink",
        "nextInConversation",
        "previousInConversation",
        "replyLater",
        "goToReplyLater",
        "insertSnippet",
        "quickFile",
        "unsubscribeAndBlock",
    };
    const auto commands = allCases<Command>();
    // This must be an ASSERT: the loop indexes commands by the length of names, so a shorter
    // commands would be read out of bounds if the test went on.
    ASSERT_EQ(commands.size(), names.size());
    for (std::size_t index = 0; index < names.size(); ++index) {
        EXPECT_EQ(rawValue(commands[index]), names[index]);
        EXPECT_EQ(fromRawValue<Command>(names[index]), commands[index]);
    }
}

TEST(CommandTest, ReadsOnlyExactNames) {
    EXPECT_EQ(fromRawValue<Command>("archive"), Command::archive);
    EXPECT_EQ(fromRawValue<Command>("goToArchive"), Command::goToArchive);
    // Covers a wrong capital, empty text, a trailing space, and a plausible name that is not in
    // the stored list; parsing neither trims nor folds case.
    for (std::string_view text : {"Archive", "", "archive ", "commandPalette"}) {
        EXPECT_EQ(fromRawValue<Command>(text), std::nullopt) << text;
    }
}

} // namespace
} // namespace kestrova
