#pragma once

#include <optional>
#include <string>

namespace kestrova {

/// One selected message as Mail's scripting reports it.
struct SelectedMessage {
    /// The Message-ID as Mail gives it, with or without angle brackets.
    std::string messageID;
    /// When the message arrived, seconds since 1970; absent when Mail gave no date.
    std::optional<double> dateReceived{};

    bool operator==(const SelectedMessage&) const = default;
};

} // namespace kestrova
