#pragma once

#include "core/stamps/SyncEntry.hpp"
#include "core/stamps/SyncStamp.hpp"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kestrova {

/// The records of one synced kind and their deletion markers, merged with iCloud one id at a time:
/// the greater stamp wins, and equal stamps leave all as it is but what the kind lets them change.
/// An id is among the records or among the markers, never both.
///
/// `Self` keeps the records in its own order and answers `findRecord(id)` (the live record or
/// null), `liveRecords()` (every record in order), `markers()` (id to the stamp of its deletion),
/// `storeRecord(record)` (adds or replaces it), `removeRecord(id)` (whether one was there) and
/// `takeSameStamp(entry)` (what an entry stamped as the local one still changes; whether it did).
template <typename Self, typename Record> class SyncState {
public:
    using Entry = SyncEntry<Record>;

    /// How long a deletion marker is kept: 90 days, in seconds.
    static constexpr double markerLifetime = 7'776'000;

    /// The result of taking one record from iCloud.
    struct Incoming {
        /// The local entry wins; write it to iCloud.
        struct Upload {
            Entry entry;
            bool operator==(const Upload&) const = default;
        };
        /// The incoming entry was applied.
        struct Changed {
            bool operator==(const Changed&) const = default;
        };
        struct Nothing {
            bool operator==(const Nothing&) const = default;
        };
        std::variant<Upload, Changed, Nothing> value;
        bool operator==(const Incoming&) const = default;
    };

    /// The record with this id, else its marker.
    std::optional<Entry> entry(std::string_view id) const {
        if (const Record* live = self().findRecord(id)) {
            return Entry{*live};
        }
        const auto& markers = self().markers();
        const auto marker = markers.find(std::string(id));
        if (marker == markers.end()) {
            return std::nullopt;
        }
        return Entry::deleted(marker->first, marker->second);
    }

    /// Every record in order, then every marker by id.
    std::vector<Entry> entries() const {
        std::vector<Entry> result;
        for (const Record& live : self().liveRecords()) {
            result.push_back({live});
        }
        for (const auto& [id, stamp] : self().markers()) {
            result.push_back(Entry::deleted(id, stamp));
        }
        return result;
    }

    /// Removes the record and records its marker; nothing happens for an id that is not here.
    std::optional<Entry> deleteItem(const std::string& id, const SyncStamp& stamp) {
        if (!self().removeRecord(id)) {
            return std::nullopt;
        }
        self().markers().insert_or_assign(id, stamp);
        return Entry::deleted(id, stamp);
    }

    /// Applies one record from iCloud when its stamp is greater than the local one. A smaller
    /// incoming stamp sends the local entry back up; an equal one changes only what the kind lets it.
    Incoming take(const Entry& incoming) {
        const std::optional<Entry> local = entry(incoming.id());
        if (local && !(incoming.stamp() > local->stamp())) {
            if (incoming.stamp() < local->stamp()) {
                return {typename Incoming::Upload{*local}};
            }
            if (self().takeSameStamp(incoming)) {
                return {typename Incoming::Changed{}};
            }
            return {typename Incoming::Nothing{}};
        }
        apply(incoming);
        return {typename Incoming::Changed{}};
    }

    /// The records `before` held that are gone here with no marker: removed by a writer that
    /// leaves none.
    std::vector<Record> goneWithoutMarker(const Self& before) const {
        std::vector<Record> gone;
        for (const Record& record : before.liveRecords()) {
            if (!entry(record.id)) {
                gone.push_back(record);
            }
        }
        return gone;
    }

    /// Puts `held` back as what the id holds: the record, its marker, or nothing at all.
    void restore(const std::string& id, const std::optional<Entry>& held) {
        self().removeRecord(id);
        self().markers().erase(id);
        if (held) {
            apply(*held);
        }
    }

    /// Takes every cloud record in order; answers what to upload: the local winners, then what
    /// iCloud does not have yet.
    std::vector<Entry> merge(const std::vector<Entry>& cloud) {
        std::vector<Entry> uploads;
        std::set<std::string> cloudIDs;
        for (const Entry& incoming : cloud) {
            cloudIDs.insert(incoming.id());
            Incoming result = take(incoming);
            if (auto* upload = std::get_if<typename Incoming::Upload>(&result.value)) {
                uploads.push_back(std::move(upload->entry));
            }
        }
        for (Entry& local : entries()) {
            if (!cloudIDs.contains(local.id())) {
                uploads.push_back(std::move(local));
            }
        }
        return uploads;
    }

    /// Drops the markers more than 90 days older than `now` (seconds since 1970); answers their
    /// ids in ascending order.
    std::vector<std::string> expireMarkers(double now) {
        std::vector<std::string> expired;
        auto& markers = self().markers();
        for (auto marker = markers.begin(); marker != markers.end();) {
            if (now - marker->second.at > markerLifetime) {
                expired.push_back(marker->first);
                marker = markers.erase(marker);
            } else {
                ++marker;
            }
        }
        return expired;
    }

    bool operator==(const SyncState&) const = default;

private:
    friend Self;
    SyncState() = default;

    const Self& self() const { return static_cast<const Self&>(*this); }
    Self& self() { return static_cast<Self&>(*this); }

    void apply(const Entry& incoming) {
        if (const Record* live = incoming.record()) {
            self().markers().erase(live->id);
            self().storeRecord(*live);
            return;
        }
        // A marker is recorded even when no record had the id, so an older copy cannot return.
        self().removeRecord(incoming.id());
        self().markers().insert_or_assign(incoming.id(), incoming.stamp());
    }
};

} // namespace kestrova
