#pragma once

#include <optional>
#include <string>

namespace kestrova {

/// What a snippet's variables are filled from, as read from the compose window; a field is absent
/// when the window did not yield it.
struct ComposeFill {
    /// The first recipient as the To field shows it.
    std::optional<std::string> firstRecipient;
    /// The From pop-up's value.
    std::optional<std::string> from;
    /// The compose subject; absent when it could not be read, so it is never overwritten.
    std::optional<std::string> subject;

    bool operator==(const ComposeFill&) const = default;
};

} // namespace kestrova
