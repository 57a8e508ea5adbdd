#pragma once

#include "core/settings/KestrovaSettings.hpp"
#include "core/sync/SyncStatus.hpp"

#include <functional>

namespace kestrova {

/// The model behind the Settings window, as the application delegate uses it.
class SettingsModel {
public:
    /// The panes in the order the window lists them.
    enum class Pane { kestrova, keymap, quickFiles, behavior, snippets, updates, diagnostics };

    /// What the delegate supplies to the model's buttons.
    struct Actions {
        std::function<void()> grantAccessibility;
        std::function<void()> createDiagnosticsReport;
    };

    virtual ~SettingsModel() = default;

    /// The record just stored; an equal one changes nothing.
    virtual void settingsChanged(const KestrovaSettings& settings) = 0;
    virtual void setSyncStatus(const SyncStatus& status) = 0;
    /// Brings the Snippets pane in line with the store and the sync service.
    virtual void refreshSnippets() = 0;
};

} // namespace kestrova
