#pragma once

// Whether a key pressed in a picker is the chord that opened it, so that pressing it again closes
// the picker.

#include "app/panels/KeyEvent.hpp"
#include "core/keymap/LayoutFallback.hpp"
#include "core/keys/KeyChord.hpp"

#include <optional>

namespace kestrova::PickerChord {

/// With a layout, the key as the layout reads it; failing that, or without one, the character the
/// key types without modifiers.
bool matches(const KeyChord& chord, const std::optional<LayoutFallback>& layout, const KeyEvent& event);

} // namespace kestrova::PickerChord
