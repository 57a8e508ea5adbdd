#pragma once

#include "app/settings/SettingsModel.hpp"

#include <optional>

namespace kestrova {

/// The Settings window, as the application delegate uses it.
class SettingsWindow {
public:
    virtual ~SettingsWindow() = default;

    virtual SettingsModel& model() = 0;
    /// Shows the window in front, switching to `pane` when one is given.
    virtual void show(std::optional<SettingsModel::Pane> pane) = 0;
};

} // namespace kestrova
