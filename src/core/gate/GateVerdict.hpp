#pragma once

#include "core/commands/Command.hpp"
#include "core/commands/CommandContext.hpp"
#include "core/gate/CommandTicket.hpp"

#include <cstdint>
#include <utility>
#include <variant>

namespace kestrova {

/// The key gate's answer to one key-down, and what the engine does with the event.
struct [[nodiscard]] GateVerdict {
    /// The help overlay takes the key, which closes it or, on a card that scrolls, may scroll it;
    /// swallow the event when `consume`, else let it reach Mail.
    struct DismissHelp {
        bool consume = false;
        std::uint16_t keyCode = 0;
        bool operator==(const DismissHelp&) const = default;
    };
    /// Run the Command now under the ticket, which is already the gate's running ticket.
    struct Execute {
        Command command = Command::next;
        CommandContext context = CommandContext::messageList;
        CommandTicket ticket{};
        bool operator==(const Execute&) const = default;
    };
    /// Swallow the event; the Command waits in the gate's queue.
    struct Enqueue {
        Command command = Command::next;
        CommandContext context = CommandContext::messageList;
        CommandTicket ticket{};
        bool operator==(const Enqueue&) const = default;
    };
    /// Swallow the event and open the Command Palette for the context.
    struct OpenPalette {
        CommandContext context = CommandContext::messageList;
        bool operator==(const OpenPalette&) const = default;
    };
    /// Let the event reach Mail unchanged.
    struct PassThrough {
        bool operator==(const PassThrough&) const = default;
    };
    /// Drop the event.
    struct Swallow {
        bool operator==(const Swallow&) const = default;
    };
    /// Swallow the event and open the snippet picker.
    struct OpenSnippetPicker {
        bool operator==(const OpenSnippetPicker&) const = default;
    };
    /// Swallow the event and keep it: the keyboard is on its way to where the key was typed for,
    /// and the key goes to `keyDown` again, after those held before it, once `keyboardArrived`.
    struct HoldForKeyboard {
        bool operator==(const HoldForKeyboard&) const = default;
    };
    /// Swallow the event and type it into the picker that shows: it was typed before the picker's
    /// panel had the keyboard, which Mail still holds.
    struct TypeIntoPicker {
        bool operator==(const TypeIntoPicker&) const = default;
    };
    using Value = std::variant<DismissHelp, Execute, Enqueue, OpenPalette, PassThrough, Swallow,
                               OpenSnippetPicker, HoldForKeyboard, TypeIntoPicker>;

    Value value;

    static GateVerdict dismissHelp(bool consume, std::uint16_t keyCode) {
        return {DismissHelp{consume, keyCode}};
    }
    static GateVerdict execute(Command command, CommandContext context, CommandTicket ticket) {
        return {Execute{command, context, std::move(ticket)}};
    }
    static GateVerdict enqueue(Command command, CommandContext context, CommandTicket ticket) {
        return {Enqueue{command, context, std::move(ticket)}};
    }
    static GateVerdict openPalette(CommandContext context) { return {OpenPalette{context}}; }
    static GateVerdict passThrough() { return {PassThrough{}}; }
    static GateVerdict swallow() { return {Swallow{}}; }
    static GateVerdict openSnippetPicker() { return {OpenSnippetPicker{}}; }
    static GateVerdict holdForKeyboard() { return {HoldForKeyboard{}}; }
    static GateVerdict typeIntoPicker() { return {TypeIntoPicker{}}; }

    /// The ticket of an accepted Command, run now or queued.
    const CommandTicket* ticket() const {
        if (const auto* execute = std::get_if<Execute>(&value)) {
            return &execute->ticket;
        }
        if (const auto* enqueue = std::get_if<Enqueue>(&value)) {
            return &enqueue->ticket;
        }
        return nullptr;
    }

    bool operator==(const GateVerdict&) const = default;
};

} // namespace kestrova
