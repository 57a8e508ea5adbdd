/*
 * Picks the state of a toggling menu item whose strings match its live title, and gives no answer
 * unless exactly one state matches.
 */
#include "core/mail/MenuToggle.hpp"

namespace kestrova::MenuToggle {

std::optional<MenuToggleTitle> choose(std::span<const MenuToggleTitle> states,
                                      std::optional<std::string_view> title, const MailStrings& strings) {
    std::optional<MenuToggleTitle> chosen;
    for (const MenuToggleTitle& state : states) {
        if (!strings.matchesAny(title, state.strings)) {
            continue;
        }
        if (chosen) {
            // Two states under one title: the title tells nothing.
            return std::nullopt;
        }
        // The scan goes on after a match, since only the remaining states can show that the title
        // is ambiguous.
        chosen = state;
    }
    return chosen;
}

} // namespace kestrova::MenuToggle
