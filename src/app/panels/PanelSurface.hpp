#pragma once

// What kind of window each floating panel asks the desktop for. A stacking window system places a
// window of its own wherever it is put and keeps it above Mail's; a Wayland compositor places its
// toplevel windows itself and tiles them beside Mail's, so there a panel is a popup of the window it
// belongs to, placed relative to it, which no compositor tiles. On the compositor's own X server the
// compositor is the X window manager, and manages X windows as it does its own toplevels.

#include <string>
#include <string_view>

namespace kestrova {

enum class WindowSystem {
    /// The client places its windows (X, and the offscreen platform).
    stacking,
    /// The compositor places toplevel windows and gives the keyboard only as it decides.
    wayland,
    /// X whose window manager is a Wayland compositor: it places and focuses the windows it
    /// manages as on Wayland, and leaves alone only those the X window manager never sees.
    xwayland,
};

/// What tells the window systems apart: the toolkit's platform, and on X what the session and the
/// server say of the window manager.
struct WindowSystemFacts {
    std::string platformName{};
    /// Whether WAYLAND_DISPLAY names a compositor beside the X display.
    bool waylandDisplayNamed = false;
    /// Whether the X server could be asked what follows; the variable above counts only where not.
    bool serverAsked = false;
    /// Whether the X server has the extension the compositor's own X server announces itself by.
    bool xwaylandExtension = false;
    /// The name the X window manager gives itself; empty without one.
    std::string windowManagerName{};
};

/// The panels that float over Mail's window.
enum class PanelRole {
    /// The Command Palette and every picker: they take typed text.
    picker,
    selectModeRing,
    helpOverlay,
    /// The coach card, the problem pill and the VoiceOver tip.
    card,
};

enum class SurfaceKind {
    /// A window of its own, placed in screen coordinates.
    window,
    /// A popup of a window of the program's own that never takes the keyboard; on X, a window the
    /// window manager never sees, placed where it is put.
    popup,
};

struct PanelSurface {
    SurfaceKind kind;
    /// Whether a window of the program's own is its parent (see `PanelHosts::hostFor`): placed
    /// relative to it and shown above it.
    bool tiedToWindow;
    /// Whether it takes the keys typed while it shows.
    bool takesKeyboard;
    /// Whether those keys come to the window it is tied to, which keeps the keyboard, rather than
    /// to the panel itself.
    bool keysThroughHost = false;
    bool operator==(const PanelSurface&) const = default;
};

namespace PanelSurfaces {

/// The window system of the toolkit's platform: "wayland" and its variants ("wayland-egl") are
/// Wayland; every other one places its windows itself.
WindowSystem windowSystemNamed(std::string_view platformName);
/// The window system `facts` describe: X is the compositor's when the server says so (its
/// extension or its window manager's name); an inherited WAYLAND_DISPLAY says so only where the
/// server could not be asked, as a plain X server started from a Wayland desktop (a nested or a
/// virtual one) inherits the variable too.
WindowSystem windowSystemOf(const WindowSystemFacts& facts);
/// Which window system `facts` give on X and why, in a line for the system log.
std::string choiceLine(const WindowSystemFacts& facts);

/// The surface `role` asks for under `system`. Only a panel that takes text takes the keyboard.
PanelSurface surfaceFor(PanelRole role, WindowSystem system);

} // namespace PanelSurfaces

} // namespace kestrova
