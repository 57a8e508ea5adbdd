#pragma once

// The Go to Archive chooser of the Behavior pane: Mail's mailboxes while it is open, the read of
// them under way, and why the last read gave no list. The chosen mailbox is a setting, stored
// through the Settings model. Main thread only; every engine answer holds the model weakly.

#include "app/settings/SettingsMailReads.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class SettingsModel;
class SystemStateModel;

class ArchiveMailboxModel : public std::enable_shared_from_this<ArchiveMailboxModel> {
    struct Passkey {};

public:
    /// The published properties, in declaration order.
    enum class Property { mailboxes, mailboxMessage, readingMailboxes };
    /// Told which property is about to change, before the new value is stored, and only when it
    /// changes.
    using Observer = std::function<void(Property)>;

    struct Members {
        std::shared_ptr<SettingsModel> settings;
        /// For the trust that explains a read with no list.
        std::shared_ptr<const SystemStateModel> system;
        std::shared_ptr<SettingsMailReads> engine;
    };

    static std::shared_ptr<ArchiveMailboxModel> make(Members members);
    ArchiveMailboxModel(Passkey, Members members);
    ArchiveMailboxModel(const ArchiveMailboxModel&) = delete;
    ArchiveMailboxModel& operator=(const ArchiveMailboxModel&) = delete;

    void setObserver(Observer observer) { observer_ = std::move(observer); }

    const SettingsModel& settings() const { return *members_.settings; }
    /// Nothing while the chooser is closed.
    const SettingsMailReads::Mailboxes& mailboxes() const { return mailboxes_; }
    const std::optional<std::string>& mailboxMessage() const { return mailboxMessage_; }
    bool readingMailboxes() const { return readingMailboxes_; }

    /// Stores the entry's display path (or no archive mailbox) and closes the chooser.
    void chooseArchiveMailbox(const std::optional<MailboxEntry>& entry);
    /// Opens the chooser once Mail answers; one read at a time.
    void readMailboxes();
    /// Closes the chooser; the stored mailbox stays.
    void closeMailboxChooser();

private:
    Members members_;
    Observer observer_;

    SettingsMailReads::Mailboxes mailboxes_;
    std::optional<std::string> mailboxMessage_;
    bool readingMailboxes_ = false;
};

} // namespace kestrova
