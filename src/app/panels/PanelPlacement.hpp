#pragma once

// Where panels go, in points with the origin at the bottom left of the primary screen.

#include "app/ports/Screens.hpp"
#include "platform/ax/AXValue.hpp"

#include <optional>
#include <vector>

namespace kestrova::PanelPlacement {

/// Points a picker panel keeps from the edges of its screen's visible frame.
inline constexpr double screenMargin = 8;

/// The first screen, in the list's order, that shares some area with `rect`; the main screen when
/// none does.
std::optional<Screen> screenOf(const platform::AXRect& rect, const std::vector<Screen>& screens,
                               const std::optional<Screen>& mainScreen);

/// Whether the two share some area; rectangles that only touch do not.
bool intersects(const platform::AXRect& a, const platform::AXRect& b);

/// The frame of a picker panel of `width` × `height` over Mail's window (or the main screen's
/// visible frame without one), its top edge where a panel of `fullHeight` centred there would have
/// it, kept inside its screen's visible frame; where the panel does not fit, the right and bottom
/// margins win. The origin is rounded half away from zero. Nothing when there is nothing to place
/// it over.
std::optional<platform::AXRect> pickerFrame(const std::optional<platform::AXRect>& mailWindowFrame,
                                            const std::vector<Screen>& screens,
                                            const std::optional<Screen>& mainScreen, double width,
                                            double height, double fullHeight);

/// A window's `frame` made no larger than the visible frame of its screen (see `screenOf`) and
/// moved inside it; as it is without any screen.
platform::AXRect windowFrame(const platform::AXRect& frame, const std::vector<Screen>& screens,
                             const std::optional<Screen>& mainScreen);

/// The ring's window over a message-list row: 1 point narrower on each side, then widened to whole
/// points.
platform::AXRect ringFrame(const platform::AXRect& row);

} // namespace kestrova::PanelPlacement
