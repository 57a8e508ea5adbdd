#pragma once

#include "app/settings/SettingsModel.hpp"
#include "app/settings/SettingsWindow.hpp"
#include "support/app/Journal.hpp"

#include <memory>
#include <optional>

namespace kestrova::fixtures {

class RecordingSettingsWindow final : public SettingsWindow {
public:
    RecordingSettingsWindow(Journal& journal, std::shared_ptr<SettingsModel> model)
        : model_(std::move(model)), journal_(journal) {}

    SettingsModel& model() override { return *model_; }
    void show(std::optional<SettingsPaneID> pane) override {
        journal_.note(pane == SettingsPaneID::snippets ? "settingsWindow.show snippets"
                      : pane                           ? "settingsWindow.show a pane"
                                                       : "settingsWindow.show");
    }

private:
    std::shared_ptr<SettingsModel> model_;
    Journal& journal_;
};

} // namespace kestrova::fixtures
