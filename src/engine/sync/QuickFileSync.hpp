#pragma once

#include "core/filing/QuickFileSyncState.hpp"
#include "engine/settings/SettingsStore.hpp"
#include "engine/sync/SyncSession.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {

/// Keeps the filing shortcuts and their deletion markers, which the settings record holds, in step
/// with their records in the store the user's machines share; the filing sync state decides which
/// record wins. Owned by the settings sync, which holds the connection. Main thread only.
class QuickFileSync final {
public:
    QuickFileSync(SyncSession& session, std::shared_ptr<SettingsStore> store);
    QuickFileSync(const QuickFileSync&) = delete;
    QuickFileSync& operator=(const QuickFileSync&) = delete;

    /// Takes every record the store holds, expires old markers and sends what is newer here.
    void merge();
    /// Takes the records under those of `keys` that changed in the store.
    void take(const std::vector<std::string>& keys);
    /// Writes every local shortcut and marker that the store lacks or holds older.
    void upload();
    /// Keeps a marker for each of the shortcuts that went from the settings file with none (another
    /// writer removed them), as a removal made here, so that every machine removes them.
    void markRemoved(const std::map<std::string, SyncStamp>& markers);

private:
    /// Applies `change` to the stored shortcuts and saves what it alters; it may run more than once.
    void save(const std::function<void(QuickFileSyncState&)>& change);

    SyncSession& session_;
    std::shared_ptr<SettingsStore> store_;
};

} // namespace kestrova
