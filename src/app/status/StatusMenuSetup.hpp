#pragma once

#include "app/settings/SettingsPaneID.hpp"

#include <functional>
#include <optional>

namespace kestrova {

/// What the delegate hands the status menu's controller when it makes it.
struct StatusMenuSetup {
    std::function<void()> grantAccessibility;
    std::function<void(std::optional<SettingsPaneID>)> openSettings;
};

} // namespace kestrova
