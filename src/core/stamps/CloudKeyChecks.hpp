#pragma once

// What the sync service asks before it touches a record key in iCloud, for every synced kind. The
// templates serve a kind whose records are live items or deletion markers (`fromPropertyList`,
// `stamp`, `asDeleted`).

#include "core/stamps/SyncStamp.hpp"
#include "core/support/PropertyList.hpp"

#include <optional>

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

/// Whether a local record stamped `local` is written over `cloud`, what iCloud holds under its key
/// (nothing when the key is absent), whose stamp is `held` when this version reads it as a record
/// of the kind. The one rule of every synced kind: over nothing, over anything that holds no stamp
/// this version reads (a stamp that is no time or no number, no "by", a bare value: no Mac takes
/// it, so only a write heals it) and over a record with a smaller stamp. A newer record is the
/// merge's to take, at equal stamps two Macs would overwrite each other on every pass, and a
/// stamped record this version cannot read as its kind may be a newer version's.
bool mayReplace(const SyncStamp& local, const PropertyList* cloud, const std::optional<SyncStamp>& held);

/// `mayReplace` for an entry of a kind that is a live item or a deletion marker.
template <typename Entry> bool mayReplace(const Entry& local, const PropertyList* cloud) {
    const std::optional<Entry> held = cloud ? Entry::fromPropertyList(*cloud) : std::nullopt;
    return mayReplace(local.stamp(), cloud, held ? std::optional(held->stamp()) : std::nullopt);
}

} // namespace kestrova::CloudKeyChecks
