/*
 * Sends a key-down down one of two paths by its flags: Control alone goes to onControlKey, and a
 * press with Command goes to the edit shortcuts, then to onCommandKey. True means that a handler
 * took the key. Cancelling is separate from route(), which does not call isCancel() or
 * cancelOperation().
 */
#include "app/panels/KeyPanelRouting.hpp"

#include "core/support/Text.hpp"

#include <vector>

namespace kestrova {

bool KeyPanelRouting::route(const KeyEvent& event,
                            const std::function<bool(EditAction)>& sendEditAction) const {
    if (!event.isKeyDown) {
        return false;
    }
    // Compares the whole flag set: Control with the numeric pad flag is 2 | 64 = 66, not 2, and is
    // left unhandled.
    if (event.flags == KeyEventFlags::control) {
        return routeControlKey(event);
    }
    return event.flags.contains(KeyEventFlags::command) && routeCommandKey(event, sendEditAction);
}

bool KeyPanelRouting::isCancel(const KeyEvent& event) {
    // Caps Lock does not stop Escape from cancelling, but Shift does.
    return event.isKeyDown && event.keyCode == escapeKeyCode && event.flags.modifiers().isEmpty();
}

void KeyPanelRouting::cancelOperation() const {
    if (onCancel) {
        onCancel();
    }
}

bool KeyPanelRouting::routeControlKey(const KeyEvent& event) const {
    const std::vector<std::string> characters =
        text::characters(text::lowercased(event.charactersIgnoringModifiers));
    return !characters.empty() && onControlKey && onControlKey(characters.front());
}

bool KeyPanelRouting::routeCommandKey(const KeyEvent& event,
                                      const std::function<bool(EditAction)>& sendEditAction) const {
    const std::optional<EditAction> action = EditShortcuts::action(event);
    // A refused edit action falls through, so onCommandKey can still use the key.
    if (action && sendEditAction(*action)) {
        return true;
    }
    return onCommandKey && onCommandKey(event);
}

} // namespace kestrova
