#pragma once

// The Quick Filing pane's own state: the filing shortcut whose key is recorded from the Settings
// window's key presses, the mailbox chooser and what it is open for, Mail's Move-to mailboxes as
// last read, and the mailboxes reported missing. The shortcuts themselves are settings, stored
// through the Settings model with the change stamps iCloud sync relies on. Main thread only;
// every engine answer and key press holds the model weakly.

#include "app/settings/QuickFileChoice.hpp"
#include "app/settings/SettingsKeyRecorder.hpp"
#include "app/settings/SettingsMailReads.hpp"
#include "core/filing/QuickFile.hpp"
#include "core/filing/QuickFileRecording.hpp"
#include "core/keys/KeyBinding.hpp"
#include "core/mail/MailboxEntry.hpp"
#include "platform/clock/Clock.hpp"
#include "platform/defaults/UserDefaults.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace kestrova {

class SettingsModel;
class SystemStateModel;

class QuickFilesPaneModel : public std::enable_shared_from_this<QuickFilesPaneModel> {
    struct Passkey {};

public:
    /// The published properties, in declaration order.
    enum class Property {
        quickFileRecording,
        quickFileChoice,
        filingMailboxes,
        readingFilingMailboxes,
        quickFileMessage,
        reportedMissing,
    };
    /// Told which property is about to change, before the new value is stored, and only when it
    /// changes.
    using Observer = std::function<void(Property)>;

    struct Members {
        std::shared_ptr<SettingsModel> settings;
        /// For the trust that explains a read with no list, and Mail's flag titles.
        std::shared_ptr<const SystemStateModel> system;
        std::shared_ptr<SettingsKeyRecorder> recorder;
        std::shared_ptr<SettingsMailReads> engine;
    };

    /// What the change stamps are made of; both must outlive the model.
    struct Ports {
        const platform::Clock& clock;
        /// The standard user defaults, which keep this Mac's sync id.
        platform::UserDefaults& defaults;
    };

    static std::shared_ptr<QuickFilesPaneModel> make(Members members, Ports ports);
    QuickFilesPaneModel(Passkey, Members members, Ports ports);
    QuickFilesPaneModel(const QuickFilesPaneModel&) = delete;
    QuickFilesPaneModel& operator=(const QuickFilesPaneModel&) = delete;

    void setObserver(Observer observer) { observer_ = std::move(observer); }

    const SettingsModel& settings() const { return *members_.settings; }
    const SystemStateModel& system() const { return *members_.system; }
    const std::optional<QuickFileRecording>& quickFileRecording() const { return quickFileRecording_; }
    /// Nothing while the chooser is closed.
    const std::optional<QuickFileChoice>& quickFileChoice() const { return quickFileChoice_; }
    const SettingsMailReads::Mailboxes& filingMailboxes() const { return filingMailboxes_; }
    bool readingFilingMailboxes() const { return readingFilingMailboxes_; }
    const std::optional<std::string>& quickFileMessage() const { return quickFileMessage_; }
    const std::set<std::string>& reportedMissing() const { return reportedMissing_; }

    /// With a choice, opens the chooser for it once Mail answers; without one, only refreshes the
    /// list, and a failure says nothing.
    void readFilingMailboxes(const std::optional<QuickFileChoice>& choice);
    /// A filing shortcut's mailbox that Mail no longer has, by name.
    void noteMissingMailbox(const std::string& name);

    /// Ends any other recording.
    void startQuickFileRecording(QuickFileRecording::Target target);
    /// Ends whichever recording runs, this pane's or another's.
    void cancelRecording() { members_.recorder->cancel(); }
    /// A mailbox picked in the chooser.
    void chooseQuickFileMailbox(const MailboxEntry& entry);
    /// Closes the chooser without starting anything.
    void closeQuickFileChooser();
    /// Stored at once with the suggested key; only when none can be suggested, a recording starts.
    void addQuickFile(const MailboxEntry& entry);
    void put(const MailboxEntry& entry, const KeyBinding& key);
    /// An edit that changes nothing writes nothing and keeps the stamp.
    void update(const QuickFile& quickFile);
    void deleteQuickFile(const std::string& id);
    bool isMissing(const QuickFile& quickFile) const;

private:
    void heard(KeyPress press);
    std::optional<QuickFile> storedQuickFile(const std::string& id) const;
    /// The stamp of a change made now to a shortcut stamped `held` (nothing for a new one).
    SyncStamp stampNow(const SyncStamp* held) const;

    Members members_;
    Ports ports_;
    Observer observer_;

    std::optional<QuickFileRecording> quickFileRecording_;
    std::optional<QuickFileChoice> quickFileChoice_;
    SettingsMailReads::Mailboxes filingMailboxes_;
    bool readingFilingMailboxes_ = false;
    std::optional<std::string> quickFileMessage_;
    std::set<std::string> reportedMissing_;
};

} // namespace kestrova
