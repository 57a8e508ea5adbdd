#pragma once

// The bytes of binary property lists laid out by hand, as no writer would lay them out: nested
// without end, holding themselves, or of references to references.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrova::platform::BinaryListBytes {

/// The big-endian `width` bytes of `number`.
inline std::string bigEndian(std::uint64_t number, int width) {
    std::string bytes;
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) {
        bytes += static_cast<char>((number >> shift) & 0xFF);
    }
    return bytes;
}

/// A binary list of `objects`, each given whole with its references `referenceWidth` wide, the
/// first the root.
inline std::string of(const std::vector<std::string>& objects, int referenceWidth) {
    std::string bytes = "bplist00";
    std::vector<std::uint64_t> offsets;
    for (const std::string& object : objects) {
        offsets.push_back(bytes.size());
        bytes += object;
    }
    const std::uint64_t table = bytes.size();
    constexpr int offsetWidth = 4;
    for (const std::uint64_t offset : offsets) {
        bytes += bigEndian(offset, offsetWidth);
    }
    bytes += std::string(6, '\0') + static_cast<char>(offsetWidth) + static_cast<char>(referenceWidth);
    return bytes + bigEndian(objects.size(), 8) + bigEndian(0, 8) + bigEndian(table, 8);
}

/// `levels` arrays, each holding the next, as objects of their own.
inline std::string nested(std::size_t levels) {
    std::vector<std::string> objects;
    for (std::size_t level = 0; level + 1 < levels; ++level) {
        objects.push_back("\xA1" + bigEndian(level + 1, 4));
    }
    objects.emplace_back("\xA0");
    return of(objects, 4);
}

} // namespace kestrova::platform::BinaryListBytes
