#pragma once

// The Settings window's models over a real settings store in memory, a real Accessibility permission over
// the fake Accessibility backend, and fakes for Mail's reads, the key monitor and the login item,
// on the virtual clock. The store reports each change to the Settings model as the delegate does.

#include "app/settings/SettingsPaneModels.hpp"
#include "platform/defaults/InMemoryUserDefaults.hpp"
#include "platform/log/CapturingSystemLog.hpp"
#include "sim/ax/FakeAX.hpp"
#include "sim/process/FakeProcessRunner.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/app/FakeSettingsPorts.hpp"
#include "support/app/Journal.hpp"
#include "support/app/RecordingAlerts.hpp"
#include "support/app/RecordingSnippets.hpp"
#include "support/app/RecordingSync.hpp"
#include "support/platform/RefusingUserDefaults.hpp"

#include <memory>
#include <variant>
#include <vector>

namespace kestrova::fixtures {

struct SettingsModelRig {
    SettingsModelRig() {
        store->setOnChange([this](const KestrovaSettings& settings) {
            ++stored;
            if (models) {
                models->settings->settingsChanged(settings);
            }
        });
    }
    SettingsModelRig(const SettingsModelRig&) = delete;
    SettingsModelRig& operator=(const SettingsModelRig&) = delete;

    /// A property of one of the models.
    using Announced =
        std::variant<SettingsModel::Property, SystemStateModel::Property, KeymapPaneModel::Property,
                     QuickFilesPaneModel::Property, ArchiveMailboxModel::Property, LoginItemModel::Property,
                     SnippetsPaneModel::Property>;

    /// Makes the models, with observers that keep what they announce.
    SettingsPaneModels& make() {
        models =
            SettingsPaneModels::make({store, reads, permission, updates, log, sync, snippetStore, actions},
                                     {scheduler.mainQueue(), scheduler, *defaults, *systemLog, keyMonitor,
                                      loginItem, icu::Locale::getUS(), alerts, writes});
        const auto keep = [this](auto property) { announced.emplace_back(property); };
        models->settings->setObserver(keep);
        models->system->setObserver(keep);
        models->keymap->setObserver(keep);
        models->quickFiles->setObserver(keep);
        models->archiveMailbox->setObserver(keep);
        models->loginItem->setObserver(keep);
        models->snippets->setObserver(keep);
        return *models;
    }
    /// What the observers heard since the last call, in order.
    std::vector<Announced> takeAnnounced() { return std::exchange(announced, {}); }
    /// A key-down of the Settings window, or of the window named.
    bool press(std::uint16_t keyCode, bool isRepeat = false, std::string window = "KestrovaSettings") {
        KeyPress press;
        press.keyCode = keyCode;
        press.isRepeat = isRepeat;
        return keyMonitor.send({press, std::move(window)});
    }

    Journal journal;
    sim::SimScheduler scheduler;
    sim::FakeAX fake{scheduler};
    sim::FakeProcessRunner runner{scheduler};
    std::shared_ptr<platform::InMemoryUserDefaults> defaults =
        std::make_shared<platform::InMemoryUserDefaults>();
    std::shared_ptr<platform::CapturingSystemLog> systemLog =
        std::make_shared<platform::CapturingSystemLog>();
    /// What the settings store writes through; it can refuse writes as a read-only folder does.
    std::shared_ptr<RefusingUserDefaults> storage = std::make_shared<RefusingUserDefaults>(defaults);
    std::shared_ptr<SettingsStore> store = SettingsStore::make(storage, scheduler.mainQueue());
    std::shared_ptr<AccessibilityPermission> permission = std::make_shared<AccessibilityPermission>(
        fake, runner, scheduler.mainQueue(), platform::ProcessIdentity{"org.tallowmere.Kestrova"});
    std::shared_ptr<FakeMailReads> reads = std::make_shared<FakeMailReads>();
    std::shared_ptr<RecordingSync> sync = std::make_shared<RecordingSync>(journal);
    std::shared_ptr<RecordingSnippets> snippets = std::make_shared<RecordingSnippets>(journal);
    /// The store the Snippets pane edits: `snippets` unless the test gives another before `make`.
    std::shared_ptr<AppSnippetStore> snippetStore = snippets;
    /// No update controller and no Command Log unless the test gives them before `make`.
    std::shared_ptr<UpdateController> updates;
    std::shared_ptr<CommandLogWriter> log;
    SettingsPaneModels::Actions actions{[this] { journal.note("grantAccessibility"); },
                                        [this] { journal.note("createDiagnosticsReport"); }};
    std::shared_ptr<RecordingAlerts> alerts = std::make_shared<RecordingAlerts>(journal);
    std::shared_ptr<SettingsWriteAlert> writes = std::make_shared<SettingsWriteAlert>(alerts, "");
    FakeKeyMonitor keyMonitor;
    FakeLoginItem loginItem;
    int stored = 0;
    std::vector<Announced> announced;
    std::shared_ptr<SettingsPaneModels> models;
};

} // namespace kestrova::fixtures
