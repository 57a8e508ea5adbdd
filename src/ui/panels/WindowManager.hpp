#pragma once

// What the application's windows ask of the desktop's window manager, which keeps a minimised
// window minimised through a plain show and lists every window it manages in its task bar unless
// told otherwise. A Wayland compositor places toplevel windows itself, tiles those that do not
// state their size, and gives the keyboard to a window as it maps or for an activation token.

#include "app/panels/KeyboardClaim.hpp"
#include "app/panels/PanelHost.hpp"
#include "app/panels/PanelSurface.hpp"

#include <QRect>
#include <QWidget>
#include <QWindow>
#include <optional>
#include <string>

namespace kestrova::ui::WindowManager {

/// The window system the application runs on.
WindowSystem windowSystem();
/// On X, which window system the X server's answers chose and why, for the system log; nothing on
/// another platform.
std::optional<std::string> windowSystemChoice();

/// Brings `window` to the front with the keyboard: shown, out of its minimised state, raised and
/// active. On Wayland it states its size, so that a tiling compositor floats it, and a window
/// already shown maps anew, which a compositor that refuses activation still gives the keyboard.
void present(QWidget& window);

/// Mail's window, which the panels float over unless a key opened them in another window.
void setMailWindow(QWidget& mail);

/// The window flags of the panel `role` built with `flags` where windows place themselves: on
/// Wayland its window type becomes that of a popup that grabs nothing.
Qt::WindowFlags panelFlags(PanelRole role, Qt::WindowFlags flags);

/// Makes `panel`, built with `panelFlags(role, …)`, the surface its role asks for each time it
/// shows: on Wayland a popup of the window it belongs to (see `PanelHosts::hostFor`), hidden with
/// it; elsewhere a window of its own kept out of the task
/// bar and the pager, as the toasts, which the window manager never sees, stay out of them.
void floatOverMail(QWidget& panel, PanelRole role);

/// The window whose keys `panel` takes while it shows, which keeps the keyboard; none where the
/// panel takes the keyboard itself, or takes no keys.
QWidget* keysHost(const QWidget& panel);

/// Where a key press that reached `window` goes; see `KeyboardClaim`. `panelTakesItsKeys` when a
/// panel showing over `window` takes its keys.
KeyDestination keyDestination(const QWindow& window, bool panelTakesItsKeys);

/// Moves `panel` to `geometry`, in Qt's screen coordinates. A Wayland popup is placed only as it
/// maps, so one that shows maps anew where it moves.
void place(QWidget& panel, const QRect& geometry);
/// Whether `panel` hides only to map anew where `place` moves it.
bool isRemapping(const QWidget& panel);

/// Whether the top-level `window` takes the keyboard as it shows: no floating card that never
/// takes focus, tool tip or popup menu.
bool takesKeyboardAsItShows(const QWidget& window);

} // namespace kestrova::ui::WindowManager
