/*
 * Handles close and quit itself and offers the edit shortcuts to the focused widget. Both
 * callbacks must be set before a key is routed, as calling an empty std::function throws.
 */
#include "app/panels/EditingWindowRouting.hpp"

namespace kestrova {

bool EditingWindowRouting::route(const KeyEvent& event,
                                 const std::function<bool(EditAction)>& sendEditAction) const {
    if (!event.isKeyDown) {
        return false;
    }
    if (event.flags.modifiers() == Modifiers::command) {
        if (event.charactersIgnoringModifiers == "w") {
            performClose();
            return true;
        }
        if (event.charactersIgnoringModifiers == "q") {
            terminate();
            return true;
        }
    }
    const std::optional<EditAction> action = EditShortcuts::action(event);
    // An edit action that the widget refuses counts as not handled.
    return action && sendEditAction(*action);
}

} // namespace kestrova
