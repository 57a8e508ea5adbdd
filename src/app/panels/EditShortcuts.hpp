#pragma once

// The standard edit shortcuts (⌘A, ⌘C, ⌘X, ⌘V, ⌘Z, ⌘⇧Z). The application has no main menu that
// would provide them, so its panels and windows look them up here.

#include "app/panels/KeyEvent.hpp"

#include <optional>

namespace kestrova {

enum class EditAction { selectAll, copy, cut, paste, undo, redo };

namespace EditShortcuts {

/// The edit action of a key-down; nothing for any other event or key.
std::optional<EditAction> action(const KeyEvent& event);

} // namespace EditShortcuts

} // namespace kestrova
