/*
 * Finds the edit action of a key-down in a fixed table, by its exact set of modifiers and its
 * lowercased key.
 */
#include "app/panels/EditShortcuts.hpp"

#include "core/support/Text.hpp"

#include <string_view>

namespace kestrova::EditShortcuts {

namespace {

struct Shortcut {
    Modifiers modifiers;
    std::string_view key;
    EditAction action;
};

// Since the whole modifier set must match, the order of the rows does not matter: ⌘Z and ⌘⇧Z are
// told apart by Shift, and ⌘⇧C matches no row.
constexpr Shortcut shortcuts[] = {
    {Modifiers::command, "a", EditAction::selectAll},
    {Modifiers::command, "c", EditAction::copy},
    {Modifiers::command, "x", EditAction::cut},
    {Modifiers::command, "v", EditAction::paste},
    {Modifiers::command, "z", EditAction::undo},
    {Modifiers{Modifiers::command, Modifiers::shift}, "z", EditAction::redo},
};

} // namespace

std::optional<EditAction> action(const KeyEvent& event) {
    if (!event.isKeyDown || event.charactersIgnoringModifiers.empty()) {
        return std::nullopt;
    }
    // The characters keep the effect of Shift, so ⌘⇧Z can arrive as "Z"; lowercased, it meets the
    // "z" of the redo row.
    const std::string key = text::lowercased(event.charactersIgnoringModifiers);
    // Only Shift, Control, Option and Command count: Caps Lock or the numeric pad change nothing.
    const Modifiers modifiers = event.flags.modifiers();
    for (const Shortcut& shortcut : shortcuts) {
        if (shortcut.modifiers == modifiers && shortcut.key == key) {
            return shortcut.action;
        }
    }
    return std::nullopt;
}

} // namespace kestrova::EditShortcuts
