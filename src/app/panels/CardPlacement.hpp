#pragma once

#include "platform/ax/AXValue.hpp"

namespace kestrova::CardPlacement {

/// A floating card's frame: its origin rounded to whole points, halves away from zero (10.5 to 11,
/// -10.5 to -11), its size as given.
platform::AXRect frame(const platform::AXPoint& origin, const platform::AXSize& size);

} // namespace kestrova::CardPlacement
