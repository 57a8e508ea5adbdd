/*
 * Turns the raw bytes of a property list into a value in three steps: a size check, a cost check
 * made for the form the bytes have, then libplist's parse and the conversion of its tree.
 */
#include "platform/plist/PropertyListBytes.hpp"

#include "platform/plist/PlistConversion.hpp"
#include "platform/plist/PropertyListBounds.hpp"

#include <cstdint>

namespace kestrova::platform::PropertyListBytes {

namespace {

constexpr std::string_view binaryMagic = "bplist00";

} // namespace

std::optional<PropertyList> read(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > maxSize) {
        return std::nullopt;
    }
    const bool binary = bytes.starts_with(binaryMagic);
    // Comes before libplist is given anything, because building the tree is itself the costly
    // step.
    if (!(binary ? PropertyListBounds::binaryWithin(bytes) : PropertyListBounds::xmlWithin(bytes))) {
        return std::nullopt;
    }
    plist_t rawRoot = nullptr;
    if (binary) {
        // The size fits 32 bits, as `maxSize` is 32 MiB.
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
