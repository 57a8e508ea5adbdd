#pragma once

#include "core/commands/Command.hpp"
#include "core/mail/MailboxEntry.hpp"
#include "core/mail/MailboxList.hpp"
#include "core/snippets/Snippet.hpp"

#include <memory>
#include <optional>
#include <unicode/calendar.h>
#include <utility>
#include <variant>

namespace kestrova {

/// What the user chose in a picker.
struct Pick {
    struct Mailbox {
        MailboxEntry entry;
        MailboxPickerMode mode = MailboxPickerMode::goTo;
        bool operator==(const Mailbox&) const = default;
    };
    struct Snooze {
        /// When the messages come back, seconds since 1970; absent leaves the date for the user
        /// to finish in Mail's own Remind Me sheet.
        std::optional<double> target;
        /// The calendar the date was chosen in, with its time zone. Shared and never changed:
        /// ICU calendars change state when asked anything, so users work on a copy.
        std::shared_ptr<const icu::Calendar> calendar;
        /// Equal targets and equivalent calendars at the same moment.
        bool operator==(const Snooze& other) const;
    };
    /// A palette row that stands for a Command.
    struct ChosenCommand {
        Command command = Command::next;
        bool operator==(const ChosenCommand&) const = default;
    };
    struct ChosenSnippet {
        Snippet snippet;
        bool operator==(const ChosenSnippet&) const = default;
    };
    using Value = std::variant<Mailbox, Snooze, ChosenCommand, ChosenSnippet>;

    Value value;

    static Pick mailbox(MailboxEntry entry, MailboxPickerMode mode) {
        return {Mailbox{std::move(entry), mode}};
    }
    /// The calendar is copied.
    static Pick snooze(std::optional<double> target, const icu::Calendar& calendar);
    static Pick command(Command command) { return {ChosenCommand{command}}; }
    static Pick snippet(Snippet snippet) { return {ChosenSnippet{std::move(snippet)}}; }

    template <typename Case> const Case* as() const { return std::get_if<Case>(&value); }

    bool operator==(const Pick&) const = default;
};

} // namespace kestrova
