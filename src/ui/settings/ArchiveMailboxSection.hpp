#pragma once

#include "app/settings/ArchiveMailboxModel.hpp"

#include <string>

class QProgressBar;
class QPushButton;

namespace kestrova::ui {

class FormLabel;
class FormRow;
class FormSection;
class MailboxChooser;

/// The Go to Archive section of the Behavior pane: the mailbox Go to Archive falls back to, with
/// "Clear" and "Choose…", the reason a read of Mail's mailboxes failed, and the chooser while Mail's
/// list is open. It fills the section it is given and keeps only the chooser's search text.
class ArchiveMailboxSection {
public:
    ArchiveMailboxSection(ArchiveMailboxModel& model, FormSection& section);

    void refresh();

    FormRow& row() { return *row_; }
    QProgressBar& spinner() { return *spinner_; }
    QPushButton& clear() { return *clear_; }
    QPushButton& choose() { return *choose_; }
    FormLabel& message() { return *message_; }
    /// While the chooser is open, else null.
    MailboxChooser* chooser() const;

private:
    ArchiveMailboxModel& model_;
    FormSection& section_;
    FormRow* row_;
    QProgressBar* spinner_;
    QPushButton* clear_;
    QPushButton* choose_;
    FormLabel* message_;
    std::string query_;
};

} // namespace kestrova::ui
