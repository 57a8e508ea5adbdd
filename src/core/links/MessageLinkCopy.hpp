#pragma once

#include "core/feedback/CommandFailure.hpp"
#include "core/feedback/FailureToast.hpp"
#include "core/feedback/Toast.hpp"

#include <optional>
#include <string>
#include <variant>

namespace kestrova {

/// The result of one Copy Message Link.
struct [[nodiscard]] MessageLinkCopy {
    /// What goes on the pasteboard.
    struct Copy {
        std::string text;
        /// How many links `text` holds.
        int count = 0;
        bool operator==(const Copy&) const = default;
    };
    struct Failed {
        /// Absent: no more particular reason than "Can't copy link".
        std::optional<FailureToast> toast{};
        bool operator==(const Failed&) const = default;
    };

    using Value = std::variant<Copy, Failed>;

    Value value;

    static MessageLinkCopy copy(std::string text, int count) { return {Copy{std::move(text), count}}; }
    static MessageLinkCopy failed(std::optional<FailureToast> toast = std::nullopt) {
        return {Failed{std::move(toast)}};
    }

    bool succeeded() const { return std::holds_alternative<Copy>(value); }
    std::optional<int> copiedCount() const;
    /// Absent for a copy; a failure carries `linkNotCopied` and the failed case's toast.
    std::optional<CommandFailure> failure() const;
    /// The toast that reports the result.
    Toast toast() const;

    template <typename Case> const Case* as() const { return std::get_if<Case>(&value); }

    bool operator==(const MessageLinkCopy&) const = default;
};

} // namespace kestrova
