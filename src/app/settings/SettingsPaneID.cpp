/*
 * Gives each settings pane its titles, icon symbol and color through plain switches over the
 * pane's value. The switches have no default case, so a compiler that warns of unhandled
 * enumerators points at each one when a pane is added. The returned views refer to string literals
 * and stay valid for the life of the process.
 */
#include "app/settings/SettingsPaneID.hpp"

namespace kestrova {

std::string_view title(SettingsPaneID pane) {
    using P = SettingsPaneID;
    switch (pane) {
    case P::kestrova:
        return "Kestrova";
    case P::keymap:
        return "Keymap";
    case P::quickFiles:
        return "Quick Filing";
    case P::behavior:
        return "Behavior";
    case P::snippets:
        return "Snippets";
    case P::updates:
        return "Updates";
    case P::diagnostics:
        return "Diagnostics";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

std::string windowTitle(SettingsPaneID pane) {
    static constexpr std::string_view settings = "Kestrova Settings";
    // The keymap pane, for instance, gives "Kestrova Settings — Keymap".
    return pane == SettingsPaneID::kestrova ? std::string(settings)
                                            : std::string(settings) + " — " + std::string(title(pane));
}

std::string_view symbolName(SettingsPaneID pane) {
    using P = SettingsPaneID;
    switch (pane) {
    case P::kestrova:
    // The first two panes share one symbol, as they share blue in `color`.
    case P::keymap:
        return "keyboard";
    case P::quickFiles:
        return "tray.and.arrow.down";
    case P::behavior:
        return "arrow.turn.down.right";
    case P::snippets:
        return "text.quote";
    case P::updates:
        return "arrow.down.circle";
    case P::diagnostics:
        return "stethoscope";
    }
    return "";
}

SettingsPaneColor color(SettingsPaneID pane) {
    using P = SettingsPaneID;
    using C = SettingsPaneColor;
    switch (pane) {
    case P::kestrova:
    case P::keymap:
        return C::blue;
    case P::quickFiles:
        return C::purple;
    case P::behavior:
        return C::indigo;
    case P::snippets:
        return C::teal;
    case P::updates:
        return C::orange;
    case P::diagnostics:
        return C::gray;
    }
    return C::gray;
}

} // namespace kestrova
