#pragma once

#include "app/settings/KestrovaPaneState.hpp"
#include "ui/settings/FormLabel.hpp"
#include "ui/settings/FormRow.hpp"
#include "ui/settings/SwitchButton.hpp"

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>

namespace kestrova::ui {

/// The iCloud part of the first pane: the sync switch, and under it either the question to settle
/// a conflict with its two answers, or the status line with its icon.
class ICloudSyncSection : public QWidget {
public:
    /// `changed` is called after the switch wrote the value the model does not publish.
    ICloudSyncSection(SettingsPaneModels& models, std::function<void()> changed, QWidget* parent = nullptr);

    void display(const KestrovaPaneState::Sync& sync);

    SwitchButton& toggle() { return *toggle_; }
    FormLabel& conflict() { return *conflict_; }
    QPushButton& useICloud() { return *useICloud_; }
    QPushButton& replaceICloud() { return *replaceICloud_; }
    QLabel& lineIcon() { return *lineIcon_; }
    FormLabel& line() { return *line_; }

private:
    SwitchButton* toggle_;
    QWidget* conflictBlock_;
    FormLabel* conflict_;
    QPushButton* useICloud_;
    QPushButton* replaceICloud_;
    QWidget* lineBlock_;
    QLabel* lineIcon_;
    FormLabel* line_;
};

} // namespace kestrova::ui
