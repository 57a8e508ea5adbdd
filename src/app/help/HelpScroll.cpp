/*
 * Maps key codes to scroll steps. Modifiers are not seen here, so callers must sort them out; an
 * unlisted code gives nothing, and HelpPanel::takeKey then closes.
 */
#include "app/help/HelpScroll.hpp"

namespace kestrova {

std::optional<HelpScroll> helpScroll(std::uint16_t keyCode) {
    // Mac virtual key codes.
    switch (keyCode) {
    case 125:
        return HelpScroll::lineDown;
    case 126:
        return HelpScroll::lineUp;
    case 49:
    case 121:
        return HelpScroll::pageDown;
    case 116:
        return HelpScroll::pageUp;
    default:
        return std::nullopt;
    }
}

} // namespace kestrova
