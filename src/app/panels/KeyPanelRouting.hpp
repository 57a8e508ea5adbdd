#pragma once

// Where a key pressed in a key panel goes. Before the focused field sees a key, Control alone goes
// to the owner's Control-key hook and a ⌘-shortcut is first an edit action for the field, then the
// owner's ⌘-key hook. Everything else is the field's; an Escape the field leaves alone cancels and
// goes nowhere else.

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

    /// Routes one key event before the focused field sees it; true when it was handled, false when
    /// it goes on to the field. `sendEditAction` offers an edit action to the focused widget and
    /// tells whether one took it.
    bool route(const KeyEvent& event, const std::function<bool(EditAction)>& sendEditAction) const;
    /// Whether the event is the cancel key (Escape, whatever the lock and pad flags).
    static bool isCancel(const KeyEvent& event);
    /// Runs the cancel hook, if any; nothing else ever hears the cancel key.
    void cancelOperation() const;

private:
    bool routeControlKey(const KeyEvent& event) const;
    bool routeCommandKey(const KeyEvent& event, const std::function<bool(EditAction)>& sendEditAction) const;
};

} // namespace kestrova
