/*
 * Reads a finished link copy back as a count, a command failure or a toast, according to which
 * case the variant holds.
 */
#include "core/links/MessageLinkCopy.hpp"

namespace kestrova {

std::optional<int> MessageLinkCopy::copiedCount() const {
    if (const auto* copied = as<Copy>()) {
        return copied->count;
    }
    return std::nullopt;
}

std::optional<CommandFailure> MessageLinkCopy::failure() const {
    if (const auto* failed = as<Failed>()) {
        return CommandFailure{.reason = FailureReason::linkNotCopied, .toast = failed->toast};
    }
    return std::nullopt;
}

Toast MessageLinkCopy::toast() const {
    if (const auto* copied = as<Copy>()) {
        return Toast{.text = copiedLinksText(copied->count), .detail = std::nullopt};
    }
    // Only the failed case gets here, so failure() has a value and passes on that case's toast.
    return CommandFeedback::failureToast(Command::copyMessageLink, failure());
}

} // namespace kestrova
