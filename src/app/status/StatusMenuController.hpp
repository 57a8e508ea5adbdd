#pragma once

#include "app/settings/SettingsModel.hpp"
#include "core/reports/SelfCheck.hpp"

#include <functional>
#include <optional>

namespace kestrova {

/// The status item and its menu, as the application delegate uses them.
class StatusMenuController {
public:
    /// What the delegate hands the controller when it makes it.
    struct Setup {
        std::function<void()> grantAccessibility;
        std::function<void(std::optional<SettingsModel::Pane>)> openSettings;
    };

    virtual ~StatusMenuController() = default;

    virtual bool isItemVisible() const = 0;
    virtual void setItemVisible(bool visible) = 0;
    virtual void setSelfCheck(const SelfCheckReport& report) = 0;
};

} // namespace kestrova
