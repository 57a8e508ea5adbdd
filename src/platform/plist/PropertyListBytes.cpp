#include "platform/plist/PropertyListBytes.hpp"

#include "platform/plist/PlistConversion.hpp"

#include <cstdint>

namespace kestrova::platform::PropertyListBytes {

namespace {

constexpr std::string_view binaryMagic = "bplist00";

bool startsWith(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.compare(at, prefix.size(), prefix) == 0;
}

// libplist parses XML nesting recursively: text that nests deeper than the conversion takes is
// refused before it is parsed, so no file can exhaust the stack.
bool xmlNestsWithinLimit(std::string_view xml) {
    int depth = 0;
    for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
        const bool opens = startsWith(xml, at, "<array") || startsWith(xml, at, "<dict");
        const bool closes = startsWith(xml, at, "</array") || startsWith(xml, at, "</dict");
        if (opens) {
            const std::size_t end = xml.find('>', at);
            const bool empty = end != std::string_view::npos && end > at && xml[end - 1] == '/';
            if (!empty && ++depth > PlistConversion::maxNesting) {
                return false;
            }
        } else if (closes) {
            --depth;
        }
    }
    return true;
}

/// The big-endian unsigned number of `width` bytes at `at`; nothing past the end or wider than 8.
std::optional<std::uint64_t> bigEndian(std::string_view bytes, std::uint64_t at, std::uint64_t width) {
    if (width == 0 || width > 8 || at > bytes.size() || bytes.size() - at < width) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (std::uint64_t index = 0; index < width; ++index) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + index]);
    }
    return value;
}

/// Whether a string object at `at` holds U+0000; false when it is no string or cannot be read,
/// which libplist then refuses itself.
bool stringHoldsNul(std::string_view bytes, std::uint64_t at) {
    const auto marker = bigEndian(bytes, at, 1);
    constexpr std::uint64_t asciiType = 0x5;
    constexpr std::uint64_t utf16Type = 0x6;
    if (!marker || ((*marker >> 4) != asciiType && (*marker >> 4) != utf16Type)) {
        return false;
    }
    const std::uint64_t unitSize = (*marker >> 4) == asciiType ? 1 : 2;
    std::uint64_t units = *marker & 0xF;
    std::uint64_t start = at + 1;
    if (units == 0xF) {
        const auto countMarker = bigEndian(bytes, start, 1);
        if (!countMarker || (*countMarker >> 4) != 0x1 || (*countMarker & 0xF) > 3) {
            return false;
        }
        const std::uint64_t width = std::uint64_t{1} << (*countMarker & 0xF);
        const auto count = bigEndian(bytes, start + 1, width);
        if (!count) {
            return false;
        }
        units = *count;
        start += 1 + width;
    }
    if (start > bytes.size() || units > (bytes.size() - start) / unitSize) {
        return false;
    }
    const std::string_view text = bytes.substr(start, units * unitSize);
    for (std::size_t unit = 0; unit < text.size(); unit += unitSize) {
        if (text.substr(unit, unitSize).find_first_not_of('\0') == std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// A string holding U+0000 is refused, as the XML form refuses it: libplist cuts an ASCII one short
// at the NUL, and keeps a UTF-16 one with a length its C string does not have, aborting the process
// when such a string is read as a dictionary key. Binary lists holding one are refused before they
// are parsed.
bool binaryHoldsNul(std::string_view bytes) {
    constexpr std::uint64_t trailerSize = 32;
    if (bytes.size() < binaryMagic.size() + trailerSize) {
        return false;
    }
    const std::uint64_t trailer = bytes.size() - trailerSize;
    const auto offsetWidth = bigEndian(bytes, trailer + 6, 1);
    const auto objects = bigEndian(bytes, trailer + 8, 8);
    const auto table = bigEndian(bytes, trailer + 24, 8);
    if (!offsetWidth || !objects || !table || *offsetWidth == 0 || *offsetWidth > 8 || *table > trailer ||
        *objects > (trailer - *table) / *offsetWidth) {
        return false;
    }
    for (std::uint64_t object = 0; object < *objects; ++object) {
        const auto offset = bigEndian(bytes, *table + object * *offsetWidth, *offsetWidth);
        if (offset && stringHoldsNul(bytes, *offset)) {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<PropertyList> read(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > maxSize) {
        return std::nullopt;
    }
    const bool binary = startsWith(bytes, 0, binaryMagic);
    if (binary ? binaryHoldsNul(bytes) : !xmlNestsWithinLimit(bytes)) {
        return std::nullopt;
    }
    plist_t rawRoot = nullptr;
    if (binary) {
        plist_from_bin(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &rawRoot);
    } else {
        plist_from_xml(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &rawRoot);
    }
    const PlistConversion::Node root(rawRoot);
    if (!root) {
        return std::nullopt;
    }
    return PlistConversion::fromNode(root.get());
}

} // namespace kestrova::platform::PropertyListBytes
