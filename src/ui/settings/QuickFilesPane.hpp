#pragma once

#include "app/settings/QuickFilesPaneModel.hpp"
#include "app/settings/SystemStateModel.hpp"
#include "ui/settings/SettingsPane.hpp"

#include <string>

class QProgressBar;
class QPushButton;

namespace kestrova::ui {

class FormLabel;
class FormPage;
class MailboxChooser;
class NewQuickFileRow;
class QuickFileRow;

/// The Quick Filing pane: a row per filing shortcut, the shortcut being added while its key is
/// recorded, "Add Filing Shortcut…", and the mailbox chooser for a new shortcut or one whose
/// mailbox Mail no longer has. Rows are kept by the shortcut's id across redraws.
class QuickFilesPane final : public SettingsPane {
public:
    /// `system` only for Mail's names of the flag colours.
    QuickFilesPane(QuickFilesPaneModel& model, SystemStateModel& system, QWidget* parent = nullptr);

    void refresh() override;
    /// Reads Mail's flag names and refreshes Mail's mailboxes, so missing ones show.
    void paneShown() override;

    FormPage& page() { return *page_; }
    FormLabel& empty() { return *empty_; }
    /// The row of the shortcut with this id, or null.
    QuickFileRow* row(const std::string& id) const;
    /// While a new shortcut's key is recorded, else null.
    NewQuickFileRow* newRow() const;
    QProgressBar& spinner() { return *spinner_; }
    QPushButton& add() { return *add_; }
    FormLabel& message() { return *message_; }
    /// While the chooser section shows, else null.
    MailboxChooser* chooser() const;

private:
    void build();
    /// Starting a chooser ends a recording and begins with an empty search.
    void openChooser(const QuickFileChoice& choice);

    QuickFilesPaneModel& model_;
    SystemStateModel& system_;
    FormPage* page_;
    FormLabel* empty_;
    QProgressBar* spinner_;
    QPushButton* add_;
    FormLabel* message_;
    std::string query_;
};

} // namespace kestrova::ui
