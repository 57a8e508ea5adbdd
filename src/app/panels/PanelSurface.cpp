#include "app/panels/PanelSurface.hpp"

namespace kestrova::PanelSurfaces {

WindowSystem windowSystemNamed(std::string_view platformName) {
    return platformName.starts_with("wayland") ? WindowSystem::wayland : WindowSystem::stacking;
}

PanelSurface surfaceFor(PanelRole role, WindowSystem system) {
    const bool takesText = role == PanelRole::picker;
    if (system == WindowSystem::stacking) {
        return {.kind = SurfaceKind::window, .tiedToWindow = false, .takesKeyboard = takesText};
    }
    // A popup takes the keyboard only by grabbing it, which a compositor grants to one that
    // opens on the person's key press in its parent.
    return {.kind = takesText ? SurfaceKind::grabbingPopup : SurfaceKind::popup,
            .tiedToWindow = true,
            .takesKeyboard = takesText};
}

} // namespace kestrova::PanelSurfaces
