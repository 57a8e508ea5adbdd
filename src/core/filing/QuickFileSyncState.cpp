/*
 * Holds the live filing shortcuts and the deletion markers that the sync merge works on. Changes
 * go through storeRecord and removeRecord, which keep the list in filing-shortcut order, while put
 * also drops the marker so that an id isn't both live and deleted.
 */
#include "core/filing/QuickFileSyncState.hpp"

#include "core/filing/QuickFileRules.hpp"

#include <algorithm>

namespace kestrova {

QuickFileSyncState::QuickFileSyncState(std::vector<QuickFile> quickFiles,
                                       std::map<std::string, SyncStamp> deletions)
    : quickFiles_(QuickFileRules::sorted(std::move(quickFiles))), deletions_(std::move(deletions)) {}

QuickFileSyncState QuickFileSyncState::settled(std::vector<QuickFile> quickFiles,
                                               const std::map<std::string, SyncStamp>& deletions) {
    // Starts without markers: passing deletions in here would skip the stamp comparison and could
    // leave an id both live and deleted.
    QuickFileSyncState state(std::move(quickFiles), {});
    for (const auto& [id, stamp] : deletions) {
        state.take(QuickFileEntry::deleted(id, stamp));
    }
    return state;
}

const QuickFile* QuickFileSyncState::findRecord(std::string_view id) const {
    const auto found = std::find_if(quickFiles_.begin(), quickFiles_.end(),
                                    [&](const QuickFile& quickFile) { return quickFile.id == id; });
    // Points into quickFiles_, so it is good only until the list next changes; quickFile hands out
    // a copy instead.
    return found == quickFiles_.end() ? nullptr : &*found;
}

std::optional<QuickFile> QuickFileSyncState::quickFile(std::string_view id) const {
    const QuickFile* found = findRecord(id);
    return found ? std::optional(*found) : std::nullopt;
}

bool QuickFileSyncState::removeRecord(std::string_view id) {
    return std::erase_if(quickFiles_, [&](const QuickFile& quickFile) { return quickFile.id == id; }) > 0;
}

void QuickFileSyncState::storeRecord(const QuickFile& quickFile) {
    // Removing first turns the append into a replacement.
    removeRecord(quickFile.id);
    quickFiles_.push_back(quickFile);
    quickFiles_ = QuickFileRules::sorted(std::move(quickFiles_));
}

void QuickFileSyncState::put(const QuickFile& quickFile) {
    storeRecord(quickFile);
    deletions_.erase(quickFile.id);
}

} // namespace kestrova
