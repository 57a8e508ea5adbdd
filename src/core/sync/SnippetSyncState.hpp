#pragma once

#include "core/filing/SyncStamp.hpp"
#include "core/snippets/SnippetLibrary.hpp"
#include "core/sync/SnippetEntry.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace kestrova {

/// The snippets and their deletion markers, merged with iCloud one snippet id at a time: the
/// greater stamp wins, and equal stamps leave everything as it is. An id is in the library or
/// among the markers, never both.
struct SnippetSyncState {
    /// Bytes of the iCloud store that snippets and their markers may use.
    static constexpr std::int64_t budget = 800'000;
    /// How long a deletion marker is kept: 90 days, in seconds.
    static constexpr double markerLifetime = 7'776'000;

    /// The result of taking one record from iCloud.
    struct Incoming {
        /// The local entry wins; write it to iCloud.
        struct Upload {
            SnippetEntry entry;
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

    /// What fits into iCloud: the bytes the stored entries use, and the snippets that stay here.
    struct Usage {
        std::int64_t used = 0;
        std::set<std::string> localOnly;
        bool operator==(const Usage&) const = default;
    };

    SnippetLibrary library;
    /// A deleted snippet's id to the stamp of its deletion.
    std::map<std::string, SyncStamp> deletions;

    /// Removes the snippet and records its marker; nothing happens for an id that is not here.
    std::optional<SnippetEntry> deleteItem(const std::string& id, const SyncStamp& stamp);
    /// The snippet with this id, else its marker.
    std::optional<SnippetEntry> entry(const std::string& id) const;
    /// Every snippet in library order, then every marker by id.
    std::vector<SnippetEntry> entries() const;

    /// Applies one record from iCloud when its stamp is greater than the local one.
    Incoming take(const SnippetEntry& incoming);
    /// Takes every cloud record in order; answers what to upload: the local winners, then what
    /// iCloud does not have yet.
    std::vector<SnippetEntry> merge(const std::vector<SnippetEntry>& cloud);
    /// Gives every snippet a name of its own: the oldest keeps a clashing name, later ones get a
    /// free one. Stamps stay, so every Mac holding the same snippets arrives at the same names.
    void resolveNames();
    /// Drops the markers more than 90 days older than `now` (seconds since 1970); answers their
    /// ids in ascending order.
    std::vector<std::string> expireMarkers(double now);

    /// Which snippets fit into `budget` bytes and `keyCap` keys, given the ids whose key iCloud
    /// holds now. Markers always count and take keys first; snippets already in iCloud come first,
    /// then the least recently changed. Once one snippet is left out, a snippet not yet in iCloud
    /// stays out too, so a new one never takes the place of an older one.
    Usage usage(std::int64_t budget, const std::set<std::string>& inCloud, std::size_t keyCap) const;
    std::set<std::string> localOnly(std::int64_t budget, const std::set<std::string>& inCloud,
                                    std::size_t keyCap) const;

    bool operator==(const SnippetSyncState&) const = default;

private:
    void apply(const SnippetEntry& incoming);
};

} // namespace kestrova
