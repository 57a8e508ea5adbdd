#pragma once

#include "core/settings/KestrovaSettings.hpp"
#include "core/sync/SyncStatus.hpp"
#include "engine/settings/SnippetsPaneSync.hpp"
#include "engine/sync/SettingsSync.hpp"

#include <functional>

namespace kestrova {

/// What the application delegate and the Settings window use of the iCloud sync of settings,
/// snippets and filing shortcuts.
class AppSettingsSync : public SnippetsPaneSync {
public:
    virtual void setOnStatusChange(std::function<void(const SyncStatus&)> onStatusChange) = 0;
    /// Stamps and uploads the synced settings that changed.
    virtual void settingsChanged(const KestrovaSettings& settings) = 0;
    /// Connects to iCloud when sync is available and switched on.
    virtual void start() = 0;
    /// Turning on connects (when available); turning off disconnects and drops a pending choice.
    /// False when the switch could not be saved: then nothing changes.
    virtual bool setOn(bool on) = 0;
    /// Answers a pending choice between this Mac's settings and iCloud's; nothing unless one is
    /// pending. False when the answer could not be saved: then the choice stays pending.
    virtual bool choose(SettingsSync::Choice choice) = 0;
};

} // namespace kestrova
