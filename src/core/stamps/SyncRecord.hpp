#pragma once

#include "core/stamps/SyncStamp.hpp"
#include "core/support/PropertyList.hpp"

#include <optional>

namespace kestrova {

/// One synced setting as iCloud holds it under the setting's key: {"v", "at", "by"}.
struct SyncRecord {
    /// Not checked on reading: whether this version can use it is `SyncedSetting::canRead`.
    PropertyList value;
    SyncStamp stamp;

    PropertyList propertyList() const;
    /// Nothing unless the object is a dictionary holding "v", a finite number "at" (integer or
    /// real, never a boolean) and a string "by"; other keys are ignored.
    static std::optional<SyncRecord> fromPropertyList(const PropertyList& object);

    bool operator==(const SyncRecord&) const = default;
};

} // namespace kestrova
