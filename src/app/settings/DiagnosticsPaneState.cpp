#include "app/settings/DiagnosticsPaneState.hpp"

namespace kestrova {

DiagnosticsPaneState DiagnosticsPaneState::make(const SettingsModel& model, const SystemStateModel& system,
                                                bool logFileExists) {
    const bool enabled = model.settings().commandLogEnabled;
    return {enabled, logFileExists,
            std::string(enabled ? DiagnosticsPaneTexts::deleteWhileOn : DiagnosticsPaneTexts::deleteWhileOff),
            system.contextLine()};
}

} // namespace kestrova
