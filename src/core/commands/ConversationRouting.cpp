#include "core/commands/ConversationRouting.hpp"

namespace kestrova {

std::optional<Command> ConversationRouting::listFallback(Command command) {
    switch (command) {
    case Command::nextInConversation:
        return Command::next;
    case Command::previousInConversation:
        return Command::previous;
    default:
        return std::nullopt;
    }
}

Command ConversationRouting::route(Command command,
                                   const std::function<std::optional<int>()>& messagesShown) {
    const auto fallback = listFallback(command);
    if (!fallback) {
        return command;
    }
    const auto shown = messagesShown ? messagesShown() : std::nullopt;
    return shown && *shown >= 2 ? command : *fallback;
}

bool ConversationRouting::continues(Command held, std::optional<Command> candidate) {
    if (!candidate) {
        return false;
    }
    return *candidate == held || listFallback(*candidate) == held;
}

} // namespace kestrova
