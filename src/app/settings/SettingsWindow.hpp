#pragma once

#include "app/settings/SettingsPaneID.hpp"

#include <optional>
#include <string_view>

namespace kestrova {

struct SettingsPaneModels;

/// The Settings window, as the application delegate uses it.
class SettingsWindow {
public:
    /// The identifier and frame name of the Settings window; keys are recorded only from it.
    static constexpr std::string_view windowID = "KestrovaSettings";

    virtual ~SettingsWindow() = default;

    virtual SettingsPaneModels& models() = 0;
    /// Shows the window in front, switching to `pane` when one is given.
    virtual void show(std::optional<SettingsPaneID> pane) = 0;
};

} // namespace kestrova
