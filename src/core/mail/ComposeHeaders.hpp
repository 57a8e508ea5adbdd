#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kestrova {

/// What is read from a compose window's header fields.
struct ComposeHeaders {
    /// The subject field's value; where that field has none, the window's title.
    std::optional<std::string> subject{};
    /// The texts of the To and then the Cc field, each only where the field has one; absent when
    /// neither field gave a text and no token was read.
    std::optional<std::vector<std::string>> recipients{};
    /// The values of the recipient tokens of the To field, then of the Cc field.
    std::vector<std::string> recipientTokens{};

    bool operator==(const ComposeHeaders&) const = default;
};

} // namespace kestrova
