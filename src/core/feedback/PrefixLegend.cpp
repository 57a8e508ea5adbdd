/*
 * Builds the strip of second keys that can follow a prefix, and its spoken form. It looks up the
 * prefix in the effective keymap, gives each second key a label and a title, and sorts the result
 * by catalogue position. Filing shortcuts all share one Command, so their titles come from the
 * shortcut's mailbox and their order from the key. The spoken text is made from the finished items
 * and keeps their order.
 */
#include "core/feedback/PrefixLegend.hpp"

#include "core/commands/CommandCatalog.hpp"
#include "core/keymap/EffectiveKeymap.hpp"
#include "core/keymap/HelpSheet.hpp"
#include "core/keymap/LayoutFallback.hpp"
#include "core/keys/KeyBinding.hpp"
#include "core/mail/MailboxList.hpp"

#include <algorithm>
#include <map>
#include <tuple>

namespace kestrova::PrefixLegend {

namespace {

constexpr std::string_view quickFilingTitle = "Quick Filing";

// A layout, when given, decides the whole label. Otherwise the keys' own labels are joined with
// single blanks, and the other two KeyLabel fields say nothing extra.
KeyLabel label(const std::vector<std::string>& keys, const LayoutFallback* layout) {
    if (layout) {
        return layout->label(keys);
    }
    std::string text;
    for (const std::string& key : keys) {
        if (!text.empty()) {
            text += ' ';
        }
        text += HelpSheet::keyLabel(key);
    }
    return KeyLabel{text, std::nullopt, false};
}

/// Each Command's place in the catalogue; Commands it does not list come after all listed ones.
std::size_t displayPosition(Command command) {
    // Built on the first call and reused afterwards.
    static const std::map<Command, std::size_t> positions = [] {
        std::map<Command, std::size_t> result;
        for (const auto& section : CommandCatalog::sections()) {
            for (const Command listed : section.commands) {
                // The size is read before the insertion, so the first Command gets 0, the next 1.
                // A Command listed in two sections keeps its first place, and the repeat leaves no
                // gap in the numbers.
                result.emplace(listed, result.size());
            }
        }
        return result;
    }();
    const auto found = positions.find(command);
    // The map's size is one more than its last position, so unlisted Commands tie with each other
    // behind the listed ones.
    return found == positions.end() ? positions.size() : found->second;
}

/// A filing shortcut shows its mailbox's name.
std::string quickFileTitle(std::string_view prefix, const std::string& second,
                           const EffectiveKeymap& keymap) {
    // The lookup needs the full sequence of prefix and second key, because the Command alone does
    // not tell which filing shortcut is meant.
    const auto shortcut = keymap.quickFileBound(KeyBinding::sequence(std::string{prefix}, second));
    if (!shortcut) {
        return std::string{quickFilingTitle};
    }
    // Only the last part of the collapsed path is shown, so a nested mailbox appears without its
    // parents. An empty path gives an empty title.
    const auto path = MailboxList::collapse(shortcut->mailbox);
    return path.empty() ? std::string{} : path.back();
}

} // namespace

std::vector<PrefixLegendItem> items(std::string_view prefix, const EffectiveKeymap& keymap,
                                    const LayoutFallback* layout) {
    std::vector<PrefixLegendItem> result;
    // Every entry of the prefix's table becomes one item; an unknown prefix gives an empty table
    // and so an empty legend.
    for (const auto& [second, command] : secondKeys(prefix, keymap)) {
        result.push_back(PrefixLegendItem{
            label({second}, layout),
            command == Command::quickFile ? quickFileTitle(prefix, second, keymap) : title(command),
            command,
        });
    }
    // The key breaks ties between equal positions, as between several filing shortcuts. std::sort
    // does not keep the order of equal elements, so without the second part their order would not
    // be fixed. The tuples refer to temporaries, which live until the comparison has finished.
    std::sort(result.begin(), result.end(), [](const PrefixLegendItem& left, const PrefixLegendItem& right) {
        return std::forward_as_tuple(displayPosition(left.command), left.label.keys) <
               std::forward_as_tuple(displayPosition(right.command), right.label.keys);
    });
    return result;
}

KeyLabel lead(std::string_view prefix, const LayoutFallback* layout) {
    return label({std::string{prefix}}, layout);
}

SingleKeyTable secondKeys(std::string_view prefix, const EffectiveKeymap& keymap) {
    // The result is a copy of the table, so it stays valid whatever later happens to the keymap.
    const auto found = keymap.prefixes().find(std::string{prefix});
    return found == keymap.prefixes().end() ? SingleKeyTable{} : found->second;
}

// Commands with a case that returns get the legend's wording; the long group below breaks out to
// the catalogue. With no default, a compiler that checks enumerations can report a new Command
// that is in neither group.
std::string title(Command command) {
    switch (command) {
    case Command::goToInbox:
        return "All Inboxes";
    case Command::goToFlagged:
        return "Flagged";
    case Command::goToSent:
        return "All Sent";
    case Command::goToDrafts:
        return "All Drafts";
    case Command::goToRemindMe:
        return "Remind Me";
    case Command::goToArchive:
        return "Archive";
    case Command::goToMailbox:
        return "Mailbox…";
    case Command::selectAll:
        return "Select all";
    case Command::deselectAll:
        return "Select none";
    case Command::goToReplyLater:
        return "Reply Later";
    case Command::quickFile:
        return std::string{quickFilingTitle};
    case Command::next:
    case Command::previous:
    case Command::archive:
    case Command::trash:
    case Command::junk:
    case Command::reply:
    case Command::replyAll:
    case Command::forward:
    case Command::compose:
    case Command::search:
    case Command::toggleFlag:
    case Command::markRead:
    case Command::markUnread:
    case Command::undo:
    case Command::snooze:
    case Command::toggleMute:
    case Command::getNewMail:
    case Command::expandConversations:
    case Command::collapseConversations:
    case Command::openMessage:
    case Command::returnToList:
    case Command::archiveThenPrevious:
    case Command::moveTo:
    case Command::copyTo:
    case Command::toggleSelect:
    case Command::showHelp:
    case Command::send:
    case Command::sendAndArchive:
    case Command::copyMessageLink:
    case Command::nextInConversation:
    case Command::previousInConversation:
    case Command::replyLater:
    case Command::insertSnippet:
    case Command::unsubscribeAndBlock:
        break;
    }
    return CommandCatalog::title(command);
}

// The separator goes before each item but the first, so there is none at the end. Without items
// the text is just the prefix followed by "then" and a blank.
std::string spokenText(std::string_view prefix, const std::vector<PrefixLegendItem>& items) {
    std::string text = std::string{prefix} + " then ";
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (index > 0) {
            text += "; ";
        }
        text += items[index].label.text() + ", " + items[index].title;
    }
    return text;
}

} // namespace kestrova::PrefixLegend
