#pragma once

#include "core/settings/KestrovaSettings.hpp"
#include "core/sync/SyncStatus.hpp"

#include <functional>

namespace kestrova {

/// What the application delegate uses of the iCloud sync of settings, snippets and filing
/// shortcuts.
class AppSettingsSync {
public:
    virtual ~AppSettingsSync() = default;

    virtual SyncStatus status() const = 0;
    virtual void setOnStatusChange(std::function<void(const SyncStatus&)> onStatusChange) = 0;
    /// Stamps and uploads the synced settings that changed.
    virtual void settingsChanged(const KestrovaSettings& settings) = 0;
    /// Connects to iCloud when sync is available and switched on.
    virtual void start() = 0;
};

} // namespace kestrova
