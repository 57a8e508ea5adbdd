#pragma once

// Fuzz input for readers of stored property lists: the bytes are a defaults file's XML, read as
// the file-backed user defaults read it.

#include "platform/plist/PlistConversion.hpp"

#include <cstdint>
#include <string>

namespace kestrova::fuzz {

/// The file's entries; none when the file does not read.
inline PropertyList::Dictionary storedEntries(const std::uint8_t* bytes, std::size_t size) {
    return platform::PlistConversion::dictionaryFromXml(
               std::string(reinterpret_cast<const char*>(bytes), size))
        .value_or(PropertyList::Dictionary{});
}

} // namespace kestrova::fuzz
