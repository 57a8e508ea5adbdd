#pragma once

#include <optional>
#include <string>

namespace kestrova {

/// The texts of the three labels of one row of Mail's message list; a label that was not found is
/// absent.
struct MessageRowFacts {
    std::optional<std::string> sender{};
    std::optional<std::string> subject{};
    std::optional<std::string> date{};

    bool operator==(const MessageRowFacts&) const = default;
};

} // namespace kestrova
