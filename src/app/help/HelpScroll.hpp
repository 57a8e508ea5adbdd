#pragma once

// The keys that scroll a help card too tall for its area, as in any long page: ↓ and ↑ a line,
// Space and Page Down a page down, Page Up a page up. Only unmodified presses scroll; every other
// key closes the overlay.

#include <cstdint>
#include <optional>

namespace kestrova {

enum class HelpScroll { lineDown, lineUp, pageDown, pageUp };

/// The scroll of an unmodified key-down by its Mac virtual key code; nothing for a key that closes.
std::optional<HelpScroll> helpScroll(std::uint16_t keyCode);

} // namespace kestrova
