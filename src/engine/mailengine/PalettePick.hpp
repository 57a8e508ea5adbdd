#pragma once

#include "engine/pickers/Pick.hpp"
#include "platform/ax/AXValue.hpp"

#include <optional>

namespace kestrova {

/// A mailbox chosen in the Command Palette, carried out without showing another picker.
struct PalettePick {
    /// A mailbox pick.
    Pick pick;
    /// The palette session's Mail window, in screen coordinates with the origin at the bottom left.
    std::optional<platform::AXRect> frame{};

    bool operator==(const PalettePick&) const = default;
};

} // namespace kestrova
