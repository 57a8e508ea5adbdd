#pragma once

#include "app/settings/ArchiveMailboxModel.hpp"
#include "app/settings/SettingsModel.hpp"
#include "app/settings/SystemStateModel.hpp"
#include "ui/settings/SettingsPane.hpp"

#include <functional>
#include <memory>

class QComboBox;

namespace kestrova::ui {

class ArchiveMailboxSection;
class FlagPicker;
class FormLabel;
class FormPage;
class FormRow;
class SwitchButton;

/// The Behavior pane: what follows a Command, the reply key, Reply Later's flag, Unsubscribe &
/// Block, the prefix legend, the Go to Archive mailbox and, from macOS 27 on, a word on Snooze.
/// Every control shows the stored record and writes through the Settings model's setter; the notes are
/// worked out from the keymap in force on every redraw.
class BehaviorPane final : public SettingsPane {
public:
    /// `macOSMajorVersion` reads the running system's major version, afresh on every redraw.
    BehaviorPane(SettingsModel& model, SystemStateModel& system, ArchiveMailboxModel& archiveMailbox,
                 std::function<int()> macOSMajorVersion, QWidget* parent = nullptr);
    ~BehaviorPane() override;

    void refresh() override;
    /// Asks Mail for its names of the flag colours, each time the pane comes on screen.
    void paneShown() override;

    FormPage& page() { return *page_; }
    FormRow& afterArchiveRow() { return *afterArchiveRow_; }
    QComboBox& afterArchive() { return *afterArchive_; }
    FormRow& inboxZeroRow() { return *inboxZeroRow_; }
    SwitchButton& inboxZero() { return *inboxZero_; }
    FormRow& replyKeyRow() { return *replyKeyRow_; }
    QComboBox& replyKey() { return *replyKey_; }
    FormRow& flagRow() { return *flagRow_; }
    FlagPicker& flag() { return *flag_; }
    SwitchButton& archives() { return *archives_; }
    FormLabel& unsubscribeNote() { return *unsubscribeNote_; }
    SwitchButton& prefixLegend() { return *prefixLegend_; }
    ArchiveMailboxSection& archiveMailbox() { return *archiveMailbox_; }
    FormLabel& snoozeHint() { return *snoozeHint_; }

private:
    void build();

    SettingsModel& model_;
    SystemStateModel& system_;
    ArchiveMailboxModel& archiveMailboxModel_;
    std::function<int()> macOSMajorVersion_;
    FormPage* page_;
    FormRow* afterArchiveRow_;
    QComboBox* afterArchive_;
    FormRow* inboxZeroRow_;
    SwitchButton* inboxZero_;
    FormRow* replyKeyRow_;
    QComboBox* replyKey_;
    FormRow* flagRow_;
    FlagPicker* flag_;
    SwitchButton* archives_;
    FormLabel* unsubscribeNote_;
    FormLabel* filteringNote_;
    SwitchButton* prefixLegend_;
    std::unique_ptr<ArchiveMailboxSection> archiveMailbox_;
    FormLabel* snoozeHint_;
};

} // namespace kestrova::ui
