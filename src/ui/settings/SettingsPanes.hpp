#pragma once

// How the Settings window gets the widget of each pane: a maker per pane, called the first time
// the pane is chosen. The window takes a maker for every pane.

#include "app/settings/SettingsPaneID.hpp"
#include "ui/settings/SettingsPane.hpp"

#include <functional>
#include <map>

namespace kestrova {
struct SettingsPaneModels;
}

namespace kestrova::ui {

/// Makes the pane's widget over the models it shows, which outlive it; the window owns the widget.
using PaneMaker = std::function<SettingsPane*(SettingsPaneModels& models)>;
using PaneMakers = std::map<SettingsPaneID, PaneMaker>;

} // namespace kestrova::ui
