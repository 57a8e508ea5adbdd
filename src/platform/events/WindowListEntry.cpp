/*
 * Reads single fields out of a window's property-list dictionary. The numeric fields go through
 * one shared conversion, while the bounds are a nested dictionary that counts only when all four
 * parts are there.
 */
#include "platform/events/WindowListEntry.hpp"

#include <array>
#include <cmath>
#include <string>

namespace kestrova::platform::WindowListEntry {

namespace {

/// A number of the list read as an integer, as the window server's numbers are read: a real
/// counts by its whole part.
std::optional<std::int64_t> integerIn(const PropertyList* value) {
    if (!value) {
        return std::nullopt;
    }
    if (const std::optional<std::int64_t> integer = value->integer()) {
        return integer;
    }
    const std::optional<double> number = value->finiteNumber();
    // Converting a double outside the 64-bit range is undefined, so larger magnitudes are turned
    // away before the cast. The cast cuts toward zero: 25.9 reads as 25 and -3.7 as -3.
    if (!number || std::abs(*number) > 9e15) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(*number);
}

} // namespace

std::optional<std::int64_t> ownerPid(const PropertyList& window) {
    return integerIn(window.find("kCGWindowOwnerPID"));
}

std::optional<std::int64_t> layer(const PropertyList& window) {
    return integerIn(window.find("kCGWindowLayer"));
}

std::optional<AXRect> bounds(const PropertyList& window) {
    const PropertyList* value = window.find("kCGWindowBounds");
    if (!value || !value->dictionary()) {
        return std::nullopt;
    }
    static constexpr std::array<const char*, 4> names{"X", "Y", "Width", "Height"};
    std::array<double, 4> parts{};
    // Order matters, since the parts are used by position below: 0 and 1 become the origin, 2 and
    // 3 the size. One bad part drops the whole rectangle.
    for (std::size_t index = 0; index < names.size(); ++index) {
        const PropertyList* part = value->find(names[index]);
        const std::optional<double> number = part ? part->finiteNumber() : std::nullopt;
        if (!number) {
            return std::nullopt;
        }
        parts[index] = *number;
    }
    return AXRect{{parts[0], parts[1]}, {parts[2], parts[3]}};
}

} // namespace kestrova::platform::WindowListEntry
