#include "app/panels/PanelSurface.hpp"

namespace kestrova::PanelSurfaces {

WindowSystem windowSystemNamed(std::string_view platformName) {
    return platformName.starts_with("wayland") ? WindowSystem::wayland : WindowSystem::stacking;
}

WindowSystem windowSystemOf(const WindowSystemFacts& facts) {
    const WindowSystem named = windowSystemNamed(facts.platformName);
    if (named != WindowSystem::stacking || facts.platformName != "xcb") {
        return named;
    }
    // The X window manager of a wlroots compositor names itself so.
    const bool compositorsManager = facts.windowManagerName == "wlroots wm";
    return facts.waylandDisplayNamed || facts.xwaylandExtension || compositorsManager
               ? WindowSystem::xwayland
               : WindowSystem::stacking;
}

PanelSurface surfaceFor(PanelRole role, WindowSystem system) {
    const bool takesText = role == PanelRole::picker;
    if (system == WindowSystem::stacking) {
        return {.kind = SurfaceKind::window, .tiedToWindow = false, .takesKeyboard = takesText};
    }
    if (system == WindowSystem::xwayland) {
        // A window the compositor manages is placed and focused as it decides: only one it never
        // sees stays where it is put and leaves Mail the keyboard. A picker takes the keyboard as
        // it maps, which the compositor grants a window it manages.
        return {.kind = takesText || role == PanelRole::card ? SurfaceKind::window : SurfaceKind::popup,
                .tiedToWindow = false,
                .takesKeyboard = takesText};
    }
    // A popup takes the keyboard itself only by grabbing it, and a compositor may leave the
    // keyboard with the popup's window after a click on another program ends the grab, while it
    // shows that program focused: its keys would act here. So a picker leaves its window the
    // keyboard and takes the keys that window gets.
    return {.kind = SurfaceKind::popup,
            .tiedToWindow = true,
            .takesKeyboard = takesText,
            .keysThroughHost = takesText};
}

} // namespace kestrova::PanelSurfaces
