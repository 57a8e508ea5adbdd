#include "app/panels/PanelSurface.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(PanelSurface, TellsWaylandFromTheToolkitsPlatformName) {
    static const struct {
        const char* name;
        WindowSystem system;
    } cases[] = {
        {"wayland", WindowSystem::wayland}, {"wayland-egl", WindowSystem::wayland},
        {"xcb", WindowSystem::stacking},    {"offscreen", WindowSystem::stacking},
        {"", WindowSystem::stacking},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PanelSurfaces::windowSystemNamed(c.name), c.system) << '"' << c.name << '"';
    }
}

TEST(PanelSurface, TiesEveryPanelToAWindowOnWaylandAndGivesTheKeyboardOnlyToPickers) {
    static const struct {
        PanelRole role;
        WindowSystem system;
        PanelSurface surface;
    } cases[] = {
        {PanelRole::picker, WindowSystem::stacking, {SurfaceKind::window, false, true}},
        {PanelRole::selectModeRing, WindowSystem::stacking, {SurfaceKind::window, false, false}},
        {PanelRole::helpOverlay, WindowSystem::stacking, {SurfaceKind::window, false, false}},
        {PanelRole::card, WindowSystem::stacking, {SurfaceKind::window, false, false}},
        // A toplevel of its own would be tiled beside Mail's window, shrinking it, and given the
        // keyboard when it maps.
        {PanelRole::picker, WindowSystem::wayland, {SurfaceKind::grabbingPopup, true, true}},
        {PanelRole::selectModeRing, WindowSystem::wayland, {SurfaceKind::popup, true, false}},
        {PanelRole::helpOverlay, WindowSystem::wayland, {SurfaceKind::popup, true, false}},
        {PanelRole::card, WindowSystem::wayland, {SurfaceKind::popup, true, false}},
    };
    for (const auto& c : cases) {
        const PanelSurface surface = PanelSurfaces::surfaceFor(c.role, c.system);
        EXPECT_EQ(surface, c.surface) << "role " << static_cast<int>(c.role) << " on "
                                      << (c.system == WindowSystem::wayland ? "Wayland" : "X");
    }
}

} // namespace
} // namespace kestrova
