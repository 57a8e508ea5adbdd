#pragma once

// The one model behind the Settings window. Panes read its published state and change settings
// only through it; it writes every change through the settings store, whose change comes back
// through `settingsChanged`, so the model always shows what is stored, whoever changed it. It
// also records keys and filing-shortcut keys from the window's key presses. Main thread only;
// every engine answer, timer tick and key monitor holds it weakly.

#include "app/settings/AppSettingsSync.hpp"
#include "app/settings/AppSnippetStore.hpp"
#include "app/settings/KeyMonitor.hpp"
#include "app/settings/KeymapNotice.hpp"
#include "app/settings/LoginItem.hpp"
#include "app/settings/QuickFileChoice.hpp"
#include "app/settings/SettingsMailReads.hpp"
#include "app/settings/SettingsModelActions.hpp"
#include "app/settings/SettingsPaneID.hpp"
#include "app/updates/UpdateController.hpp"
#include "core/filing/QuickFileRecording.hpp"
#include "core/keymap/KeymapEdit.hpp"
#include "core/panes/KestrovaCard.hpp"
#include "core/panes/KeymapRecording.hpp"
#include "core/settings/KestrovaSettings.hpp"
#include "core/support/RawValues.hpp"
#include "core/sync/SyncStatus.hpp"
#include "engine/log/CommandLogWriter.hpp"
#include "engine/panes/SnippetsPaneModel.hpp"
#include "engine/permissions/AccessibilityPermission.hpp"
#include "engine/settings/SettingsStore.hpp"
#include "platform/clock/Clock.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/log/SystemLog.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class SettingsModel : public std::enable_shared_from_this<SettingsModel> {
    struct Passkey {};

