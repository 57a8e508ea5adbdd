/*
 * Decides whether moving to the next or previous message stays inside the open conversation or
 * steps through the message list. One table pairs each in-conversation Command with its list
 * counterpart. Routing consults it before counting messages, and key repeat consults it again to
 * recognise a Command that was rerouted. Nothing is stored here, so the caller keeps the Command
 * that a held key started.
 */
#include "core/commands/ConversationRouting.hpp"

namespace kestrova {

std::optional<Command> ConversationRouting::listFallback(Command command) {
    switch (command) {
    case Command::nextInConversation:
        return Command::next;
    case Command::previousInConversation:
        return Command::previous;
    // Listed one by one with no default label, so that a compiler's switch warning can point out a
    // newly added Command.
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
    case Command::goToInbox:
    case Command::goToFlagged:
    case Command::goToSent:
    case Command::goToDrafts:
    case Command::goToRemindMe:
    case Command::goToArchive:
    case Command::moveTo:
    case Command::copyTo:
    case Command::goToMailbox:
    case Command::selectAll:
    case Command::deselectAll:
    case Command::toggleSelect:
    case Command::showHelp:
    case Command::send:
    case Command::sendAndArchive:
    case Command::copyMessageLink:
    case Command::replyLater:
    case Command::goToReplyLater:
    case Command::insertSnippet:
    case Command::quickFile:
    case Command::unsubscribeAndBlock:
        break;
    }
    return std::nullopt;
}

Command ConversationRouting::route(Command command,
                                   const std::function<std::optional<int>()>& messagesShown) {
    const auto fallback = listFallback(command);
    if (!fallback) {
        return command;
    }
    // Calling an empty std::function would throw, so a missing counter is treated like an unknown
    // count.
    const auto shown = messagesShown ? messagesShown() : std::nullopt;
    return shown && *shown >= 2 ? command : *fallback;
}

bool ConversationRouting::continues(Command held, std::optional<Command> candidate) {
    if (!candidate) {
        return false;
    }
    // If nextInConversation was routed to next, held is next and the repeat still arrives as
    // nextInConversation, which matches through its fallback. The reverse does not hold: next has
    // no fallback, so it cannot continue a held nextInConversation.
    return *candidate == held || listFallback(*candidate) == held;
}

} // namespace kestrova
