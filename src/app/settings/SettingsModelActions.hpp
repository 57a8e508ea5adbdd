#pragma once

#include <functional>

namespace kestrova {

/// What the delegate supplies to the Settings window's buttons.
struct SettingsModelActions {
    std::function<void()> grantAccessibility;
    std::function<void()> createDiagnosticsReport;
};

} // namespace kestrova