public:
    /// The published properties, in declaration order.
    enum class Property {
        pane,
        settings,
        keymap,
        selfCheck,
        accessibilityTrusted,
        recording,
        notice,
        contextLine,
        mailboxes,
        mailboxMessage,
        readingMailboxes,
        syncStatus,
        quickFileRecording,
        quickFileChoice,
        filingMailboxes,
        readingFilingMailboxes,
        quickFileMessage,
        reportedMissing,
        flagNames,
        loginItemStatus,
        loginItemMessage,
    };
    /// Told which property is about to change, before the new value is stored, and only when it
    /// changes.
    using Observer = std::function<void(Property)>;

    using Actions = SettingsModelActions;

    /// The long-lived objects the model works with; it keeps them for its life.
    struct Members {
        std::shared_ptr<SettingsStore> store;
        std::shared_ptr<SettingsMailReads> engine;
        std::shared_ptr<AccessibilityPermission> permission;
        std::shared_ptr<UpdateController> updates;
        std::shared_ptr<CommandLogWriter> log;
        std::shared_ptr<AppSettingsSync> sync;
        std::shared_ptr<AppSnippetStore> snippets;
        Actions actions;
    };

    /// What the model reaches the system through; all must outlive it.
    struct Ports {
        std::shared_ptr<platform::MainQueue> mainQueue;
        const platform::Clock& clock;
        /// The standard user defaults, which keep this Mac's sync id.
        platform::UserDefaults& defaults;
        platform::SystemLog& systemLog;
        KeyMonitor& keyMonitor;
        LoginItem& loginItem;
        icu::Locale locale;
    };

    static constexpr double contextLineInterval = 1.0;

    static std::shared_ptr<SettingsModel> make(Members members, Ports ports);
    SettingsModel(Passkey, Members members, Ports ports);
    SettingsModel(const SettingsModel&) = delete;
    SettingsModel& operator=(const SettingsModel&) = delete;

    void setObserver(Observer observer) { observer_ = std::move(observer); }

    // Published state.

    SettingsPaneID pane() const { return pane_; }
    const KestrovaSettings& settings() const { return settings_; }
    const EffectiveKeymap& keymap() const { return keymap_; }
    const std::optional<SelfCheckReport>& selfCheck() const { return selfCheck_; }
    bool accessibilityTrusted() const { return accessibilityTrusted_; }
    const std::optional<KeymapRecording>& recording() const { return recording_; }
    const std::optional<KeymapNotice>& notice() const { return notice_; }
    const std::string& contextLine() const { return contextLine_; }
    /// Nothing while the Go to Archive chooser is closed.
    const SettingsMailReads::Mailboxes& mailboxes() const { return mailboxes_; }
    const std::optional<std::string>& mailboxMessage() const { return mailboxMessage_; }
    bool readingMailboxes() const { return readingMailboxes_; }
    const SyncStatus& syncStatus() const { return syncStatus_; }
    const std::optional<QuickFileRecording>& quickFileRecording() const { return quickFileRecording_; }
    /// Nothing while the Quick Filing chooser is closed.
    const std::optional<QuickFileChoice>& quickFileChoice() const { return quickFileChoice_; }
    const SettingsMailReads::Mailboxes& filingMailboxes() const { return filingMailboxes_; }
    bool readingFilingMailboxes() const { return readingFilingMailboxes_; }
    const std::optional<std::string>& quickFileMessage() const { return quickFileMessage_; }
    const std::set<std::string>& reportedMissing() const { return reportedMissing_; }
    const std::map<FlagColor, std::string>& flagNames() const { return flagNames_; }
    LoginItem::Status loginItemStatus() const { return loginItemStatus_; }
    const std::optional<std::string>& loginItemMessage() const { return loginItemMessage_; }

    // The other members the panes use.

    const std::shared_ptr<UpdateController>& updates() const { return members_.updates; }
    const std::shared_ptr<CommandLogWriter>& log() const { return members_.log; }
    AppSettingsSync& sync() { return *members_.sync; }
    SnippetsPaneModel& snippets() { return *snippets_; }
    /// Where the Snippets pane's editor writes subjects and bodies.
    AppSnippetStore& snippetStore() { return *members_.snippets; }
    const Actions& actions() const { return members_.actions; }
    bool hasKeyMonitor() const { return keyMonitor_.isActive(); }
    /// The engine's scan of the keyboard layout, for the Keymap pane's key notes.
    LayoutFallback keyboardLayout() const { return members_.engine->keyboardLayout(); }

    /// A different pane cancels any recording.
    void setPane(SettingsPaneID pane);

    // Written from outside.

    /// The record just stored; an equal one changes nothing, one with the same keys keeps the
    /// keymap.
    void settingsChanged(const KestrovaSettings& settings);
    void setSyncStatus(const SyncStatus& status);
    void setSelfCheck(const std::optional<SelfCheckReport>& report);
    /// A filing shortcut's mailbox that Mail no longer has, by name.
    void noteMissingMailbox(const std::string& name);
    /// Brings the Snippets pane in line with the store and the sync service.
    void refreshSnippets();

    // One writer per setting.

    void setEnabled(bool on);
    void setShowsMenuBarIcon(bool on);
    void setCommandLogEnabled(bool on);
    /// Also ends a recording and the notice.
    void setBaseKeymap(BaseKeymap keymap);
    /// Also ends a recording and the notice.
    void setSendKey(SendKey key);
    void setAfterArchive(AfterArchive after);
    void setInboxZeroMode(bool on);
    void setReplyKey(ReplyKey key);
    void setShowsPrefixHUD(bool on);
    void setReplyLaterFlag(FlagColor flag);
    void setReplyLaterArchives(bool on);

    // Mail's mailboxes and flag titles.

    /// Stores the entry's display path (or no archive mailbox) and closes the chooser.
    void chooseArchiveMailbox(const std::optional<MailboxEntry>& entry);
    /// Opens the Go to Archive chooser once Mail answers; one read at a time.
    void readMailboxes();
    /// Closes the Go to Archive chooser; the stored mailbox stays.
    void closeMailboxChooser();
    /// With a choice, opens the Quick Filing chooser for it once Mail answers; without one, only
    /// refreshes the list, and a failure says nothing.
    void readFilingMailboxes(const std::optional<QuickFileChoice>& choice);
    void readFlagNames();
    /// Why a read answered no list; nothing for a list.
    std::optional<std::string> mailboxesProblem(const SettingsMailReads::Mailboxes& answer) const;

    /// Re-reads the trust and the login item.
    void refreshFromSystem();
    /// A login item waiting for approval counts as on.
    bool startsAtLogin() const;
    void setStartsAtLogin(bool on);
    /// Shows the user where login items are managed.
    void openLoginItems() { ports_.loginItem.openSettings(); }
    KestrovaCard card() const;

    void startContextLine();
    void stopContextLine();
    /// Back to the first pane, no recording, no context timer, choosers and notice closed.
    void windowClosed();

    // Key recording and key edits.

    void startRecording(KeymapRecording::Target target);
    void cancelRecording();
    /// One key press of the Settings window while a recording runs; auto-repeats are ignored.
    void heard(KeyPress press);
    /// Stores an applied edit and shows its notice; a refused edit is ignored.
    void apply(const KeymapEdit& edit, const KeymapNotice::Place& place);
    void undoNotice();
    /// Puts one ⌘-shortcut back to its default.
    void reset(ChordAction action);
    /// Drops every key change of the base keymap; the notice tells so even when there was none.
    void resetAll();

    // Filing shortcuts.

    void startQuickFileRecording(QuickFileRecording::Target target);
    /// A mailbox picked in the Quick Filing chooser.
    void chooseQuickFileMailbox(const MailboxEntry& entry);
    /// Closes the Quick Filing chooser without starting anything.
    void closeQuickFileChooser();
    /// Stored at once with the suggested key; only when none can be suggested, a recording starts.
    void addQuickFile(const MailboxEntry& entry);
    void put(const MailboxEntry& entry, const KeyBinding& key);
    /// An edit that changes nothing writes nothing and keeps the stamp.
    void update(const QuickFile& quickFile);
    void deleteQuickFile(const std::string& id);
    bool isMissing(const QuickFile& quickFile) const;

