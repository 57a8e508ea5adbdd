/*
 * Represents a palette choice as a variant with three alternatives: a Command, a mailbox with its
 * mode, or an action. The factories build one, and the accessors answer with nothing or null when
 * another alternative is held, so callers can test them in turn. Equality and the hash let items
 * be compared and used as keys.
 */
#pragma once

#include "core/commands/Command.hpp"
#include "core/mail/MailboxEntry.hpp"
#include "core/mail/MailboxList.hpp"
#include "core/palette/PaletteAction.hpp"

#include <cstddef>
#include <optional>
#include <variant>

namespace kestrova {

/// What choosing a palette row does.
struct PaletteItem {
    /// Run this Command.
    struct Run {
        Command command;
        bool operator==(const Run&) const = default;
    };
    /// Go to, move to or copy to this mailbox.
    struct Mailbox {
        MailboxEntry entry;
        MailboxPickerMode mode;
        bool operator==(const Mailbox&) const = default;
    };
    /// One of the palette's own actions.
    struct Action {
        PaletteAction action;
        bool operator==(const Action&) const = default;
    };
    using Value = std::variant<Run, Mailbox, Action>;

    // The order of the alternatives in `Value` enters the hash through `index()`.
    Value value;

    static PaletteItem command(Command command) { return {Run{command}}; }
    static PaletteItem mailbox(MailboxEntry entry, MailboxPickerMode mode) {
        return {Mailbox{std::move(entry), mode}};
    }
    static PaletteItem action(PaletteAction action) { return {Action{action}}; }

    std::optional<Command> asCommand() const {
        const auto* run = std::get_if<Run>(&value);
        return run ? std::optional(run->command) : std::nullopt;
    }
    // Points into this item, so it is valid only while the item lives and keeps its mailbox.
    const Mailbox* asMailbox() const { return std::get_if<Mailbox>(&value); }
    std::optional<PaletteAction> asAction() const {
        const auto* action = std::get_if<Action>(&value);
        return action ? std::optional(action->action) : std::nullopt;
    }

    // Compares the alternative first, then its contents: the same mailbox under two modes makes
    // two different items.
    bool operator==(const PaletteItem&) const = default;
};

} // namespace kestrova

template <> struct std::hash<kestrova::PaletteItem> {
    std::size_t operator()(const kestrova::PaletteItem& item) const noexcept;
};
