#pragma once

#include "core/support/PropertyList.hpp"

#include <optional>

namespace kestrova::platform {

/// The HID system's registry entry.
class HIDSystem {
public:
    virtual ~HIDSystem() = default;

    /// The "HIDParameters" property as it is stored; nothing when there is no HID service or no
    /// such property.
    virtual std::optional<PropertyList> hidParameters() = 0;
};

} // namespace kestrova::platform
