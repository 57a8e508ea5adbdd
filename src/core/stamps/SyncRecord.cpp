/*
 * Keeps a setting's value beside its stamp in one flat dictionary, and on reading refuses the
 * whole record when either the value or a valid stamp is absent.
 */
#include "core/stamps/SyncRecord.hpp"

namespace kestrova {

PropertyList SyncRecord::propertyList() const {
    return PropertyList::Dictionary{{"v", value}, {"at", stamp.at}, {"by", stamp.by}};
}

std::optional<SyncRecord> SyncRecord::fromPropertyList(const PropertyList& object) {
    const PropertyList* value = object.find("v");
    std::optional<SyncStamp> stamp = SyncStamp::fromPropertyList(object);
    if (!value || !stamp) {
        return std::nullopt;
    }
    return SyncRecord{*value, std::move(*stamp)};
}

} // namespace kestrova
