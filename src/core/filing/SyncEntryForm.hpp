#pragma once

// What every synced kind of record (filing shortcuts, snippets) shares in iCloud: its key, the
// deletion marker's stored form, and the merge rule that decides between a local and an incoming
// entry of one id.

#include "core/filing/SyncStamp.hpp"
#include "core/support/PropertyList.hpp"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kestrova::SyncEntryForm {

std::string cloudKey(std::string_view prefix, std::string_view id);
/// The id in a record's key; nothing for a key of another kind or the bare prefix.
std::optional<std::string> idOfCloudKey(std::string_view prefix, std::string_view key);

/// A marker's stored form: "id", "deleted" (true), "at" and "by".
PropertyList markerPropertyList(const std::string& id, const SyncStamp& stamp);

/// A live record or its deletion marker; nothing when the value reads as neither.
template <typename Entry, typename Record> std::optional<Entry> fromPropertyList(const PropertyList& value) {
    if (!value.dictionary()) {
        return std::nullopt;
    }
    const PropertyList* deleted = value.find("deleted");
    if (deleted && deleted->boolean() == true) {
        const PropertyList* idField = value.find("id");
        const std::string* id = idField ? idField->string() : nullptr;
        std::optional<SyncStamp> stamp = SyncStamp::fromPropertyList(value);
        if (!id || id->empty() || !stamp) {
            return std::nullopt;
        }
        return Entry::deleted(*id, std::move(*stamp));
    }
    std::optional<Record> record = Record::fromPropertyList(value);
    if (!record) {
        return std::nullopt;
    }
    return Entry{std::move(*record)};
}

/// The merge rule for one incoming entry: the greater stamp wins. A greater incoming stamp is
/// applied; a smaller one sends the local entry back up; equal stamps change nothing.
template <typename Incoming, typename Entry, typename Apply>
Incoming take(const std::optional<Entry>& local, const Entry& incoming, Apply apply) {
    if (local && !(incoming.stamp() > local->stamp())) {
        if (incoming.stamp() < local->stamp()) {
            return {typename Incoming::Upload{*local}};
        }
        return {typename Incoming::Nothing{}};
    }
    apply(incoming);
    return {typename Incoming::Changed{}};
}

/// Takes every cloud entry in order; answers what to upload: the local winners, then the local
/// entries iCloud does not have yet.
template <typename State, typename Entry>
std::vector<Entry> merge(State& state, const std::vector<Entry>& cloud) {
    using Incoming = decltype(state.take(cloud.front()));
    std::vector<Entry> uploads;
    std::set<std::string> cloudIDs;
    for (const Entry& incoming : cloud) {
        cloudIDs.insert(incoming.id());
        Incoming result = state.take(incoming);
        if (auto* upload = std::get_if<typename Incoming::Upload>(&result.value)) {
            uploads.push_back(std::move(upload->entry));
        }
    }
    for (Entry& local : state.entries()) {
        if (!cloudIDs.contains(local.id())) {
            uploads.push_back(std::move(local));
        }
    }
    return uploads;
}

} // namespace kestrova::SyncEntryForm
