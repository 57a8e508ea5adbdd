/*
 * Reads a bundle's facts from the bytes of its property list, all or nothing: one text of the
 * wrong kind refuses the whole file, while a missing one falls back to a default.
 */
#include "app/ports/BundleInfo.hpp"

#include "platform/plist/PropertyListBytes.hpp"

namespace kestrova::BundleInfo {

namespace {

/// The text under `key`: absent when missing, false when of another kind.
bool readText(const PropertyList::Dictionary& info, std::string_view key, std::optional<std::string>& out) {
    const auto found = info.find(std::string(key));
    if (found == info.end()) {
        // A missing key counts as success and leaves `out` untouched, which is how the caller
        // tells absent from wrong.
        return true;
    }
    const std::string* text = found->second.string();
    if (text == nullptr) {
        return false;
    }
    out = *text;
    return true;
}

} // namespace

std::optional<BundleFacts> read(std::string_view bytes, std::string path) {
    if (bytes.size() > maxSize) {
        return std::nullopt;
    }
    const std::optional<PropertyList> list = platform::PropertyListBytes::read(bytes);
    // Bytes that do not parse and a list whose root is no dictionary both end as null here.
    const PropertyList::Dictionary* info = list ? list->dictionary() : nullptr;
    if (info == nullptr) {
        return std::nullopt;
    }
    BundleFacts facts{.path = std::move(path)};
    std::optional<std::string> version;
    std::optional<std::string> build;
    std::optional<std::string> supportAddress;
    if (!readText(*info, identifierKey, facts.identifier) || !readText(*info, versionKey, version) ||
        !readText(*info, buildKey, build) || !readText(*info, supportAddressKey, supportAddress)) {
        return std::nullopt;
    }
    // The identifier alone stays optional in the facts, so a missing one remains distinguishable
    // from an empty one.
    facts.version = version.value_or("");
    facts.build = build.value_or("");
    facts.supportAddress = supportAddress.value_or(std::string(BundleFacts::defaultSupportAddress));
    return facts;
}

} // namespace kestrova::BundleInfo
