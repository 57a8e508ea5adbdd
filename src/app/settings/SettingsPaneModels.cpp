/*
 * Builds the Settings window's models in order of dependence and then treats them as one group:
 * one observer for all, one refresh, one reset on closing. The recorder and the settings and
 * system models come first, because the pane models are built over those same shared objects.
 */
#include "app/settings/SettingsPaneModels.hpp"

namespace kestrova {

std::shared_ptr<SettingsPaneModels> SettingsPaneModels::make(Members members, Ports ports) {
    auto made = std::make_shared<SettingsPaneModels>();
    made->alerts = std::move(ports.alerts);
    made->writes = std::move(ports.writes);
    made->recorder = std::make_shared<SettingsKeyRecorder>(ports.keyMonitor);
    made->settings = SettingsModel::make(members.store, made->recorder, made->writes);
    made->system =
        SystemStateModel::make({members.engine, members.permission, ports.mainQueue}, members.sync->status());
    made->keymap = KeymapPaneModel::make({made->settings, made->recorder, members.engine});
    made->quickFiles = QuickFilesPaneModel::make(
        {made->settings, made->system, made->recorder, members.engine}, {ports.clock, ports.defaults});
    made->archiveMailbox = ArchiveMailboxModel::make({made->settings, made->system, members.engine});
    made->loginItem = LoginItemModel::make(ports.loginItem, ports.systemLog);
    // The callback holds the shared write alert and not the whole group, so the snippets model
    // doesn't keep its own owner alive.
    made->snippets = SnippetsPaneModel::make(*members.snippets, *members.sync, ports.locale,
                                             [writes = made->writes](bool saved) { writes->written(saved); });
    // The services are moved only now, since the factories above still read `members.sync` and
    // `members.snippets`.
    made->updates = std::move(members.updates);
    made->log = std::move(members.log);
    made->sync = std::move(members.sync);
    made->snippetStore = std::move(members.snippets);
    made->actions = std::move(members.actions);
    return made;
}

void SettingsPaneModels::observe(const std::function<void()>& changed) {
    // Takes whatever value a model publishes and drops it. Each observer has its own copy of
    // `changed`, so the caller's function needn't outlive this call.
    const auto each = [changed](auto) { changed(); };
    settings->setObserver(each);
    system->setObserver(each);
    keymap->setObserver(each);
    quickFiles->setObserver(each);
    archiveMailbox->setObserver(each);
    loginItem->setObserver(each);
    snippets->setObserver(each);
}

void SettingsPaneModels::refreshFromSystem() {
    system->refreshTrust();
    loginItem->refresh();
}

// The models outlive the window, so whatever is not reset here would still be there at the next
// opening.
void SettingsPaneModels::windowClosed() {
    settings->setPane(SettingsPaneID::kestrova);
    recorder->cancel();
    system->stopContextLine();
    archiveMailbox->closeMailboxChooser();
    quickFiles->closeQuickFileChooser();
    keymap->closeNotice();
}

} // namespace kestrova
