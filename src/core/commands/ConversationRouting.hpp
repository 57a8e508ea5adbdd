#pragma once

#include "core/commands/Command.hpp"

#include <functional>
#include <optional>
#include <string_view>

namespace kestrova::ConversationRouting {

/// The identifier by which the engine counts the messages shown in the reading pane.
inline constexpr std::string_view messageViewIdentifier = "message_view";

/// The list movement an in-conversation movement falls back to; nothing for other Commands.
std::optional<Command> listFallback(Command command);

/// Moving within a conversation of fewer than two shown messages (or of an unknown count) moves
/// through the list instead. `messagesShown` is asked once, and only for the two in-conversation
/// Commands.
Command route(Command command, const std::function<std::optional<int>()>& messagesShown);

/// Whether an auto-repeating key still means the Command it started: its candidate is that
/// Command, or the in-conversation Command that was routed to it.
bool continues(Command held, std::optional<Command> candidate);

} // namespace kestrova::ConversationRouting
