#pragma once

#include "core/keys/KeyInput.hpp"

#include <string_view>

namespace kestrova::Keymap {

/// The press has no chord modifier; Shift alone does not count. Only such a press can be a keymap key.
bool isUnmodified(const KeyInput& input);
/// The press's character holds at least one scalar that shows as text (not a control, format,
/// surrogate, private-use or unassigned scalar).
bool typesText(const KeyInput& input);

/// Backspace, Delete or Forward Delete with no chord modifier (Shift allowed): the press that
/// removes a key or drops a pending prefix while a key is recorded.
bool isDelete(const KeyInput& input);

/// The character the Escape key gives.
inline constexpr std::string_view escape = "\x1B";

} // namespace kestrova::Keymap
