#pragma once

#include "core/support/Duration.hpp"
#include "platform/ax/AXValue.hpp"

#include <optional>
#include <string>

namespace kestrova {

/// A prefix key the key gate waits on, for the prefix legend.
struct PrefixReport {
    std::string key{};
    /// The gate's wait for the second key.
    Duration timeout;
    /// Mail's front window in screen coordinates, origin at the bottom left; absent when none
    /// was found.
    std::optional<platform::AXRect> mailWindowFrame{};

    bool operator==(const PrefixReport&) const = default;
};

} // namespace kestrova
