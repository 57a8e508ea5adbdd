/*
 * Copies the update controller's values into a state for drawing and passes the user's changes
 * back to it. Both setters hand the controller's answer to the write alert, so a refused save is
 * reported.
 */
#include "app/settings/UpdatesPaneState.hpp"

namespace kestrova {

UpdatesPaneState UpdatesPaneState::make(const UpdateController* updates, std::string_view version) {
    UpdatesPaneState content;
    // Set before the controller is looked at, so the version shows without one too.
    content.versionLine = "Kestrova " + std::string(version);
    if (updates) {
        content.installsAutomatically = updates->automaticallyDownloadsUpdates();
        content.receivesBetas = updates->receivesBetaUpdates();
        content.canCheck = updates->canCheckForUpdates();
        if (!updates->checksForUpdates()) {
            content.automaticNote = UpdatesPaneTexts::neverChecksNote;
        }
    }
    return content;
}

void UpdatesPaneState::setInstallsAutomatically(UpdateController* updates, SettingsWriteAlert& writes,
                                                bool on) {
    if (updates) {
        writes.written(updates->setAutomaticallyDownloadsUpdates(on));
    }
}

void UpdatesPaneState::setReceivesBetas(UpdateController* updates, SettingsWriteAlert& writes, bool on) {
    if (updates) {
        writes.written(updates->setReceivesBetaUpdates(on));
    }
}

void UpdatesPaneState::checkForUpdates(UpdateController* updates) {
    // Asked again at the click, because the `canCheck` that was drawn may have changed since.
    if (updates && updates->canCheckForUpdates()) {
        updates->checkForUpdates();
    }
}

} // namespace kestrova
