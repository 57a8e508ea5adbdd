#pragma once

#include "app/panels/KeyEvent.hpp"

#include <optional>

namespace kestrova {

/// The keys a picker's search field hands to its picker instead of editing its text.
enum class FieldCommand { up, down, tab, backTab, pageUp, pageDown, newline, cancel };

/// The field command of a key-down, by its key code: only unmodified keys (Shift only with Tab)
/// give one.
std::optional<FieldCommand> fieldCommand(const KeyEvent& event);

} // namespace kestrova
