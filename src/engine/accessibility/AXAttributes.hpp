#pragma once

#include "platform/ax/AXValue.hpp"

#include <map>
#include <optional>
#include <set>
#include <string>

namespace kestrova {

/// The answer of one batched read.
struct AXAttributes {
    /// The values exactly as the interface returned them; never a null or an error value.
    std::map<std::string, platform::AXValue> values;
    /// The attributes whose value came back as an error other than "unsupported" or "no value".
    std::set<std::string> failed;

    /// The stored value if it is a string.
    std::optional<std::string> string(const std::string& attribute) const;
    /// The stored value if it is a Boolean, else a number's truth; nothing for any other value.
    std::optional<bool> boolean(const std::string& attribute) const;
    /// The stored value if it is an element.
    std::optional<platform::AXElement> element(const std::string& attribute) const;
};

} // namespace kestrova
