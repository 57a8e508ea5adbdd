#pragma once

#include "app/settings/UpdatesPaneState.hpp"
#include "ui/settings/FormPage.hpp"
#include "ui/settings/FormRow.hpp"
#include "ui/settings/SettingsPane.hpp"
#include "ui/settings/SwitchButton.hpp"

#include <QPushButton>
#include <memory>
#include <string>

namespace kestrova::ui {

/// The Updates pane: automatic installation, beta versions, the running version and a check now.
class UpdatesPane final : public SettingsPane {
public:
    /// `version` as the diagnostics facts write it.
    /// `updates` may be null: no updater. `writes` hears whether each change was saved.
    UpdatesPane(std::shared_ptr<UpdateController> updates, std::shared_ptr<SettingsWriteAlert> writes,
                std::string version);

    void refresh() override;

    SwitchButton& automatic() { return *automatic_; }
    SwitchButton& beta() { return *beta_; }
    FormRow& automaticRow() { return *automaticRow_; }
    FormRow& versionRow() { return *versionRow_; }
    QPushButton& check() { return *check_; }

private:
    std::shared_ptr<UpdateController> updates_;
    std::shared_ptr<SettingsWriteAlert> writes_;
    std::string version_;
    SwitchButton* automatic_;
    SwitchButton* beta_;
    FormRow* automaticRow_;
    FormRow* versionRow_;
    QPushButton* check_;
};

} // namespace kestrova::ui
