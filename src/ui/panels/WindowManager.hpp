#pragma once

// What the application's windows ask of the desktop's window manager, which keeps a minimised
// window minimised through a plain show and lists every window it manages in its task bar unless
// told otherwise.

#include <QWidget>

namespace kestrova::ui::WindowManager {

/// Brings `window` to the front with the keyboard: shown, out of its minimised state, raised and
/// active.
void present(QWidget& window);

/// Keeps the floating `window` out of the task bar and the pager every time it shows, as the
/// toasts, which the window manager never sees, stay out of them. Only an X11 window manager reads
/// it; elsewhere it does nothing.
void keepOffTaskBar(QWidget& window);

} // namespace kestrova::ui::WindowManager
