#pragma once

// Every model behind the Settings window, made together over the same services at launch and
// kept for the life of the process. The window hands each pane the models it shows. Main thread
// only.

#include "app/settings/AppSettingsSync.hpp"
#include "app/settings/AppSnippetStore.hpp"
#include "app/settings/ArchiveMailboxModel.hpp"
#include "app/settings/KeyMonitor.hpp"
#include "app/settings/KeymapPaneModel.hpp"
#include "app/settings/LoginItemModel.hpp"
#include "app/settings/QuickFilesPaneModel.hpp"
#include "app/settings/SettingsKeyRecorder.hpp"
#include "app/settings/SettingsMailReads.hpp"
#include "app/settings/SettingsModel.hpp"
#include "app/settings/SettingsModelActions.hpp"
#include "app/settings/SettingsWriteAlert.hpp"
#include "app/settings/SystemStateModel.hpp"
#include "app/updates/UpdateController.hpp"
#include "engine/log/CommandLogWriter.hpp"
#include "engine/panes/SnippetsPaneModel.hpp"
#include "engine/permissions/AccessibilityPermission.hpp"
#include "engine/settings/SettingsStore.hpp"
#include "platform/clock/Clock.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/log/SystemLog.hpp"

#include <functional>
#include <memory>

namespace kestrova {

struct SettingsPaneModels {
    using Actions = SettingsModelActions;

    /// The long-lived objects the models work with; they keep them for their life.
    struct Members {
        std::shared_ptr<SettingsStore> store;
        std::shared_ptr<SettingsMailReads> engine;
        std::shared_ptr<AccessibilityPermission> permission;
        std::shared_ptr<UpdateController> updates;
        std::shared_ptr<CommandLogWriter> log;
        std::shared_ptr<AppSettingsSync> sync;
        std::shared_ptr<AppSnippetStore> snippets;
        Actions actions;
    };

    /// What the models reach the system through; all must outlive them.
    struct Ports {
        std::shared_ptr<platform::MainQueue> mainQueue;
        const platform::Clock& clock;
        /// The standard user defaults, which keep this Mac's sync id.
        platform::UserDefaults& defaults;
        platform::SystemLog& systemLog;
        KeyMonitor& keyMonitor;
        LoginItem& loginItem;
        icu::Locale locale;
        /// Where the panes tell what failed.
        std::shared_ptr<Alerts> alerts;
        /// Where a setting that could not be saved is told; shared with the other places the user
        /// changes a setting.
        std::shared_ptr<SettingsWriteAlert> writes;
    };

    static std::shared_ptr<SettingsPaneModels> make(Members members, Ports ports);

    /// Tells of every change any of the models publishes, before it is stored.
    void observe(const std::function<void()>& changed);
    /// Re-reads the trust and the login item.
    void refreshFromSystem();
    /// Back to the first pane, no recording, no context timer, choosers and notice closed.
    void windowClosed();

    /// Where the panes tell what failed.
    std::shared_ptr<Alerts> alerts;
    /// Hears the answer of every write of a setting the panes make: of the record, the updater and
    /// sync.
    std::shared_ptr<SettingsWriteAlert> writes;
    std::shared_ptr<SettingsKeyRecorder> recorder;
    std::shared_ptr<SettingsModel> settings;
    std::shared_ptr<SystemStateModel> system;
    std::shared_ptr<KeymapPaneModel> keymap;
    std::shared_ptr<QuickFilesPaneModel> quickFiles;
    std::shared_ptr<ArchiveMailboxModel> archiveMailbox;
    std::shared_ptr<LoginItemModel> loginItem;
    std::shared_ptr<SnippetsPaneModel> snippets;

    std::shared_ptr<UpdateController> updates;
    std::shared_ptr<CommandLogWriter> log;
    std::shared_ptr<AppSettingsSync> sync;
    /// Where the Snippets pane's editor writes subjects and bodies.
    std::shared_ptr<AppSnippetStore> snippetStore;
    Actions actions;
};

} // namespace kestrova
