#pragma once

// Whether the desktop draws windows' translucency, so that a window fading out is seen to fade.

namespace kestrova::ui::DesktopCompositor {

/// Whether the platform sets a window's opacity at all. Qt's Wayland platform does not, and says so
/// on standard error at every try.
bool setsWindowOpacity();

/// On X only while a compositing manager runs, which owns the screen's compositing selection;
/// never on Wayland, where no window's opacity can be set; on any other platform (the offscreen
/// platform draws none) always.
bool drawsTranslucency();

} // namespace kestrova::ui::DesktopCompositor
