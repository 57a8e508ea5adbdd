#pragma once

// What the sync service asks before it touches a record key in iCloud, for any record kind that
// is a live item or a deletion marker (`fromPropertyList`, `stamp`, `asDeleted`).

#include "core/stamps/SyncStamp.hpp"
#include "core/support/PropertyList.hpp"

namespace kestrova::CloudKeyChecks {

/// Whether the key of an expired marker may be removed, given what iCloud holds there now
/// (nothing when the key is absent): only when it holds nothing, a marker, or a readable item
/// whose stamp is not newer than the marker's. Anything this version cannot read, such as a newer
/// version's record, stays.
template <typename Entry> bool mayRemoveExpiredMarker(const SyncStamp& marker, const PropertyList* cloud) {
    if (!cloud) {
        return true;
    }
    const auto entry = Entry::fromPropertyList(*cloud);
    return entry && (entry->asDeleted() || !(entry->stamp() > marker));
}

/// Whether a local entry is written over what iCloud holds under its key (nothing when the key is
/// absent): only over nothing or an entry with a smaller stamp. A newer entry is the merge's to
/// take, at equal stamps two Macs would overwrite each other on every pass, and what this version
/// cannot read may be a newer version's record.
template <typename Entry> bool shouldUpload(const Entry& local, const PropertyList* cloud) {
    if (!cloud) {
        return true;
    }
    const auto entry = Entry::fromPropertyList(*cloud);
    return entry && entry->stamp() < local.stamp();
}

} // namespace kestrova::CloudKeyChecks
