#include "core/filing/QuickFileSyncState.hpp"

#include "core/filing/QuickFileRules.hpp"
#include "core/filing/SyncEntryForm.hpp"

#include <algorithm>

namespace kestrova {

std::string QuickFileEntry::cloudKey(std::string_view id) {
    return SyncEntryForm::cloudKey(keyPrefix, id);
}

std::optional<std::string> QuickFileEntry::idOfCloudKey(std::string_view key) {
    return SyncEntryForm::idOfCloudKey(keyPrefix, key);
}

std::string QuickFileEntry::cloudKey() const {
    return cloudKey(id());
}

const std::string& QuickFileEntry::id() const {
    const QuickFile* quickFile = asQuickFile();
    return quickFile ? quickFile->id : asDeleted()->id;
}

const SyncStamp& QuickFileEntry::stamp() const {
    const QuickFile* quickFile = asQuickFile();
    return quickFile ? quickFile->stamp : asDeleted()->stamp;
}

PropertyList QuickFileEntry::propertyList() const {
    if (const QuickFile* quickFile = asQuickFile()) {
        return quickFile->propertyList();
    }
    const Deleted& marker = *asDeleted();
    return SyncEntryForm::markerPropertyList(marker.id, marker.stamp);
}

std::optional<QuickFileEntry> QuickFileEntry::fromPropertyList(const PropertyList& value) {
    return SyncEntryForm::fromPropertyList<QuickFileEntry, QuickFile>(value);
}

QuickFileSyncState::QuickFileSyncState(std::vector<QuickFile> quickFiles,
                                       std::map<std::string, SyncStamp> deletions)
    : quickFiles_(QuickFileRules::sorted(std::move(quickFiles))), deletions_(std::move(deletions)) {}

QuickFileSyncState QuickFileSyncState::settled(std::vector<QuickFile> quickFiles,
                                               const std::map<std::string, SyncStamp>& deletions) {
    QuickFileSyncState state(std::move(quickFiles), {});
    for (const auto& [id, stamp] : deletions) {
        state.take(QuickFileEntry::deleted(id, stamp));
    }
    return state;
}

std::optional<QuickFile> QuickFileSyncState::quickFile(std::string_view id) const {
    const auto found = std::find_if(quickFiles_.begin(), quickFiles_.end(),
                                    [&](const QuickFile& quickFile) { return quickFile.id == id; });
    return found == quickFiles_.end() ? std::nullopt : std::optional(*found);
}

std::optional<QuickFileEntry> QuickFileSyncState::entry(std::string_view id) const {
    if (std::optional<QuickFile> live = quickFile(id)) {
        return QuickFileEntry{std::move(*live)};
    }
    const auto marker = deletions_.find(std::string(id));
    if (marker == deletions_.end()) {
        return std::nullopt;
    }
    return QuickFileEntry::deleted(marker->first, marker->second);
}

std::vector<QuickFileEntry> QuickFileSyncState::entries() const {
    std::vector<QuickFileEntry> result;
    for (const QuickFile& quickFile : quickFiles_) {
        result.push_back({quickFile});
    }
    for (const auto& [id, stamp] : deletions_) {
        result.push_back(QuickFileEntry::deleted(id, stamp));
    }
    return result;
}

void QuickFileSyncState::removeQuickFiles(std::string_view id) {
    std::erase_if(quickFiles_, [&](const QuickFile& quickFile) { return quickFile.id == id; });
}

void QuickFileSyncState::put(const QuickFile& quickFile) {
    removeQuickFiles(quickFile.id);
    quickFiles_.push_back(quickFile);
    quickFiles_ = QuickFileRules::sorted(std::move(quickFiles_));
    deletions_.erase(quickFile.id);
}

std::optional<QuickFileEntry> QuickFileSyncState::deleteItem(const std::string& id, const SyncStamp& stamp) {
    if (!quickFile(id)) {
        return std::nullopt;
    }
    removeQuickFiles(id);
    deletions_[id] = stamp;
    return QuickFileEntry::deleted(id, stamp);
}

void QuickFileSyncState::apply(const QuickFileEntry& incoming) {
    if (const QuickFile* quickFile = incoming.asQuickFile()) {
        put(*quickFile);
        return;
    }
    // A marker is recorded even when no shortcut had the id, so an older copy cannot return.
    removeQuickFiles(incoming.id());
    deletions_[incoming.id()] = incoming.stamp();
}

QuickFileSyncState::Incoming QuickFileSyncState::take(const QuickFileEntry& incoming) {
    return SyncEntryForm::take<Incoming>(entry(incoming.id()), incoming,
                                         [this](const QuickFileEntry& applied) { apply(applied); });
}

std::vector<QuickFileEntry> QuickFileSyncState::merge(const std::vector<QuickFileEntry>& cloud) {
    return SyncEntryForm::merge(*this, cloud);
}

std::vector<std::string> QuickFileSyncState::expireMarkers(double now) {
    std::vector<std::string> expired;
    for (auto marker = deletions_.begin(); marker != deletions_.end();) {
        if (now - marker->second.at > markerLifetime) {
            expired.push_back(marker->first);
            marker = deletions_.erase(marker);
        } else {
            ++marker;
        }
    }
    return expired;
}

} // namespace kestrova
