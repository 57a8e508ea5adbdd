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

TEST(PanelSurface, TellsTheCompositorsXFromAnyXServerByWhatTheServerSays) {
    static const struct {
        WindowSystemFacts facts;
        WindowSystem system;
        const char* line;
    } cases[] = {
        {{.platformName = "xcb", .serverAsked = true, .windowManagerName = "IceWM"},
         WindowSystem::stacking,
         "on a plain X server: it is no Wayland compositor's"},
        {{.platformName = "xcb", .serverAsked = true},
         WindowSystem::stacking,
         "on a plain X server: it is no Wayland compositor's"},
        {{.platformName = "xcb", .serverAsked = true, .xwaylandExtension = true},
         WindowSystem::xwayland,
         "on a Wayland compositor's X server: the X server has the XWAYLAND extension"},
        {{.platformName = "xcb", .serverAsked = true, .windowManagerName = "wlroots wm"},
         WindowSystem::xwayland,
         "on a Wayland compositor's X server: the X window manager is a Wayland compositor's"},
        // A plain X server started from a Wayland desktop (Xephyr, Xvfb, a VNC display) inherits
        // the variable: the server's own answers decide.
        {{.platformName = "xcb",
          .waylandDisplayNamed = true,
          .serverAsked = true,
          .windowManagerName = "IceWM"},
         WindowSystem::stacking,
         "on a plain X server: it is no Wayland compositor's"},
        // The variable counts only where the server cannot be asked.
        {{.platformName = "xcb", .waylandDisplayNamed = true},
         WindowSystem::xwayland,
         "on a Wayland compositor's X server: WAYLAND_DISPLAY is set and the X server could not be asked"},
        {{.platformName = "xcb"}, WindowSystem::stacking, "on a plain X server: it could not be asked"},
        // What the session says of X means nothing to a program on another platform.
        {{.platformName = "wayland", .waylandDisplayNamed = true}, WindowSystem::wayland, nullptr},
        {{.platformName = "offscreen",
          .waylandDisplayNamed = true,
          .serverAsked = true,
          .xwaylandExtension = true},
         WindowSystem::stacking,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.facts.platformName << " " << c.facts.waylandDisplayNamed << c.facts.serverAsked
                     << c.facts.xwaylandExtension << " " << c.facts.windowManagerName);
        EXPECT_EQ(PanelSurfaces::windowSystemOf(c.facts), c.system);
        if (c.line != nullptr) {
            EXPECT_EQ(PanelSurfaces::choiceLine(c.facts), std::string("Kestrova: windows ") + c.line);
        }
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
        // A grabbing popup's end may leave the keyboard with its window while another program
        // shows focused: a picker takes the keys its window gets instead.
        {PanelRole::picker, WindowSystem::wayland, {SurfaceKind::popup, true, true, true}},
        {PanelRole::selectModeRing, WindowSystem::wayland, {SurfaceKind::popup, true, false}},
        {PanelRole::helpOverlay, WindowSystem::wayland, {SurfaceKind::popup, true, false}},
        {PanelRole::card, WindowSystem::wayland, {SurfaceKind::popup, true, false}},
        // The compositor's X window manager centres a window it manages and gives it the keyboard;
        // it never sees a popup.
        {PanelRole::picker, WindowSystem::xwayland, {SurfaceKind::window, false, true}},
        {PanelRole::selectModeRing, WindowSystem::xwayland, {SurfaceKind::popup, false, false}},
        {PanelRole::helpOverlay, WindowSystem::xwayland, {SurfaceKind::popup, false, false}},
        {PanelRole::card, WindowSystem::xwayland, {SurfaceKind::window, false, false}},
    };
    for (const auto& c : cases) {
        const PanelSurface surface = PanelSurfaces::surfaceFor(c.role, c.system);
        EXPECT_EQ(surface, c.surface)
            << "role " << static_cast<int>(c.role) << " on " << static_cast<int>(c.system);
    }
}

} // namespace
} // namespace kestrova
