/*
 * Turns one compile-time table of rows into the titles, section names and section order shown for
 * Commands. `title` and `section` search the table on each call, while `sections` folds it into
 * grouped vectors once and then hands out that same object. A compile-time check rejects a table
 * that names a Command twice, so the first match of a search is also the only one. `quickFile`
 * stays outside the table, and `title` answers for it separately.
 */
#include "core/commands/CommandCatalog.hpp"

#include "core/commands/CommandSpec.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace kestrova::CommandCatalog {

namespace {

// The views refer to string literals, which live as long as the program, so a Row owns nothing and
// can be pointed at freely.
struct Row {
    std::string_view section;
    Command command;
    std::string_view title;
};

// The catalogue in display order: consecutive rows of one section form that section.
constexpr std::array rows{
    Row{"Navigation", Command::next, "Next message"},
    Row{"Navigation", Command::previous, "Previous message"},
    Row{"Navigation", Command::nextInConversation, "Next message in the conversation"},
    Row{"Navigation", Command::previousInConversation, "Previous message in the conversation"},
    Row{"Navigation", Command::openMessage, "Open message (focus the reading pane)"},
    Row{"Navigation", Command::returnToList, "Back to the message list"},
    Row{"Navigation", Command::expandConversations, "Expand all conversations"},
    Row{"Navigation", Command::collapseConversations, "Collapse all conversations"},
    Row{"Navigation", Command::search, "Search"},
    Row{"Actions", Command::archive, "Archive"},
    Row{"Actions", Command::archiveThenPrevious, "Archive, then go to the newer message"},
    Row{"Actions", Command::trash, "Delete"},
    Row{"Actions", Command::junk, "Mark as junk"},
    Row{"Actions", Command::toggleFlag, "Flag / unflag"},
    Row{"Actions", Command::markRead, "Mark as read"},
    Row{"Actions", Command::markUnread, "Mark as unread"},
    Row{"Actions", Command::toggleMute, "Mute / unmute"},
    Row{"Actions", Command::snooze, "Snooze…"},
    Row{"Actions", Command::moveTo, "Move to mailbox…"},
    Row{"Actions", Command::copyTo, "Copy to mailbox…"},
    Row{"Actions", Command::unsubscribeAndBlock, "Unsubscribe & Block (and archive their mail)"},
    Row{"Actions", Command::undo, "Undo"},
    Row{"Reply", Command::reply, "Reply"},
    Row{"Reply", Command::replyAll, "Reply all"},
    Row{"Reply", Command::forward, "Forward"},
    Row{"Reply", Command::replyLater, "Reply later (set aside)"},
    Row{"Go to", Command::goToInbox, "Go to All Inboxes"},
    Row{"Go to", Command::goToFlagged, "Go to Flagged"},
    Row{"Go to", Command::goToSent, "Go to All Sent"},
    Row{"Go to", Command::goToDrafts, "Go to All Drafts"},
    Row{"Go to", Command::goToRemindMe, "Go to Remind Me"},
    Row{"Go to", Command::goToArchive, "Go to Archive (All Mail on Gmail accounts)"},
    Row{"Go to", Command::goToReplyLater, "Go to Reply Later"},
    Row{"Go to", Command::goToMailbox, "Go to mailbox…"},
    Row{"Selection", Command::toggleSelect, "Select or deselect (Select Mode)"},
    Row{"Selection", Command::selectAll, "Select all"},
    Row{"Selection", Command::deselectAll, "Deselect all"},
    Row{"Compose", Command::compose, "New message"},
    Row{"Compose", Command::send, "Send (in a message window)"},
    Row{"Compose", Command::sendAndArchive, "Send & Archive (in a reply)"},
    Row{"Compose", Command::insertSnippet, "Insert a snippet (in a message window)"},
    Row{"Other", Command::getNewMail, "Get new mail"},
    Row{"Other", Command::copyMessageLink, "Copy Message Link"},
    Row{"Other", Command::showHelp, "Show or hide this help"},
};

// Compares each row with the rows after it, so every pair is met once: 44 rows make 946
// comparisons, all at compile time. It looks for duplicates only; a Command without a row passes,
// and `title` then falls back to its raw value.
constexpr bool listsEachCommandOnce() {
    for (std::size_t index = 0; index < rows.size(); ++index) {
        for (std::size_t later = index + 1; later < rows.size(); ++later) {
            if (rows[index].command == rows[later].command) {
                return false;
            }
        }
    }
    return true;
}
static_assert(listsEachCommandOnce());

// Filing shortcuts run as one Command that no section lists.
constexpr std::string_view quickFileTitle = "Quick Filing";

// Searches by the `command` member and returns a pointer into the static table, valid for the
// whole run, or null for a Command without a row. Callers must test for null.
const Row* row(Command command) {
    const auto found = std::ranges::find(rows, command, &Row::command);
    return found == rows.end() ? nullptr : &*found;
}

} // namespace

const std::vector<Section>& sections() {
    // The lambda runs on the first call only, so the returned reference stays valid and its
    // contents do not change between calls.
    static const std::vector<Section> built = [] {
        std::vector<Section> grouped;
        for (const Row& entry : rows) {
            // A new section starts only when the name differs from the last group's. The nine
            // Navigation rows therefore make one Section; a Navigation row placed after the
            // Actions rows would open a second Section of the same title.
            if (grouped.empty() || grouped.back().title != entry.section) {
                grouped.push_back({std::string(entry.section), {}});
            }
            grouped.back().commands.push_back(entry.command);
        }
        return grouped;
    }();
    return built;
}

std::string title(Command command) {
    // Tested before the lookup because `quickFile` has no row: without this branch its raw value
    // would be shown.
    if (command == Command::quickFile) {
        return std::string(quickFileTitle);
    }
    const Row* entry = row(command);
    // The raw value is the fallback for a Command with no row, so the result still names the
    // Command.
    return std::string(entry ? entry->title : rawValue(command));
}

std::string section(Command command) {
    const Row* entry = row(command);
    return entry ? std::string(entry->section) : std::string();
}

} // namespace kestrova::CommandCatalog
