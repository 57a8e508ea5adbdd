#pragma once

// Reads a whole property list, binary or XML, from the bytes of a file of another application's,
// with a size cap large enough for its biggest string tables.

#include "core/support/PropertyList.hpp"

#include <cstddef>
#include <optional>
#include <string_view>

namespace kestrova::platform::PropertyListBytes {

/// The largest file read: Mail's string tables hold every language it ships.
inline constexpr std::size_t maxSize = std::size_t{32} << 20;

/// The value held by `bytes`; nothing when they are empty, larger than `maxSize`, do not parse,
/// would cost more than `PropertyListBounds` allows (nesting deeper than the conversion allows
/// among that), or hold anything that has no
/// property-list form here (a string or key holding U+0000 among them, in either form).
std::optional<PropertyList> read(std::string_view bytes);

} // namespace kestrova::platform::PropertyListBytes
