/*
 * Converts a window frame to a dictionary of whole numbers and back. Writing rounds and checks
 * nothing; reading checks each field and gives up on the whole entry if one fails, so a caller
 * gets a complete frame or none.
 */
#include "app/settings/SavedWindowFrame.hpp"

#include <cmath>
#include <string>

namespace kestrova::SavedWindowFrame {

namespace {

/// Far beyond any screen, so that a damaged entry cannot make a window of absurd size.
constexpr std::int64_t largest = 100'000;

std::optional<std::int64_t> field(const PropertyList& value, const std::string& key) {
    const PropertyList* entry = value.find(key);
    if (!entry) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> number = entry->integer();
    // The limits themselves pass: 100000 is kept, 100001 is not. Negative numbers are let through
    // because an origin may be negative.
    if (!number || *number < -largest || *number > largest) {
        return std::nullopt;
    }
    return number;
}

} // namespace

PropertyList stored(const platform::AXRect& frame) {
    const auto whole = [](double points) {
        // Halves round away from zero: 10.5 becomes 11 and -10.5 becomes -11.
        return PropertyList(static_cast<std::int64_t>(std::lround(points)));
    };
    return PropertyList(PropertyList::Dictionary{{"x", whole(frame.origin.x)},
                                                 {"y", whole(frame.origin.y)},
                                                 {"width", whole(frame.size.width)},
                                                 {"height", whole(frame.size.height)}});
}

std::optional<platform::AXRect> read(const PropertyList& value) {
    const auto x = field(value, "x");
    const auto y = field(value, "y");
    const auto width = field(value, "width");
    const auto height = field(value, "height");
    // `!x` asks whether the field was read, so an origin of 0 is fine.
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0) {
        return std::nullopt;
    }
    return platform::AXRect{{static_cast<double>(*x), static_cast<double>(*y)},
                            {static_cast<double>(*width), static_cast<double>(*height)}};
}

} // namespace kestrova::SavedWindowFrame
