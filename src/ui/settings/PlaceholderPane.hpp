#pragma once

#include "app/settings/SettingsModel.hpp"
#include "ui/settings/SettingsPane.hpp"

namespace kestrova::ui {

/// The stand-in for a pane still to be built: its title only.
class PlaceholderPane final : public SettingsPane {
public:
    explicit PlaceholderPane(SettingsModel::Pane pane);
    void refresh() override {}
};

} // namespace kestrova::ui
