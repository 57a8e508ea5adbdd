#pragma once

#include "platform/ax/AXValue.hpp"

#include <optional>

namespace kestrova {

/// The Select Mode ring around the ring row, as the application delegate uses it.
class SelectModeRingPanel {
public:
    virtual ~SelectModeRingPanel() = default;

    /// Moves the ring to `frame` (screen coordinates, origin at the bottom left) and shows it
    /// without activating the application; nothing hides it.
    virtual void show(const std::optional<platform::AXRect>& frame) = 0;
};

} // namespace kestrova
