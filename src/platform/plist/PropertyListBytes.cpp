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

} // namespace

std::optional<PropertyList> read(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > maxSize) {
        return std::nullopt;
    }
    const bool binary = startsWith(bytes, 0, binaryMagic);
    if (!binary && !xmlNestsWithinLimit(bytes)) {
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
