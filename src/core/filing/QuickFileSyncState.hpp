#pragma once

#include "core/filing/QuickFile.hpp"
#include "core/stamps/SyncEntry.hpp"
#include "core/stamps/SyncStamp.hpp"
#include "core/stamps/SyncState.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

template <> struct SyncKeyPrefix<QuickFile> { static constexpr std::string_view value = "quickFile."; };

/// One iCloud record of the filing shortcuts: a live shortcut or its deletion marker.
using QuickFileEntry = SyncEntry<QuickFile>;

/// The filing shortcuts and their deletion markers, merged with iCloud one shortcut id at a time.
class QuickFileSyncState : public SyncState<QuickFileSyncState, QuickFile> {
public:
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

    /// Adds or replaces the shortcut and clears its marker.
    void put(const QuickFile& quickFile);

    bool operator==(const QuickFileSyncState&) const = default;

private:
    friend SyncState;
    const QuickFile* findRecord(std::string_view id) const;
    const std::vector<QuickFile>& liveRecords() const { return quickFiles_; }
    const std::map<std::string, SyncStamp>& markers() const { return deletions_; }
    std::map<std::string, SyncStamp>& markers() { return deletions_; }
    void storeRecord(const QuickFile& quickFile);
    bool removeRecord(std::string_view id);
    /// An equal stamp is the same edit: nothing to take.
    static bool takeSameStamp(const QuickFileEntry&) { return false; }

    std::vector<QuickFile> quickFiles_;
    std::map<std::string, SyncStamp> deletions_;
};

} // namespace kestrova
