#pragma once

#include "app/settings/KeymapPaneModel.hpp"
#include "ui/settings/ConfirmationDialog.hpp"
#include "ui/settings/SettingsPane.hpp"

#include <QPointer>
#include <string>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QPushButton;

namespace kestrova::ui {

class ChordRowView;
class CommandRow;
class FormPage;
class FormRow;
class NoticeLine;

/// The Keymap pane: the base keymap, the summary with "Reset All", a section of Command rows per
/// catalogue section, and the ⌘-shortcuts. It draws the stored keymap and what its pane model
/// publishes, and calls the pane model for every change; rows are kept by Command and by action across
/// redraws.
class KeymapPaneView final : public SettingsPane {
public:
    /// `settings` only for its link to the Quick Filing pane.
    KeymapPaneView(KeymapPaneModel& model, SettingsModel& settings, QWidget* parent = nullptr);

    void refresh() override;

    QAbstractButton& segment(BaseKeymap keymap) const;
    FormRow& keymapRow() { return *keymapRow_; }
    FormRow& summaryRow() { return *summaryRow_; }
    QPushButton& resetAll() { return *resetAll_; }
    NoticeLine& summaryNotice() { return *summaryNotice_; }
    /// The reset-all question while it is asked, else null.
    ConfirmationDialog* confirmation() const { return confirmation_; }
    FormPage& page() { return *page_; }
    /// The row of a Command that has one.
    CommandRow* row(Command command) const;
    ChordRowView* chordRow(ChordAction action) const;
    QComboBox& sendKey() { return *sendKey_; }

private:
    void build();
    void confirmResetAll();

    KeymapPaneModel& model_;
    SettingsModel& settings_;
    FormPage* page_;
    QButtonGroup* segments_;
    FormRow* keymapRow_;
    FormRow* summaryRow_;
    QPushButton* resetAll_;
    NoticeLine* summaryNotice_;
    QComboBox* sendKey_;
    QPointer<ConfirmationDialog> confirmation_;
    /// The ids of the sections that hold Command rows, in order.
    std::vector<std::string> commandSections_;
};

} // namespace kestrova::ui
