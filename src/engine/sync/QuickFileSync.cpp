/*
 * Reconciles the filing shortcuts in the settings with their records in iCloud. Records come in
 * through `merge` and `take`, which, like `markRemoved`, alter the settings only through `save`.
 * `upload` then reads the result back from the settings store, so it has to follow the save.
 */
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
    const double now = SyncClock::reading(session_.now());
    std::map<std::string, SyncStamp> markers;
    std::vector<std::string> expired;
    // Both results are assigned, not appended to, so a second run replaces those of the first. The
    // markers are copied before the expiry, while those about to expire are still among them.
    save([&](QuickFileSyncState& state) {
        state.merge(entries);
        markers = state.deletions();
        expired = state.expireMarkers(now);
    });
    session_.removeExpired<QuickFileEntry>(expired, markers);
    upload();
}

void QuickFileSync::take(const std::vector<std::string>& keys) {
    const std::vector<QuickFileEntry> entries = session_.entries<QuickFileEntry>(keys);
    if (entries.empty()) {
        return;
    }
    bool uploadNeeded = false;
    save([&](QuickFileSyncState& state) {
        // Reset on each run, or an answer from an abandoned run would stick.
        uploadNeeded = false;
        for (const QuickFileEntry& entry : entries) {
            const QuickFileSyncState::Incoming result = state.take(entry);
            uploadNeeded =
                uploadNeeded || std::holds_alternative<QuickFileSyncState::Incoming::Upload>(result.value);
        }
    });
    if (uploadNeeded) {
        upload();
    }
}

// Sends nothing itself: `settingsChanged` calls `upload` afterwards. Each marker goes through the
// same `take` as a cloud record, so it is weighed against what is held by then.
void QuickFileSync::markRemoved(const std::map<std::string, SyncStamp>& markers) {
    if (markers.empty()) {
        return;
    }
    save([&markers](QuickFileSyncState& state) {
        for (const auto& [id, stamp] : markers) {
            state.take(QuickFileEntry::deleted(id, stamp));
        }
    });
}

void QuickFileSync::save(const std::function<void(QuickFileSyncState&)>& change) {
    // Applied to the shortcuts as the settings file holds them when it is written, so that only
    // the ids the change is about differ from what another writer left there.
    const bool saved = store_->update([&change](KestrovaSettings& settings) {
        const QuickFileSyncState before = settings.quickFileState();
        QuickFileSyncState state = before;
        change(state);
        if (state != before) {
            settings.setQuickFileState(state);
        }
    });
    // Nothing is queued here; the session's retry timer later runs a whole merge, which reads the
    // cloud records again.
    if (!saved) {
        session_.saveRefused("the filing shortcuts");
    }
}

void QuickFileSync::upload() {
    // Still true while a refused write is held back, but false while the user has yet to choose.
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
