/*
 * Compares the command catalog with a complete written-out copy of its sections, titles and order.
 * The first test walks both lists side by side and also asks the catalog for the title and section
 * of each Command, so the list and the two lookups cannot disagree unnoticed. The second covers
 * the one Command tested here that has a title but belongs to no section.
 */
#include "core/commands/CommandCatalog.hpp"

#include <gtest/gtest.h>
#include <set>
#include <utility>

namespace kestrova {
namespace {

struct Titled {
    Command command;
    std::string title;
};

// The position in `commands` is part of the expectation, because the test compares entry by entry
// and does not search.
struct ExpectedSection {
    std::string title;
    std::vector<Titled> commands;
};

const std::vector<ExpectedSection> expectedSections{
    {"Navigation",
     {{Command::next, "Next message"},
      {Command::previous, "Previous message"},
      {Command::nextInConversation, "Next message in the conversation"},
      {Command::previousInConversation, "Previous message in the conversation"},
      {Command::openMessage, "Open message (focus the reading pane)"},
      {Command::returnToList, "Back to the message list"},
      {Command::expandConversations, "Expand all conversations"},
      {Command::collapseConversations, "Collapse all conversations"},
      {Command::search, "Search"}}},
    {"Actions",
     {{Command::archive, "Archive"},
      {Command::archiveThenPrevious, "Archive, then go to the newer message"},
      {Command::trash, "Delete"},
      {Command::junk, "Mark as junk"},
      {Command::toggleFlag, "Flag / unflag"},
      {Command::markRead, "Mark as read"},
      {Command::markUnread, "Mark as unread"},
      {Command::toggleMute, "Mute / unmute"},
      {Command::snooze, "Snooze\u2026"},
      {Command::moveTo, "Move to mailbox\u2026"},
      {Command::copyTo, "Copy to mailbox\u2026"},
      {Command::unsubscribeAndBlock, "Unsubscribe & Block (and archive their mail)"},
      {Command::undo, "Undo"}}},
    {"Reply",
     {{Command::reply, "Reply"},
      {Command::replyAll, "Reply all"},
      {Command::forward, "Forward"},
      {Command::replyLater, "Reply later (set aside)"}}},
    {"Go to",
     {{Command::goToInbox, "Go to All Inboxes"},
      {Command::goToFlagged, "Go to Flagged"},
      {Command::goToSent, "Go to All Sent"},
      {Command::goToDrafts, "Go to All Drafts"},
      {Command::goToRemindMe, "Go to Remind Me"},
      {Command::goToArchive, "Go to Archive (All Mail on Gmail accounts)"},
      {Command::goToReplyLater, "Go to Reply Later"},
      {Command::goToMailbox, "Go to mailbox\u2026"}}},
    {"Selection",
     {{Command::toggleSelect, "Select or deselect (Select Mode)"},
      {Command::selectAll, "Select all"},
      {Command::deselectAll, "Deselect all"}}},
    {"Compose",
     {{Command::compose, "New message"},
      {Command::send, "Send (in a message window)"},
      {Command::sendAndArchive, "Send & Archive (in a reply)"},
      {Command::insertSnippet, "Insert a snippet (in a message window)"}}},
    {"Other",
     {{Command::getNewMail, "Get new mail"},
      {Command::copyMessageLink, "Copy Message Link"},
      {Command::showHelp, "Show or hide this help"}}},
};

TEST(CommandCatalog, ListsEverySectionAndTitleInOrder) {
    const std::vector<CommandCatalog::Section>& sections = CommandCatalog::sections();
    // ASSERT stops the test when the lengths differ. With EXPECT the loop would go on and could
    // index past the end of the shorter list; the same holds for the commands inside each section.
    ASSERT_EQ(sections.size(), expectedSections.size());
    // Collects the Commands without repeats, so that its size can show whether one was listed
    // twice.
    std::set<Command> listed;
    for (std::size_t index = 0; index < sections.size(); ++index) {
        const ExpectedSection& expected = expectedSections[index];
        // Adds the section's title to any failure in this round, as an index alone would not tell
        // which section went wrong.
        SCOPED_TRACE(expected.title);
        EXPECT_EQ(sections[index].title, expected.title);
        ASSERT_EQ(sections[index].commands.size(), expected.commands.size());
        for (std::size_t position = 0; position < expected.commands.size(); ++position) {
            const Titled& titled = expected.commands[position];
            EXPECT_EQ(sections[index].commands[position], titled.command) << titled.title;
            // Looks the Command up by itself, apart from the section list, so both ways of reading
            // the catalog must give the same answer.
            EXPECT_EQ(CommandCatalog::title(titled.command), titled.title);
            EXPECT_EQ(CommandCatalog::section(titled.command), expected.title);
            listed.insert(titled.command);
        }
    }
    // The sections hold 9 + 13 + 4 + 8 + 3 + 4 + 3 = 44 entries. The set reaches 44 only if no
    // Command appears twice, in one section or in two.
    EXPECT_EQ(listed.size(), 44u);
    EXPECT_FALSE(listed.contains(Command::quickFile));
}

TEST(CommandCatalog, QuickFilingHasATitleButNoSection) {
    EXPECT_EQ(CommandCatalog::title(Command::quickFile), "Quick Filing");
    // A Command outside every section answers with an empty string, so a caller has to be ready
    // for a section without a name.
    EXPECT_EQ(CommandCatalog::section(Command::quickFile), "");
}

} // namespace
} // namespace kestrova
