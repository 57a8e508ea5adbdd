#pragma once

// One window of the window server's list of on-screen windows, read field by field. A missing
// field or a value of another kind reads as nothing, so a damaged entry only drops itself.

#include "core/support/PropertyList.hpp"
#include "platform/ax/AXValue.hpp"

#include <cstdint>
#include <optional>

namespace kestrova::platform::WindowListEntry {

/// The list's options for on-screen windows only, without desktop elements.
inline constexpr std::uint32_t onScreenWindowsOnly = 1 | 16;

std::optional<std::int64_t> ownerPid(const PropertyList& window);
std::optional<std::int64_t> layer(const PropertyList& window);
/// The window's bounds, in the window server's coordinates (origin at the top left of the primary
/// screen); only finite numbers count.
std::optional<AXRect> bounds(const PropertyList& window);

} // namespace kestrova::platform::WindowListEntry
