#pragma once

// What a property list may cost before libplist builds it. libplist reads a binary list by
// recursion, checking each container against all of its ancestors, and copies an object once for
// each reference to it; it frees any tree by recursion, and takes time that grows faster than the
// size of an XML dictionary with many entries. So a file nested without end, or made of
// references to references, could exhaust the stack or hold a core for minutes: these checks
// refuse such a file, from its bytes alone, in time that grows with its size.

#include "platform/plist/PlistConversion.hpp"

#include <cstddef>
#include <string_view>

namespace kestrova::platform::PropertyListBounds {

/// The deepest nesting of arrays and dictionaries read: deeper than the conversion takes, so that
/// it is the conversion that drops an entry nested a little too deep, and its neighbours stay.
inline constexpr std::size_t maxNesting = 2 * static_cast<std::size_t>(PlistConversion::maxNesting);
/// The most entries one dictionary of the XML form may hold: more than any file read here has.
inline constexpr std::size_t maxXmlEntries = std::size_t{1} << 16;

/// Whether the binary list `bytes` nests no deeper than `maxNesting`, reading it
/// whole takes no more objects, counted once for each reference, than it has bytes, and no string
/// read holds U+0000 (libplist misreads one, and aborts on such a dictionary key). False for a list
/// whose objects cannot be found, which libplist refuses too.
bool binaryWithin(std::string_view bytes);

/// Whether the XML list `xml` nests no deeper than `maxNesting` and no
/// dictionary in it holds more than `maxXmlEntries` entries. Counted so that no reading of the
/// text nests deeper than the count: what may be an opening tag counts as one wherever it stands,
/// a closing tag only outside comments and character data, and markup holding '<' (in quotes or not)
/// or a declaration with a subset is refused.
bool xmlWithin(std::string_view xml);

} // namespace kestrova::platform::PropertyListBounds
