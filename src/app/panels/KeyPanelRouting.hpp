#pragma once

// Where a key pressed in a key panel goes. Control alone goes to the owner's Control-key hook;
// Escape cancels and goes nowhere else; a ⌘-shortcut is first an edit action for the focused
// field, then the owner's ⌘-key hook; everything else is the panel's normal typing.

#include "app/panels/EditShortcuts.hpp"
#include "app/panels/KeyEvent.hpp"

#include <functional>
#include <string>

namespace kestrova {

class KeyPanelRouting {
public:
    /// Mac virtual key code of Escape, the cancel key.
    static constexpr std::uint16_t escapeKeyCode = 53;

    /// Takes the lowercased first character of a press with Control alone; whether it handled it.
    std::function<bool(const std::string& character)> onControlKey;
    std::function<void()> onCancel;
    /// Takes a ⌘-shortcut that no edit action took; whether it handled it.
    std::function<bool(const KeyEvent& event)> onCommandKey;

    /// Routes one key event; true when it was handled, false when it goes on to the panel's normal
    /// handling. `sendEditAction` offers an edit action to the focused widget and tells whether
    /// one took it.
    bool route(const KeyEvent& event, const std::function<bool(EditAction)>& sendEditAction) const;

private:
    bool routeControlKey(const KeyEvent& event) const;
    bool routeCommandKey(const KeyEvent& event, const std::function<bool(EditAction)>& sendEditAction) const;
};

} // namespace kestrova
