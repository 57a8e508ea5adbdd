#pragma once

// What every synced kind of record (filing shortcuts, snippets) shares in iCloud: its key and the
// deletion marker's stored form.

#include "core/stamps/SyncStamp.hpp"
#include "core/support/PropertyList.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace kestrova::SyncEntryForm {

std::string cloudKey(std::string_view prefix, std::string_view id);
/// The id in a record's key; nothing for a key of another kind or the bare prefix.
std::optional<std::string> idOfCloudKey(std::string_view prefix, std::string_view key);

/// A marker's stored form: "id", "deleted" (true), "at" and "by".
PropertyList markerPropertyList(const std::string& id, const SyncStamp& stamp);

} // namespace kestrova::SyncEntryForm
