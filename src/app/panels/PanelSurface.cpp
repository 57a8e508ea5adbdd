#include "app/panels/PanelSurface.hpp"

#include <string>
#include <string_view>

namespace kestrova::PanelSurfaces {

WindowSystem windowSystemNamed(std::string_view platformName) {
    return platformName.starts_with("wayland") ? WindowSystem::wayland : WindowSystem::stacking;
}

namespace {

// The X window manager of a wlroots compositor names itself so.
constexpr std::string_view compositorsManager = "wlroots wm";

/// What tells, on X, that the server is the compositor's: nothing where it is not.
std::string_view xwaylandSign(const WindowSystemFacts& facts) {
    if (!facts.serverAsked) {
        return facts.waylandDisplayNamed ? "WAYLAND_DISPLAY is set and the X server could not be asked" : "";
    }
    if (facts.xwaylandExtension) {
        return "the X server has the XWAYLAND extension";
    }
    return facts.windowManagerName == compositorsManager ? "the X window manager is a Wayland compositor's"
                                                         : "";
}

} // namespace

WindowSystem windowSystemOf(const WindowSystemFacts& facts) {
    const WindowSystem named = windowSystemNamed(facts.platformName);
    if (named != WindowSystem::stacking || facts.platformName != "xcb") {
        return named;
    }
    return xwaylandSign(facts).empty() ? WindowSystem::stacking : WindowSystem::xwayland;
}

std::string choiceLine(const WindowSystemFacts& facts) {
    const std::string_view sign = xwaylandSign(facts);
    if (!sign.empty()) {
        return "Kestrova: windows on a Wayland compositor's X server: " + std::string(sign);
    }
    return facts.serverAsked ? "Kestrova: windows on a plain X server: it is no Wayland compositor's"
                             : "Kestrova: windows on a plain X server: it could not be asked";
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