private:
    template <typename Value> void publish(Value& field, Value value, Property property);
    void write(const SettingsStore::Change& change);
    void installKeyMonitor();
    void heardForQuickFile(const KeyInput& input);
    std::optional<QuickFile> storedQuickFile(const std::string& id) const;
    SyncStamp stampNow() const;
    /// A completion that runs `answer` on the model while it lives.
    template <typename Answer>
    std::function<void(const Answer&)> weakly(std::function<void(SettingsModel&, const Answer&)> answer);

    Members members_;
    Ports ports_;
    std::shared_ptr<SnippetsPaneModel> snippets_;
    Observer observer_;
    platform::Subscription keyMonitor_;
    platform::RepeatingTimer contextTimer_;

    SettingsPaneID pane_ = SettingsPaneID::kestrova;
    KestrovaSettings settings_;
    EffectiveKeymap keymap_;
    std::optional<SelfCheckReport> selfCheck_;
    bool accessibilityTrusted_;
    std::optional<KeymapRecording> recording_;
    std::optional<KeymapNotice> notice_;
    std::string contextLine_;
    SettingsMailReads::Mailboxes mailboxes_;
    std::optional<std::string> mailboxMessage_;
    bool readingMailboxes_ = false;
    SyncStatus syncStatus_;
    std::optional<QuickFileRecording> quickFileRecording_;
    std::optional<QuickFileChoice> quickFileChoice_;
    SettingsMailReads::Mailboxes filingMailboxes_;
    bool readingFilingMailboxes_ = false;
    std::optional<std::string> quickFileMessage_;
    std::set<std::string> reportedMissing_;
    std::map<FlagColor, std::string> flagNames_;
    LoginItem::Status loginItemStatus_;
    std::optional<std::string> loginItemMessage_;
};

template <typename Value> void SettingsModel::publish(Value& field, Value value, Property property) {
    if (field == value) {
        return;
    }
    if (observer_) {
        observer_(property);
    }
    field = std::move(value);
}

} // namespace kestrova
