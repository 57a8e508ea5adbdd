#pragma once

#include "core/links/SelectedMessage.hpp"

#include <variant>
#include <vector>

namespace kestrova {

/// What reading the Message-IDs of Mail's selection by script gave.
struct [[nodiscard]] MessageIDRead {
    /// The selected messages, in the order in which Mail reports its selection.
    struct Messages {
        std::vector<SelectedMessage> messages;
        bool operator==(const Messages&) const = default;
    };
    /// The user has not let Kestrova control Mail.
    struct AutomationDenied {
        bool operator==(const AutomationDenied&) const = default;
    };
    struct MailNotRunning {
        bool operator==(const MailNotRunning&) const = default;
    };
    struct Failed {
        bool operator==(const Failed&) const = default;
    };

    using Value = std::variant<Messages, AutomationDenied, MailNotRunning, Failed>;

    Value value;

    static MessageIDRead messages(std::vector<SelectedMessage> messages) {
        return {Messages{std::move(messages)}};
    }
    static MessageIDRead automationDenied() { return {AutomationDenied{}}; }
    static MessageIDRead mailNotRunning() { return {MailNotRunning{}}; }
    static MessageIDRead failed() { return {Failed{}}; }

    /// The outcome of a script run that failed with this error number: -1743 and -1744 mean
    /// Automation is not allowed, -600 that Mail does not run; anything else is a plain failure.
    static MessageIDRead forAppleScriptError(int number);

    template <typename Case> const Case* as() const { return std::get_if<Case>(&value); }

    bool operator==(const MessageIDRead&) const = default;
};

} // namespace kestrova
