#include "app/settings/DiagnosticsPaneState.hpp"

namespace kestrova {

DiagnosticsPaneState DiagnosticsPaneState::make(const SettingsModel& model, bool logFileExists) {
    const bool enabled = model.settings().commandLogEnabled;
    return {enabled, logFileExists,
            std::string(enabled ? DiagnosticsPaneTexts::deleteWhileOn : DiagnosticsPaneTexts::deleteWhileOff),
            model.contextLine()};
}

} // namespace kestrova
