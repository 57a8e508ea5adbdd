#pragma once

#include "app/settings/SettingsPaneID.hpp"
#include "ui/settings/FormLabel.hpp"
#include "ui/settings/SettingsPane.hpp"
#include "ui/settings/SettingsPanes.hpp"

#include <QVBoxLayout>

namespace kestrova::ui {

/// A pane that shows its title only, for the window tests that need no real pane.
class FakeSettingsPane final : public SettingsPane {
public:
    explicit FakeSettingsPane(SettingsPaneID pane) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new FormLabel(title(pane), NamedColor::secondary, FormLabel::Font::title), 0,
                          Qt::AlignCenter);
    }
    void refresh() override {}
};

/// `makers` with a placeholder for every pane it has no maker for.
inline PaneMakers withPlaceholders(PaneMakers makers) {
    for (const SettingsPaneID pane : allCases<SettingsPaneID>()) {
        makers.try_emplace(pane, [pane](SettingsPaneModels&) { return new FakeSettingsPane(pane); });
    }
    return makers;
}

} // namespace kestrova::ui
