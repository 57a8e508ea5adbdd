/*
 * Builds the Diagnostics pane's values and carries out its two log actions. Each action raises a
 * notice only when it fails, and the notice wording is built apart from the action.
 */
#include "app/settings/DiagnosticsPaneState.hpp"

namespace kestrova {

DiagnosticsPaneState DiagnosticsPaneState::make(const SettingsModel& model, const SystemStateModel& system,
                                                bool logFileExists) {
    // The switch picks the delete message only; the buttons follow the file, which can outlast a
    // log that was turned off.
    const bool enabled = model.settings().commandLogEnabled;
    return {enabled, logFileExists,
            std::string(enabled ? DiagnosticsPaneTexts::deleteWhileOn : DiagnosticsPaneTexts::deleteWhileOff),
            system.contextLine()};
}

void DiagnosticsPaneState::showLogFolder(const SettingsPaneModels& models, const RevealFolder& reveal) {
    // The folder is what gets opened, while the notice names the log file itself so the user can
    // find it.
    if (!reveal(models.log->directory())) {
        models.alerts->runNotice(noFileManager(models.log->fileURL()));
    }
}

Alerts::Notice DiagnosticsPaneState::noFileManager(const std::filesystem::path& logFile) {
    return {"Kestrova couldn’t show the Command Log",
            "No file manager is set up to open its folder. The log is " + logFile.string() + "."};
}

void DiagnosticsPaneState::deleteLog(const SettingsPaneModels& models) {
    // An error code tests true only when it holds an error, so a successful deletion says nothing.
    if (const std::error_code error = models.log->deleteFile()) {
        models.alerts->runNotice(notDeleted(models.log->fileURL(), error));
    }
}

Alerts::Notice DiagnosticsPaneState::notDeleted(const std::filesystem::path& logFile,
                                                const std::error_code& error) {
    return {"Kestrova couldn’t delete the Command Log", "Kestrova can’t remove " + logFile.string() + ": " +
                                                            error.message() + ". The log stays as it was."};
}

} // namespace kestrova
