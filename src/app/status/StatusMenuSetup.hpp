#pragma once

#include "app/settings/SettingsModel.hpp"

#include <functional>
#include <optional>

namespace kestrova {

/// What the delegate hands the status menu's controller when it makes it.
struct StatusMenuSetup {
    std::function<void()> grantAccessibility;
    std::function<void(std::optional<SettingsModel::Pane>)> openSettings;
};

} // namespace kestrova
