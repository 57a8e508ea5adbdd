#pragma once

#include "core/mail/MailboxEntry.hpp"

#include <utility>
#include <variant>
#include <vector>

namespace kestrova {

/// What the engine read from Mail for an open picker.
struct PickerContent {
    /// The mailbox picker's list.
    struct Mailboxes {
        std::vector<MailboxEntry> entries;
        bool operator==(const Mailboxes&) const = default;
    };
    /// The palette's go-to rows and its move and copy rows.
    struct Palette {
        std::vector<MailboxEntry> goTo;
        std::vector<MailboxEntry> file;
        bool operator==(const Palette&) const = default;
    };
    /// Mail's Remind Me can be used: the snooze picker may act on a pick.
    struct Snooze {
        bool operator==(const Snooze&) const = default;
    };
    /// Nothing to load.
    struct Snippets {
        bool operator==(const Snippets&) const = default;
    };
    using Value = std::variant<Mailboxes, Palette, Snooze, Snippets>;

    Value value;

    static PickerContent mailboxes(std::vector<MailboxEntry> entries) {
        return {Mailboxes{std::move(entries)}};
    }
    static PickerContent palette(std::vector<MailboxEntry> goTo, std::vector<MailboxEntry> file) {
        return {Palette{std::move(goTo), std::move(file)}};
    }
    static PickerContent snooze() { return {Snooze{}}; }
    static PickerContent snippets() { return {Snippets{}}; }

    template <typename Case> const Case* as() const { return std::get_if<Case>(&value); }

    bool operator==(const PickerContent&) const = default;
};

} // namespace kestrova
