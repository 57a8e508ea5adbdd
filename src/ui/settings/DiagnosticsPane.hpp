#pragma once

#include "app/settings/DiagnosticsPaneState.hpp"
#include "app/settings/SettingsPaneModels.hpp"
#include "ui/settings/ConfirmationDialog.hpp"
#include "ui/settings/FormPage.hpp"
#include "ui/settings/FormRow.hpp"
#include "ui/settings/SettingsPane.hpp"
#include "ui/settings/SwitchButton.hpp"

#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <functional>

namespace kestrova::ui {

/// The Diagnostics pane: the Command Log switch, showing and deleting its file, the diagnostics
/// report, and the live line of where focus is in Mail, updated only while the pane shows. While
/// it shows it also looks for the log's file, which a Command may write at any moment.
class DiagnosticsPane final : public SettingsPane {
public:
    using RevealFolder = DiagnosticsPaneState::RevealFolder;

    DiagnosticsPane(SettingsPaneModels& models, RevealFolder revealFolder);

    void refresh() override;
    void paneShown() override;
    void paneHidden() override;

    SwitchButton& commandLog() { return *commandLog_; }
    QPushButton& showInFinder() { return *showInFinder_; }
    QPushButton& deleteLog() { return *deleteLog_; }
    QPushButton& createReport() { return *createReport_; }
    FormRow& contextRow() { return *contextRow_; }
    ConfirmationDialog& deleteConfirmation() { return *confirmation_; }

private:
    bool logFileExists() const;

    SettingsPaneModels& models_;
    RevealFolder revealFolder_;
    SwitchButton* commandLog_;
    QPushButton* showInFinder_;
    QPushButton* deleteLog_;
    QPushButton* createReport_;
    FormRow* contextRow_;
    ConfirmationDialog* confirmation_;
    QTimer logWatch_;
};

} // namespace kestrova::ui
