#pragma once

#include "core/feedback/CommandFailure.hpp"
#include "core/feedback/Toast.hpp"

#include <optional>

namespace kestrova {

/// The outcome of acting on a pick inside Mail.
struct [[nodiscard]] PickResult {
    bool succeeded = false;
    std::optional<CommandFailure> failure{};
    /// `done` when the pick failed.
    CommandSuccess success = CommandSuccess::done();
    /// Empty unless the list follow-up measured them.
    ToastFacts facts{};

    bool operator==(const PickResult&) const = default;
};

} // namespace kestrova
