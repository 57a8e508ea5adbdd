#pragma once

// The ⌘-shortcuts of a titled window in an application without a main menu: ⌘W closes the window
// the way its close button does (so its owner may refuse), ⌘Q quits, and the edit shortcuts go to
// the focused widget.

#include "app/panels/EditShortcuts.hpp"
#include "app/panels/KeyEvent.hpp"

#include <functional>

namespace kestrova {

class EditingWindowRouting {
public:
    std::function<void()> performClose;
    std::function<void()> terminate;

    /// Routes one key event before the focused widget sees it; true when it was handled.
    /// `sendEditAction` offers an edit action to the focused widget and tells whether one took it.
    bool route(const KeyEvent& event, const std::function<bool(EditAction)>& sendEditAction) const;
};

} // namespace kestrova
