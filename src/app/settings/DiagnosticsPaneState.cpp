#include "app/settings/DiagnosticsPaneState.hpp"

namespace kestrova {

DiagnosticsPaneState DiagnosticsPaneState::make(const SettingsModel& model, const SystemStateModel& system,
                                                bool logFileExists) {
    const bool enabled = model.settings().commandLogEnabled;
    return {enabled, logFileExists,
            std::string(enabled ? DiagnosticsPaneTexts::deleteWhileOn : DiagnosticsPaneTexts::deleteWhileOff),
            system.contextLine()};
}

void DiagnosticsPaneState::showLogFolder(const SettingsPaneModels& models, const RevealFolder& reveal) {
    if (!reveal(models.log->directory())) {
        models.alerts->runNotice(noFileManager(models.log->fileURL()));
    }
}

Alerts::Notice DiagnosticsPaneState::noFileManager(const std::filesystem::path& logFile) {
    return {"Kestrova couldn’t show the Command Log",
            "No file manager is set up to open its folder. The log is " + logFile.string() + "."};
}

} // namespace kestrova
