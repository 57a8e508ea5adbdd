#pragma once

// A window's opacity, set only where the platform has one: Qt warns at every try elsewhere
// ("This plugin does not support setting window opacity"), as on Wayland, which has no request
// for it, and on the offscreen platform.

#include <QWidget>

namespace kestrova::ui::WindowOpacity {

/// Whether the platform sets a window's opacity: of Qt's platforms on this system, X alone.
bool isSupported();
/// Whether a window fading by its opacity is seen to fade: the platform sets the opacity and the
/// desktop draws translucency.
bool fades();
/// Sets `window`'s opacity where the platform has one; elsewhere the window stays opaque.
void set(QWidget& window, double opacity);

} // namespace kestrova::ui::WindowOpacity
