#pragma once

#include "core/commands/FailureReason.hpp"
#include "core/feedback/FailureToast.hpp"

#include <optional>

namespace kestrova {

/// What every failure for one reason has in common, whatever Command failed.
struct FailureReasonSpec {
    /// The message of its own the failure shows when whoever reports it has nothing more exact to
    /// say; absent: the Command's own failure text.
    std::optional<FailureToast> toast;

    /// The record of `reason`; each reason has one, or the table does not compile.
    static FailureReasonSpec make(FailureReason reason);
};

/// The record of `reason`, built once.
const FailureReasonSpec& spec(FailureReason reason);

} // namespace kestrova
