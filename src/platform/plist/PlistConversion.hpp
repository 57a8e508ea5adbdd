#pragma once

// Conversion between property-list values and libplist nodes, and the XML text of a defaults
// domain (a dictionary at the root). Anything a value cannot hold, or a file cannot carry, is
// refused as a whole value instead of being stored or read half-way.

#include "core/support/PropertyList.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <plist/plist.h>
#include <string>

namespace kestrova::platform::PlistConversion {

struct NodeDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
/// An owned libplist node tree.
using Node = std::unique_ptr<void, NodeDeleter>;

/// The deepest nesting of arrays and dictionaries converted either way.
inline constexpr int maxNesting = 64;
/// The largest XML text read.
inline constexpr std::size_t maxXmlSize = std::size_t{1} << 20;

/// Nothing when the value cannot be stored: a string or dictionary key holding a NUL character, a
/// date that is not finite or lies outside the format's range (late 1932 to early 2069), or
/// nesting deeper than `maxNesting`.
Node toNode(const PropertyList& value);
/// Nothing when the node, or anything inside it, has no property-list form here: a keyed-archive
/// identifier, an integer beyond the signed 64-bit range, a string holding a NUL character (it
/// could never be written back), or nesting deeper than `maxNesting`.
std::optional<PropertyList> fromNode(plist_t node);

/// The entries of an XML property list whose root is a dictionary; nothing when the text is empty,
/// larger than `maxXmlSize`, past the bounds of `PropertyListBounds::xmlWithin`, does not parse or
/// has another root. An entry that does not convert is
/// dropped and the others stay.
std::optional<PropertyList::Dictionary> dictionaryFromXml(const std::string& xml);
/// Nothing when some entry cannot be stored, or when the text would be larger than `maxXmlSize`,
/// which no reader takes. Dates keep whole seconds only in XML.
std::optional<std::string> xmlFromDictionary(const PropertyList::Dictionary& entries);
/// The XML text of any value, refused as `xmlFromDictionary` refuses it.
std::optional<std::string> xmlFromValue(const PropertyList& value);

} // namespace kestrova::platform::PlistConversion
