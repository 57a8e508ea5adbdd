#pragma once

#include "core/filing/QuickFileSyncState.hpp"
#include "core/filing/SyncStamp.hpp"
#include "core/settings/KestrovaSettings.hpp"
#include "core/sync/SnippetEntry.hpp"
#include "core/sync/SyncLedger.hpp"
#include "core/sync/SyncRecord.hpp"
#include "core/sync/SyncStatus.hpp"
#include "core/sync/SyncedSetting.hpp"
#include "engine/settings/SettingsStore.hpp"
#include "engine/settings/SnippetsPaneSync.hpp"
#include "engine/snippets/SnippetStore.hpp"
#include "platform/clock/Clock.hpp"
#include "platform/cloud/CloudKeyValueStore.hpp"
#include "platform/defaults/UserDefaults.hpp"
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
/// the sync states; this service only reads and writes the store and the defaults, applies what
/// wins through the settings and snippet stores, and reports its status. Main thread only;
/// shared-owned, so that the store's reports and the snippet store's hand-overs hold it weakly.
class SettingsSync final : public SnippetsPaneSync, public std::enable_shared_from_this<SettingsSync> {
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

    /// Reads the ledger, stamps the settings changed since it was last saved (dated when the
    /// defaults were last written, or, in a ledger that does not know, those that differ from their
    /// defaults) and saves it. Takes over the snippet store's hand-over; connects nothing until
    /// `start` or `setOn`. `log`, when given, hears of records whose stamp is no time.
    static std::shared_ptr<SettingsSync> make(std::shared_ptr<SettingsStore> store,
                                              std::shared_ptr<platform::UserDefaults> defaults,
                                              std::shared_ptr<platform::Clock> clock, bool isAvailable,
                                              std::shared_ptr<SnippetStore> snippets, MakeCloud makeCloud,
                                              std::shared_ptr<platform::SystemLog> log);

    SettingsSync(Passkey, std::shared_ptr<SettingsStore> store,
                 std::shared_ptr<platform::UserDefaults> defaults, std::shared_ptr<platform::Clock> clock,
                 bool isAvailable, std::shared_ptr<SnippetStore> snippets, MakeCloud makeCloud,
                 std::shared_ptr<platform::SystemLog> log);
    SettingsSync(const SettingsSync&) = delete;
    SettingsSync& operator=(const SettingsSync&) = delete;

    /// This machine's id, kept in the ledger of `defaults`.
    static std::string macID(platform::UserDefaults& defaults);
    /// A stamp at `at` (seconds since 1970) by this machine.
    static SyncStamp stamp(double at, platform::UserDefaults& defaults);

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
    void takeSnippets(const std::vector<std::string>& keys);
    /// The store's value under `key`; nothing without a connection. A record whose stamp is no
    /// time is told to the log once.
    std::optional<PropertyList> cloudObject(const std::string& key);
    /// `cloudObject`, but nothing for a value no settings file could carry.
    std::optional<PropertyList> cloudValue(const std::string& key);
    std::optional<SyncRecord> cloudRecord(const SyncedSetting& setting);
    SyncLedger::Cloud cloudRecords();
    template <typename Entry> std::vector<Entry> cloudEntries();
    void write(const std::string& key, const PropertyList& value);
    void merge(const SyncLedger::Cloud& cloud);
    void take(const SyncedSetting& setting, const SyncRecord& record);
    void upload(const std::vector<SyncLedger::SettingRecord>& records);
    void uploadMissing(const SyncLedger::Cloud& cloud);
    void markSynced();
    void saveLedger();
    bool connectedAndSynced() const;
    double now() const { return clock_->wallDate(); }

    void mergeSnippets();
    void mergeQuickFiles();
    void uploadQuickFiles();
    void takeQuickFiles(const std::vector<QuickFileEntry>& entries);
    void writeQuickFileState(const QuickFileSyncState& state);
    /// Removes the keys of expired markers, unless the store holds a newer record there.
    template <typename Entry>
    void removeExpired(const std::vector<std::string>& ids, const std::map<std::string, SyncStamp>& markers);

    std::shared_ptr<SettingsStore> store_;
    std::shared_ptr<platform::UserDefaults> defaults_;
    std::shared_ptr<platform::Clock> clock_;
    bool isAvailable_;
    std::shared_ptr<SnippetStore> snippets_;
    MakeCloud makeCloud_;
    std::shared_ptr<platform::SystemLog> log_;
    /// Each key whose record was told to be stamped with no time, with that stamp.
    std::map<std::string, std::string> damagedStamps_;
    SyncStatus status_{SyncStatus::Off{}};
    StatusHandler onStatusChange_;
    std::shared_ptr<platform::CloudKeyValueStore> cloud_;
    SyncLedger ledger_;
    KestrovaSettings lastLocal_;
};

} // namespace kestrova
