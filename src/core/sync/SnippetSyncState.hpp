#pragma once

#include "core/snippets/SnippetLibrary.hpp"
#include "core/stamps/SyncStamp.hpp"
#include "core/stamps/SyncState.hpp"
#include "core/sync/SnippetEntry.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrova {

/// The snippets and their deletion markers, merged with iCloud one snippet id at a time.
struct SnippetSyncState : SyncState<SnippetSyncState, Snippet> {
    /// Bytes of the iCloud store that snippets and their markers may use.
    static constexpr std::int64_t budget = 800'000;

    /// What fits into iCloud: the bytes the stored entries use, and the snippets that stay here.
    struct Usage {
        std::int64_t used = 0;
        std::set<std::string> localOnly;
        bool operator==(const Usage&) const = default;
    };

    SnippetLibrary library;
    /// A deleted snippet's id to the stamp of its deletion.
    std::map<std::string, SyncStamp> deletions;

    SnippetSyncState(SnippetLibrary library = {}, std::map<std::string, SyncStamp> deletions = {})
        : library(std::move(library)), deletions(std::move(deletions)) {}

    /// Gives every snippet a name of its own: the oldest keeps a clashing name, later ones get a
    /// free one. Stamps stay, so every Mac holding the same snippets arrives at the same names.
    void resolveNames();
    /// Gives every snippet whose record in `cloud` carries its stamp that record's name, then
    /// resolves the names: at one stamp, a name other than the record's was given here by an
    /// earlier resolution, and it must go once its clash has gone. So every Mac holding the same
    /// records shows the same names, whatever order they arrived in.
    void resolveNames(const std::vector<SnippetEntry>& cloud);
    /// Which snippets fit into `budget` bytes and `keyCap` keys, given the ids whose key iCloud
    /// holds now. Markers always count and take keys first; snippets already in iCloud come first,
    /// then the least recently changed. Once one snippet is left out, a snippet not yet in iCloud
    /// stays out too, so a new one never takes the place of an older one; a snippet larger than the
    /// whole budget stays out without keeping any other out, as it could never take a place.
    Usage usage(std::int64_t budget, const std::set<std::string>& inCloud, std::size_t keyCap) const;
    std::set<std::string> localOnly(std::int64_t budget, const std::set<std::string>& inCloud,
                                    std::size_t keyCap) const;
    /// Whether the snippet's record alone is larger than `budget` bytes.
    static bool exceeds(const Snippet& snippet, std::int64_t budget);

    bool operator==(const SnippetSyncState&) const = default;

private:
    friend SyncState;
    const Snippet* findRecord(std::string_view id) const { return library.find(id); }
    const std::vector<Snippet>& liveRecords() const { return library.snippets; }
    const std::map<std::string, SyncStamp>& markers() const { return deletions; }
    std::map<std::string, SyncStamp>& markers() { return deletions; }
    void storeRecord(const Snippet& snippet);
    bool removeRecord(std::string_view id) { return library.deleteItem(id).has_value(); }
    /// Gives the snippet the record's name back, as `resolveNames(cloud)` does.
    bool takeSameStamp(const SnippetEntry& incoming);
};

} // namespace kestrova
