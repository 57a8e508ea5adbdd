#pragma once

#include "core/settings/KestrovaSettings.hpp"
#include "core/stamps/SyncRecord.hpp"
#include "core/stamps/SyncStamp.hpp"
#include "core/support/Duration.hpp"
#include "core/sync/SyncLedger.hpp"
#include "core/sync/SyncStatus.hpp"
#include "core/sync/SyncedSetting.hpp"
#include "engine/settings/SettingsStore.hpp"
#include "engine/settings/SnippetsPaneSync.hpp"
#include "engine/snippets/SnippetStore.hpp"
#include "engine/sync/QuickFileSync.hpp"
#include "engine/sync/SnippetSync.hpp"
#include "engine/sync/SyncSession.hpp"
#include "platform/clock/Clock.hpp"
#include "platform/cloud/CloudKeyValueStore.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/dispatch/RepeatingTimer.hpp"
#include "platform/log/SystemLog.hpp"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

/// Keeps the synced settings, the filing shortcuts and the snippets in step with the key-value
/// store the user's machines share. Every conflict is decided by the stamps, through the ledger and
/// the sync states; this service holds the connection, applies the settings that win, reports its
/// status and hands each change in the store to the snippet and filing-shortcut syncs. Main thread
/// only; shared-owned, so that the store's reports and the snippet store's hand-overs hold it
/// weakly.
class SettingsSync final : public SnippetsPaneSync,
                           private SyncSession,
                           public std::enable_shared_from_this<SettingsSync> {
    struct Passkey {};

public:
    /// The user's answer when this machine and the store disagree.
    enum class Choice { useICloud, replaceICloud };

    using MakeCloud = std::function<std::shared_ptr<platform::CloudKeyValueStore>()>;
    using StatusHandler = std::function<void(const SyncStatus&)>;

    struct Key {
        static constexpr std::string_view enabled = "KestrovaICloudSync";
        static constexpr std::string_view ledger = "KestrovaSyncLedger";
        static constexpr std::string_view lastSynced = "KestrovaSyncLastSynced";
        static constexpr std::string_view choosing = "KestrovaSyncChoosing";
    };

    /// Keys the store holds besides settings, snippets and filing shortcuts' records: the
    /// settings' own, and room kept free.
    static constexpr std::size_t settingKeys = 12;
    static constexpr std::size_t spareKeys = 16;
    /// How long after an exchange left something behind for want of room it is tried again, unless
    /// a change in the store comes first.
    static constexpr Duration retryDelay = Duration::seconds(30);
    /// How far ahead of this machine's clock a record from another machine is stamped before the
    /// person is told that machine's clock runs ahead.
    static constexpr Duration clockAheadToTell = Duration::seconds(86'400);

    /// Where a key stands in the order the store is read, lower first: the settings, then the
    /// filing shortcuts, then the snippets, then keys that are none of this service's. So snippets
    /// past the limits never keep a setting out.
    static int keyRank(std::string_view key);
    /// Whether `value` is of the kind this service writes under `key`: a record of a setting this
    /// version can read, or a filing shortcut's or snippet's record or marker. A key that is none
    /// of this service's may hold anything.
    static bool holdsValue(std::string_view key, const PropertyList& value);

    /// Reads the ledger, stamps the settings changed since it was last saved (dated when the
    /// defaults were last written, or, in a ledger that does not know, those that differ from their
    /// defaults) and saves it. Takes over the snippet store's hand-over; connects nothing until
    /// `start` or `setOn`. `log`, when given, hears
    /// of records whose stamp is no time, of machines whose records are stamped far ahead of this
    /// clock, of what the settings could not save and of snippets that find no room. Tries again on
    /// `mainQueue`.
    static std::shared_ptr<SettingsSync> make(std::shared_ptr<SettingsStore> store,
                                              std::shared_ptr<platform::UserDefaults> defaults,
                                              std::shared_ptr<platform::Clock> clock,
                                              std::shared_ptr<platform::MainQueue> mainQueue,
                                              bool isAvailable, std::shared_ptr<SnippetStore> snippets,
                                              MakeCloud makeCloud, std::shared_ptr<platform::SystemLog> log);

    SettingsSync(Passkey, std::shared_ptr<SettingsStore> store,
                 std::shared_ptr<platform::UserDefaults> defaults, std::shared_ptr<platform::Clock> clock,
                 std::shared_ptr<platform::MainQueue> mainQueue, bool isAvailable,
                 std::shared_ptr<SnippetStore> snippets, MakeCloud makeCloud,
                 std::shared_ptr<platform::SystemLog> log);
    SettingsSync(const SettingsSync&) = delete;
    SettingsSync& operator=(const SettingsSync&) = delete;

    /// This machine's id, kept in the ledger of `defaults`.
    static std::string macID(platform::UserDefaults& defaults);

    SyncStatus status() const override { return status_; }
    /// Told every new status, only when it differs from the one before.
    void setOnStatusChange(StatusHandler handler) { onStatusChange_ = std::move(handler); }
    bool isAvailable() const override { return isAvailable_; }
    bool isOn() const override;
    /// Turning on connects (when available) as a first connection; turning off drops the
    /// connection and a pending choice, leaving the store and the ledger as they are. False when
    /// the switch could not be saved: then nothing changes.
    bool setOn(bool on);
    /// When values were last exchanged, in seconds since 1970.
    std::optional<double> lastSynced() const;

    /// At launch, last: reconnects when sync is on.
    void start();
    /// After every change of the settings record, before anything else reacts: stamps what
    /// changed and, while synced, uploads it.
    void settingsChanged(const KestrovaSettings& settings);
    /// Answers a pending choice; nothing unless one is pending. False when the answer could not be
    /// saved: then the choice stays pending and the settings stay as stored.
    bool choose(Choice choice);

    std::set<std::string> snippetIDsInCloud() const override;
    bool isSyncingNow() const override;
    std::size_t snippetKeyCap() const override;

    /// Writes every local snippet and marker that fits and that the store lacks or holds older.
    /// Runs after every local snippet change.
    void uploadSnippets();

private:
    void setStatus(SyncStatus status);
    void connect(bool firstTime);
    void start(bool firstTime);
    void cloudChanged(platform::CloudChangeReason reason, const std::vector<std::string>& keys);
    /// Tells of a problem instead of a sync, and has a merge try again after `retryDelay` or on
    /// the next change in the store, whichever comes first. Changes made here still go out meanwhile.
    void holdBack() override;
    void saveRefused(const std::string& what) override;
    void snippetsLeftHere(std::size_t count) override;
    /// Synced at `lastSynced`, with the snippets that stay here.
    SyncStatus synced(std::optional<double> lastSynced) const;
    void retry();
    std::vector<std::string> cloudKeys() const override;
    std::optional<PropertyList> cloudObject(const std::string& key) override;
    /// Tells, once for each machine, of a record stamped far ahead of this clock by another one.
    void tellIfAhead(const std::string& key, const PropertyList& value);
    std::optional<PropertyList> cloudValue(const std::string& key) override;
    std::optional<SyncRecord> cloudRecord(const SyncedSetting& setting);
    SyncLedger::Cloud cloudRecords();
    bool write(const std::string& key, const PropertyList& value) override;
    void remove(const std::string& key) override;
    void merge(const SyncLedger::Cloud& cloud);
    void take(const SyncedSetting& setting, const SyncRecord& record);
    void upload(const std::vector<SyncLedger::SettingRecord>& records);
    void uploadMissing(const SyncLedger::Cloud& cloud);
    void markSynced() override;
    void saveLedger();
    /// `ledger` with the stamps taken that the stored ledger notes besides.
    SyncLedger withStoredTaken(SyncLedger ledger) const;
    /// The same, with the defaults' values as `values` answers them.
    static SyncLedger withStoredTaken(SyncLedger ledger, const platform::UserDefaults::Stored& values);
    /// Drops the stamps taken that no setting, snippet or filing shortcut holds any more.
    void forgetTakenNoLongerHeld();
    void took(const SyncStamp& stamp) override;
    /// The ledger's entries as saved: the ledger, and the binding of its id to this machine.
    PropertyList::Dictionary ledgerValues(const SyncLedger& ledger) const;
    /// The binding's key when the id is bound to nothing, so that none brought in stays.
    std::vector<std::string> bindingRemoved() const;
    /// Writes this machine's ledger and binding back when another writer replaced them.
    void keepBinding();
    /// Keeps the store's tell that another machine writes under this id for the next start.
    void noteIfIDShared();
    /// The ledger as it stands, knowing the values of `taken` as the changed record holds them: saved
    /// in the write that takes them, so that no start finds them changed here and stamps them as
    /// this machine's own.
    SettingsStore::Along ledgerKnowing(std::vector<SyncedSetting> taken) const;
    bool connectedAndSynced() const;
    bool isExchanging() const override;
    double now() const override { return clock_->wallDate(); }
    const std::string& macID() const override { return ledger_.macID; }
    /// Both record kinds besides the settings take and send what waits. Last in a whole pass.
    void mergeEntries();

    std::shared_ptr<SettingsStore> store_;
    std::shared_ptr<platform::UserDefaults> defaults_;
    std::shared_ptr<platform::Clock> clock_;
    std::shared_ptr<platform::MainQueue> mainQueue_;
    bool isAvailable_;
    MakeCloud makeCloud_;
    std::shared_ptr<platform::SystemLog> log_;
    /// Each key whose record was told to be stamped with no time, with that stamp.
    std::map<std::string, std::string> damagedStamps_;
    /// What was taken from the store and told to be refused by the settings file, until a pass
    /// holds nothing back.
    std::set<std::string> refusedSaves_;
    std::size_t snippetsLeftHere_ = 0;
    /// The machines told to stamp records far ahead of this clock.
    std::set<std::string> fastMachines_;
    SyncStatus status_{SyncStatus::Off{}};
    StatusHandler onStatusChange_;
    std::shared_ptr<platform::CloudKeyValueStore> cloud_;
    SyncLedger ledger_;
    /// The records whose values are being saved as taken, while the settings store saves them.
    SyncLedger::Cloud taking_;
    /// The binding of the id to this machine and user that the start found.
    std::optional<PropertyList> binding_;
    KestrovaSettings lastLocal_;
    // Whether the last exchange left something behind: the next merge sends and takes it.
    bool heldBack_ = false;
    platform::RepeatingTimer retryTimer_;
    SnippetSync snippets_;
    QuickFileSync quickFiles_;
    platform::UserDefaults::Observation bindingObservation_;
};

} // namespace kestrova
