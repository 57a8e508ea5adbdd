#pragma once

#include "core/filing/QuickFile.hpp"
#include "core/filing/SyncStamp.hpp"
#include "core/support/PropertyList.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrova {

/// One iCloud record of the filing shortcuts: a live shortcut, or the marker a deleted one leaves
/// so the deletion reaches the other Macs instead of the shortcut coming back.
struct QuickFileEntry {
    struct Deleted {
        std::string id;
        SyncStamp stamp;
        bool operator==(const Deleted&) const = default;
    };

    /// Every record's key in the iCloud store starts with this.
    static constexpr std::string_view keyPrefix = "quickFile.";

    std::variant<QuickFile, Deleted> value;

    static QuickFileEntry deleted(std::string id, SyncStamp stamp) {
        return {Deleted{std::move(id), std::move(stamp)}};
    }

    static std::string cloudKey(std::string_view id);
    /// The id in a record's key; nothing for a key of another kind or the bare prefix.
    static std::optional<std::string> idOfCloudKey(std::string_view key);

    std::string cloudKey() const;
    const std::string& id() const;
    const SyncStamp& stamp() const;
    const QuickFile* asQuickFile() const { return std::get_if<QuickFile>(&value); }
    const Deleted* asDeleted() const { return std::get_if<Deleted>(&value); }

    /// A shortcut's own property list, or a marker of "id", "deleted" (true), "at" and "by".
    PropertyList propertyList() const;
    /// Nothing when the record cannot be read; the caller leaves it out.
    static std::optional<QuickFileEntry> fromPropertyList(const PropertyList& value);

    bool operator==(const QuickFileEntry&) const = default;
};

/// The filing shortcuts and their deletion markers, merged with iCloud one shortcut id at a time:
/// the greater stamp wins, and equal stamps leave everything as it is. An id is among the
/// shortcuts or among the markers, never both.
class QuickFileSyncState {
public:
    /// How long a deletion marker is kept: 90 days, in seconds.
    static constexpr double markerLifetime = 7'776'000;

    /// The result of taking one record from iCloud.
    struct Incoming {
        /// The local entry wins; write it to iCloud.
        struct Upload {
            QuickFileEntry entry;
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

    QuickFileSyncState() = default;
    /// Sorts the shortcuts into filing-shortcut order.
    QuickFileSyncState(std::vector<QuickFile> quickFiles, std::map<std::string, SyncStamp> deletions);
    /// The state of stored shortcuts and markers in which an id may have both (a crash between the
    /// two writes of a deletion leaves that): each marker is taken as if it arrived from iCloud, so
    /// the later stamp stands and equal stamps keep the shortcut.
    static QuickFileSyncState settled(std::vector<QuickFile> quickFiles,
                                      const std::map<std::string, SyncStamp>& deletions);

    /// In filing-shortcut order.
    const std::vector<QuickFile>& quickFiles() const { return quickFiles_; }
    /// Shortcut id to the stamp of its deletion.
    const std::map<std::string, SyncStamp>& deletions() const { return deletions_; }

    /// The first shortcut with this id.
    std::optional<QuickFile> quickFile(std::string_view id) const;
    /// The shortcut with this id, else its marker.
    std::optional<QuickFileEntry> entry(std::string_view id) const;
    /// Every shortcut in order, then every marker by id.
    std::vector<QuickFileEntry> entries() const;

    /// Adds or replaces the shortcut and clears its marker.
    void put(const QuickFile& quickFile);
    /// Removes the shortcut and records its marker; nothing happens for an id that is not here.
    std::optional<QuickFileEntry> deleteItem(const std::string& id, const SyncStamp& stamp);
    /// Applies one record from iCloud when its stamp is greater than the local one.
    Incoming take(const QuickFileEntry& incoming);
    /// Takes every cloud record in order; answers what to upload: the local winners, then what
    /// iCloud does not have yet.
    std::vector<QuickFileEntry> merge(const std::vector<QuickFileEntry>& cloud);
    /// Drops the markers more than 90 days older than `now` (seconds since 1970); answers their
    /// ids in ascending order.
    std::vector<std::string> expireMarkers(double now);

    bool operator==(const QuickFileSyncState&) const = default;

private:
    void removeQuickFiles(std::string_view id);
    void apply(const QuickFileEntry& incoming);

    std::vector<QuickFile> quickFiles_;
    std::map<std::string, SyncStamp> deletions_;
};

} // namespace kestrova
