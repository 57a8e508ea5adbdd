#pragma once

// A window's frame as the user defaults keep it: a dictionary of whole points ("x", "y", "width",
// "height") in placement coordinates.

#include "core/support/PropertyList.hpp"
#include "platform/ax/AXValue.hpp"

#include <optional>

namespace kestrova::SavedWindowFrame {

PropertyList stored(const platform::AXRect& frame);
/// Nothing unless every field is a whole number and the size is positive and no larger than
/// any screen could be.
std::optional<platform::AXRect> read(const PropertyList& value);

} // namespace kestrova::SavedWindowFrame
