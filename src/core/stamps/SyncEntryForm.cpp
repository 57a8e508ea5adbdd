/*
 * Joins a prefix and an id into an iCloud key with nothing between them, takes such a key apart
 * again, and writes deletion markers whose "at" and "by" `SyncStamp::fromPropertyList` can read
 * back.
 */
#include "core/stamps/SyncEntryForm.hpp"

namespace kestrova::SyncEntryForm {

std::string cloudKey(std::string_view prefix, std::string_view id) {
    return std::string(prefix) + std::string(id);
}

std::optional<std::string> idOfCloudKey(std::string_view prefix, std::string_view key) {
    if (!key.starts_with(prefix) || key.size() == prefix.size()) {
        return std::nullopt;
    }
    return std::string(key.substr(prefix.size()));
}

PropertyList markerPropertyList(const std::string& id, const SyncStamp& stamp) {
    return PropertyList::Dictionary{
        {"id", id},
        {"deleted", true},
        {"at", stamp.at},
        {"by", stamp.by},
    };
}

} // namespace kestrova::SyncEntryForm
