#pragma once

// Whether the desktop draws windows' translucency, so that a window fading out is seen to fade.

namespace kestrova::ui::DesktopCompositor {

/// On X only while a compositing manager runs, which owns the screen's compositing selection;
/// on any other platform (Wayland composites every window, the offscreen platform draws none) always.
bool drawsTranslucency();

} // namespace kestrova::ui::DesktopCompositor
