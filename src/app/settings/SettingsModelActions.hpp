#pragma once

#include <functional>

namespace kestrova {

/// What the delegate supplies to the Settings model's buttons.
struct SettingsModelActions {
    std::function<void()> grantAccessibility;
    std::function<void()> createDiagnosticsReport;
};

} // namespace kestrova
