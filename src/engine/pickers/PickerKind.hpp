#pragma once

#include "core/mail/MailboxList.hpp"

#include <variant>

namespace kestrova {

/// Which of the application's pickers a session uses.
struct PickerKind {
    /// The mailbox picker, for moving, copying or going to a mailbox.
    struct Mailbox {
        MailboxPickerMode mode = MailboxPickerMode::goTo;
        bool operator==(const Mailbox&) const = default;
    };
    struct Snooze {
        bool operator==(const Snooze&) const = default;
    };
    struct Palette {
        bool operator==(const Palette&) const = default;
    };
    struct Snippets {
        bool operator==(const Snippets&) const = default;
    };
    using Value = std::variant<Mailbox, Snooze, Palette, Snippets>;

    Value value;

    static PickerKind mailbox(MailboxPickerMode mode) { return {Mailbox{mode}}; }
    static PickerKind snooze() { return {Snooze{}}; }
    static PickerKind palette() { return {Palette{}}; }
    static PickerKind snippets() { return {Snippets{}}; }

    template <typename Case> const Case* as() const { return std::get_if<Case>(&value); }

    bool operator==(const PickerKind&) const = default;
};

} // namespace kestrova
