#pragma once

// Which window a panel is tied to where it is a popup of a window of the program's own. A
// compositor may draw only the popups of the window that has the keyboard, so a panel opened by a
// key is tied to the window the key was pressed in (a compose window for the snippet picker,
// Settings for a panel opened there); the Select Mode ring and the cards belong to Mail's window.

#include "app/panels/PanelSurface.hpp"

namespace kestrova {

/// What a window is to the panels.
enum class HostWindowKind {
    /// No window, or one that does not show.
    gone,
    /// One of the program's floating panels.
    panel,
    /// A window a person types in: one of Mail's, Settings, Welcome.
    window,
};

struct HostFacts {
    /// The window that has the keyboard as the panel shows.
    HostWindowKind keyWindow = HostWindowKind::gone;
    /// When that window is a panel (the palette that opens a picker): the window it is tied to.
    HostWindowKind keyPanelsHost = HostWindowKind::gone;
    HostWindowKind mailWindow = HostWindowKind::gone;
};

enum class PanelHost {
    keyWindow,
    /// The window that the panel with the keyboard is tied to.
    keyPanelsHost,
    mailWindow,
    /// Nothing shows to tie it to: the panel is a window of its own.
    none,
};

namespace PanelHosts {

PanelHost hostFor(PanelRole role, const HostFacts& facts);

} // namespace PanelHosts

} // namespace kestrova
