#pragma once

#include "core/diagnostics/AXStructureNode.hpp"
#include "core/diagnostics/FocusCrossCheck.hpp"
#include "core/mail/FocusSnapshot.hpp"

#include <optional>

namespace kestrova {

/// Everything one read of Mail's focused window produced.
struct [[nodiscard]] MailStructureReading {
    /// How far the read got.
    enum class Status {
        /// The focused window was found and walked.
        read,
        accessibilityNotGranted,
        mailNotRunning,
        /// Mail runs but no focused window could be read.
        noFocusedWindow,
    };

    Status status = Status::read;
    std::optional<FocusSnapshot> focus;
    /// Present whenever the focused window was found.
    std::optional<FocusCrossCheck> focusCheck;
    /// The focused window, root of the tree.
    std::optional<AXStructureNode> window;
    /// The walk stopped before it had visited everything it would have read.
    bool truncated = false;

    bool operator==(const MailStructureReading&) const = default;
};

} // namespace kestrova
