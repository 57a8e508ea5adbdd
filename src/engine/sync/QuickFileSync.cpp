#include "engine/sync/QuickFileSync.hpp"

#include "core/stamps/CloudKeyChecks.hpp"
#include "core/stamps/SyncClock.hpp"

#include <map>
#include <optional>
#include <utility>
#include <variant>

namespace kestrova {

QuickFileSync::QuickFileSync(SyncSession& session, std::shared_ptr<SettingsStore> store)
    : session_(session), store_(std::move(store)) {}

void QuickFileSync::merge() {
    if (!session_.isExchanging()) {
        return;
    }
    const std::vector<QuickFileEntry> entries = session_.entries<QuickFileEntry>();
    const QuickFileSyncState before = store_->current().quickFileState();
    QuickFileSyncState state = before;
    state.merge(entries);
    const std::map<std::string, SyncStamp> markers = state.deletions();
    session_.removeExpired<QuickFileEntry>(state.expireMarkers(SyncClock::reading(session_.now())), markers);
    if (state != before) {
        save(state);
    }
    upload();
}

void QuickFileSync::take(const std::vector<std::string>& keys) {
    const std::vector<QuickFileEntry> entries = session_.entries<QuickFileEntry>(keys);
    if (entries.empty()) {
        return;
    }
    const QuickFileSyncState before = store_->current().quickFileState();
    QuickFileSyncState state = before;
    bool uploadNeeded = false;
    for (const QuickFileEntry& entry : entries) {
        const QuickFileSyncState::Incoming result = state.take(entry);
        uploadNeeded =
            uploadNeeded || std::holds_alternative<QuickFileSyncState::Incoming::Upload>(result.value);
    }
    if (state != before) {
        save(state);
    }
    if (uploadNeeded) {
        upload();
    }
}

void QuickFileSync::save(const QuickFileSyncState& state) {
    if (!store_->update([&state](KestrovaSettings& settings) { settings.setQuickFileState(state); })) {
        session_.saveRefused("the filing shortcuts");
    }
}

void QuickFileSync::upload() {
    if (!session_.isExchanging()) {
        return;
    }
    session_.upload(store_->current().quickFileState().entries(),
                    [this](const QuickFileEntry& entry, const std::string& key) {
                        const std::optional<PropertyList> cloud = session_.cloudValue(key);
                        return CloudKeyChecks::mayReplace(entry, cloud ? &*cloud : nullptr);
                    });
}

} // namespace kestrova
