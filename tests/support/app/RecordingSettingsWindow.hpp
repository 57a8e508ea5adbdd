/*
 * Notes requests to show the Settings window without opening one, and hands out the pane models it
 * was given. Those models are shared, so they live at least as long as this object, and they must
 * not be null because `models` dereferences them.
 */
#pragma once

#include "app/settings/SettingsPaneModels.hpp"
#include "app/settings/SettingsWindow.hpp"
#include "support/app/Journal.hpp"

#include <memory>
#include <optional>

namespace kestrova::fixtures {

class RecordingSettingsWindow final : public SettingsWindow {
public:
    RecordingSettingsWindow(Journal& journal, std::shared_ptr<SettingsPaneModels> models)
        : models_(std::move(models)), journal_(journal) {}

    SettingsPaneModels& models() override { return *models_; }
    void show(std::optional<SettingsPaneID> pane) override {
        // An empty optional never equals a pane, so showing without one falls through to the last
        // text.
        journal_.note(pane == SettingsPaneID::snippets ? "settingsWindow.show snippets"
                      : pane                           ? "settingsWindow.show a pane"
                                                       : "settingsWindow.show");
    }

private:
    std::shared_ptr<SettingsPaneModels> models_;
    Journal& journal_;
};

} // namespace kestrova::fixtures
