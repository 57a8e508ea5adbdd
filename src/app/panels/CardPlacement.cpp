/*
 * Rounds the origin alone, so a fractional width or height stays as it is.
 */
#include "app/panels/CardPlacement.hpp"

#include <cmath>

namespace kestrova::CardPlacement {

platform::AXRect frame(const platform::AXPoint& origin, const platform::AXSize& size) {
    return {{std::round(origin.x), std::round(origin.y)}, size};
}

} // namespace kestrova::CardPlacement
