/*
 * Translates a stamped value to and from one flat property-list dictionary with the keys "v", "at"
 * and "by". Reading yields nothing unless a value, a finite time and a text id are all present.
 */
#include "core/sync/SyncRecord.hpp"

namespace kestrova {

std::optional<SyncStamp> stampFromPropertyList(const PropertyList& object) {
    const PropertyList* at = object.find("at");
    const PropertyList* by = object.find("by");
    const std::optional<double> time = at ? at->finiteNumber() : std::nullopt;
    if (!time || !by || !by->string()) {
        return std::nullopt;
    }
    return SyncStamp{*time, *by->string()};
}

PropertyList SyncRecord::propertyList() const {
    return PropertyList::Dictionary{{"v", value}, {"at", stamp.at}, {"by", stamp.by}};
}

std::optional<SyncRecord> SyncRecord::fromPropertyList(const PropertyList& object) {
    const PropertyList* value = object.find("v");
    std::optional<SyncStamp> stamp = stampFromPropertyList(object);
    // Only the presence of "v" is checked, so a value of whatever type is kept.
    if (!value || !stamp) {
        return std::nullopt;
    }
    return SyncRecord{*value, std::move(*stamp)};
}

} // namespace kestrova
