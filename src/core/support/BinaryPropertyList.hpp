#pragma once

// A property-list value written in the binary "bplist00" layout, byte for byte as the Mac writes
// it, so that its length is what the value costs in the iCloud key-value store. Integers take the
// smallest of 1, 2, 4 or 8 bytes (negative ones 8), reals and dates always 8, ASCII strings one
// byte a character and other strings UTF-16; equal strings and equal numbers are written once.

#include "core/support/PropertyList.hpp"

namespace kestrova::BinaryPropertyList {

PropertyList::Data write(const PropertyList& value);

} // namespace kestrova::BinaryPropertyList
