#pragma once

#include <optional>
#include <string>

namespace kestrova::platform {

/// What the running program knows of itself from the system.
struct ProcessIdentity {
    /// The program's bundle identifier; absent when it runs outside a bundle.
    std::optional<std::string> bundleIdentifier;
    bool operator==(const ProcessIdentity&) const = default;
};

} // namespace kestrova::platform
