#pragma once

#include "core/commands/FailureReason.hpp"
#include "core/feedback/FailureToast.hpp"

#include <optional>
#include <string>

namespace kestrova {

/// How a Command that did not succeed ended.
struct [[nodiscard]] CommandFailure {
    FailureReason reason;
    /// The accessibility identifier of the Mail menu item concerned. Free text here; the Command
    /// Log filters it when it writes it.
    std::optional<std::string> menuIdentifier{};
    /// The Command had already done part of its work in Mail when it stopped.
    bool partial = false;
    /// A message of its own; absent: the Command's own failure text is shown.
    std::optional<FailureToast> toast{};

    bool operator==(const CommandFailure&) const = default;
};

} // namespace kestrova
