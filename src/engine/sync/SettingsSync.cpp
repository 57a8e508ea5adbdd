#include "engine/sync/SettingsSync.hpp"

#include "core/sync/CloudKeyChecks.hpp"
#include "engine/identity/MacIdentity.hpp"
#include "platform/cloud/CloudLimits.hpp"
#include "platform/plist/PlistConversion.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <utility>
#include <variant>

namespace kestrova {
namespace {

/// The record with this key's id; a record under another id's key is not that key's.
template <typename Entry> std::optional<Entry> entryOfKey(const std::string& key, const PropertyList& value) {
    const std::optional<std::string> id = Entry::idOfCloudKey(key);
    std::optional<Entry> entry = id ? Entry::fromPropertyList(value) : std::nullopt;
    return entry && entry->id() == *id ? entry : std::nullopt;
}

} // namespace

std::shared_ptr<SettingsSync>
SettingsSync::make(std::shared_ptr<SettingsStore> store, std::shared_ptr<platform::UserDefaults> defaults,
                   std::shared_ptr<platform::Clock> clock, std::shared_ptr<platform::MainQueue> mainQueue,
                   bool isAvailable, std::shared_ptr<SnippetStore> snippets, MakeCloud makeCloud,
                   std::shared_ptr<platform::SystemLog> log) {
    auto sync = std::make_shared<SettingsSync>(Passkey{}, std::move(store), std::move(defaults),
                                               std::move(clock), std::move(mainQueue), isAvailable,
                                               std::move(snippets), std::move(makeCloud), std::move(log));
    if (sync->snippets_) {
        // The records handed over are not needed: every local change runs a whole upload pass.
        sync->snippets_->setOnLocalChange([weak = std::weak_ptr(sync)](const std::vector<SnippetEntry>&) {
            if (const auto self = weak.lock()) {
                self->uploadSnippets();
            }
        });
    }
    return sync;
}

SettingsSync::SettingsSync(Passkey, std::shared_ptr<SettingsStore> store,
                           std::shared_ptr<platform::UserDefaults> defaults,
                           std::shared_ptr<platform::Clock> clock,
                           std::shared_ptr<platform::MainQueue> mainQueue, bool isAvailable,
                           std::shared_ptr<SnippetStore> snippets, MakeCloud makeCloud,
                           std::shared_ptr<platform::SystemLog> log)
    : store_(std::move(store)), defaults_(std::move(defaults)), clock_(std::move(clock)),
      mainQueue_(std::move(mainQueue)), isAvailable_(isAvailable), snippets_(std::move(snippets)),
      makeCloud_(std::move(makeCloud)), log_(std::move(log)),
      ledger_(SyncLedger::fromPropertyList(defaults_->value(std::string(Key::ledger)), MacIdentity::newID)),
      lastLocal_(store_->current()) {
    // A setting saved just before the program stopped may have missed its stamp.
    ledger_.catchUp(lastLocal_, defaults_->writtenBeforeOpening(), now());
    ledger_.stampUntracked(lastLocal_);
    saveLedger();
}

int SettingsSync::keyRank(std::string_view key) {
    if (SyncedSetting::fromCloudKey(key)) {
        return 0;
    }
    if (QuickFileEntry::idOfCloudKey(key)) {
        return 1;
    }
    return SnippetEntry::idOfCloudKey(key) ? 2 : 3;
}

std::string SettingsSync::macID(platform::UserDefaults& defaults) {
    return MacIdentity::macID(defaults);
}

SyncStamp SettingsSync::stamp(double at, platform::UserDefaults& defaults) {
    return MacIdentity::stamp(nullptr, at, defaults);
}

bool SettingsSync::isOn() const {
    const auto stored = defaults_->value(std::string(Key::enabled));
    return stored && stored->boolean() == true;
}

bool SettingsSync::setOn(bool on) {
    if (on == isOn()) {
        return true;
    }
    // Connected only once saved, so that what runs is what the next start finds.
    if (!defaults_->setValue(std::string(Key::enabled), on)) {
        return false;
    }
    if (on) {
        if (isAvailable_) {
            connect(true);
        }
        return true;
    }
    cloud_.reset();
    heldBack_ = false;
    retryTimer_.invalidate();
    defaults_->removeValue(std::string(Key::choosing));
    setStatus({SyncStatus::Off{}});
    return true;
}

std::optional<double> SettingsSync::lastSynced() const {
    const auto stored = defaults_->value(std::string(Key::lastSynced));
    const auto date = stored ? stored->date() : std::nullopt;
    return date ? std::optional(date->secondsSince1970) : std::nullopt;
}

void SettingsSync::start() {
    if (!isAvailable_ || !isOn() || cloud_) {
        return;
    }
    const auto choosing = defaults_->value(std::string(Key::choosing));
    connect(choosing && choosing->boolean() == true);
}

void SettingsSync::setStatus(SyncStatus status) {
    if (status == status_) {
        return;
    }
    status_ = std::move(status);
    if (const auto handler = onStatusChange_) {
        handler(status_);
    }
}

void SettingsSync::connect(bool firstTime) {
    cloud_ = makeCloud_();
    cloud_->setOnChange(
        [weak = weak_from_this()](platform::CloudChangeReason reason, const std::vector<std::string>& keys) {
            if (const auto self = weak.lock()) {
                self->cloudChanged(reason, keys);
            }
        });
    cloud_->setOnAccountChange([weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->start(true);
        }
    });
    start(firstTime);
}

void SettingsSync::start(bool firstTime) {
    if (!cloud_) {
        return;
    }
    if (!cloud_->synchronize()) {
        setStatus({SyncStatus::Unavailable{}});
        return;
    }
    if (!cloud_->isSignedIn()) {
        setStatus({SyncStatus::SignedOut{}});
        return;
    }
    const SyncLedger::Cloud cloud = cloudRecords();
    // What was held back goes with this exchange, or is held back again.
    heldBack_ = false;
    if (firstTime) {
        const SyncLedger::TurnOn turnOn = ledger_.turnOn(store_->current(), cloud);
        if (const auto* ask = std::get_if<SyncLedger::TurnOn::Ask>(&turnOn.value)) {
            defaults_->setValue(std::string(Key::choosing), true);
            setStatus({SyncStatus::Choosing{ask->settings}});
            return;
        }
        if (std::holds_alternative<SyncLedger::TurnOn::Upload>(turnOn.value)) {
            setStatus({SyncStatus::Synced{lastSynced()}});
            uploadMissing(cloud);
            mergeSnippets();
            mergeQuickFiles();
            markSynced();
            return;
        }
    }
    setStatus({SyncStatus::Synced{lastSynced()}});
    merge(cloud);
    mergeSnippets();
    mergeQuickFiles();
    markSynced();
}

void SettingsSync::settingsChanged(const KestrovaSettings& settings) {
    const bool syncing = connectedAndSynced();
    const bool filingChanged = settings.quickFiles != lastLocal_.quickFiles ||
                               settings.quickFileDeletions != lastLocal_.quickFileDeletions;
    const std::vector<SyncLedger::SettingRecord> records = ledger_.localChange(
        lastLocal_, settings, [this](const SyncedSetting& setting) { return cloudRecord(setting); }, syncing,
        now());
    lastLocal_ = settings;
    saveLedger();
    upload(records);
    if (filingChanged) {
        uploadQuickFiles();
    }
}

bool SettingsSync::choose(Choice choice) {
    if (!std::holds_alternative<SyncStatus::Choosing>(status_.value) || !cloud_) {
        return true;
    }
    const SyncStatus asked = status_;
    const SyncLedger before = ledger_;
    // Synced before any value is applied, so that the values applied come back as already held.
    setStatus({SyncStatus::Synced{lastSynced()}});
    std::vector<SyncLedger::SettingRecord> records;
    bool saved = true;
    if (choice == Choice::replaceICloud) {
        records = ledger_.replaceCloud(store_->current(), now());
    } else {
        const SyncLedger::Cloud cloud = cloudRecords();
        const std::vector<SyncLedger::SettingValue> taken = ledger_.takeCloud(cloud);
        if (!taken.empty()) {
            saved = store_->update([&taken](KestrovaSettings& settings) {
                for (const SyncLedger::SettingValue& value : taken) {
                    value.setting.apply(value.value, settings);
                }
            });
        }
        records = ledger_.missing(cloud, store_->current());
    }
    if (!saved || !defaults_->removeValue(std::string(Key::choosing))) {
        // The question stays, as the defaults still hold it, and nothing reaches iCloud: the settings
        // store kept nothing it could not save, and the ledger goes back to what it was.
        setStatus(asked);
        ledger_ = before;
        return false;
    }
    upload(records);
    saveLedger();
    mergeSnippets();
    mergeQuickFiles();
    markSynced();
    return true;
}

void SettingsSync::cloudChanged(platform::CloudChangeReason reason, const std::vector<std::string>& keys) {
    if (reason == platform::CloudChangeReason::quotaViolation) {
        setStatus({SyncStatus::QuotaExceeded{}});
        return;
    }
    if (reason == platform::CloudChangeReason::accountChange) {
        start(true);
        return;
    }
    if (!connectedAndSynced()) {
        if (heldBack_ && std::holds_alternative<SyncStatus::QuotaExceeded>(status_.value)) {
            // Synced before: a merge sends what waits, with nothing to ask.
            start(false);
        } else if (std::holds_alternative<SyncStatus::SignedOut>(status_.value) ||
                   std::holds_alternative<SyncStatus::QuotaExceeded>(status_.value)) {
            start(true);
        }
        return;
    }
    if (snippets_) {
        takeSnippets(keys);
    }
    std::vector<QuickFileEntry> quickFiles;
    for (const std::string& key : keys) {
        const auto value = QuickFileEntry::idOfCloudKey(key) ? cloudValue(key) : std::nullopt;
        if (auto entry = value ? entryOfKey<QuickFileEntry>(key, *value) : std::nullopt) {
            quickFiles.push_back(std::move(*entry));
        }
    }
    takeQuickFiles(quickFiles);
    for (const std::string& key : keys) {
        const auto setting = SyncedSetting::fromCloudKey(key);
        if (const auto record = setting ? cloudRecord(*setting) : std::nullopt) {
            take(*setting, *record);
        }
    }
    markSynced();
}

void SettingsSync::takeSnippets(const std::vector<std::string>& keys) {
    const SnippetSyncState base = snippets_->state();
    std::vector<SnippetEntry> taken;
    bool uploadNeeded = false;
    for (const std::string& key : keys) {
        const auto value = SnippetEntry::idOfCloudKey(key) ? cloudValue(key) : std::nullopt;
        const auto entry = value ? entryOfKey<SnippetEntry>(key, *value) : std::nullopt;
        if (!entry) {
            continue;
        }
        const SnippetSyncState::Incoming result = snippets_->mutableState().take(*entry);
        if (std::holds_alternative<SnippetSyncState::Incoming::Changed>(result.value)) {
            taken.push_back(*entry);
        } else if (std::holds_alternative<SnippetSyncState::Incoming::Upload>(result.value)) {
            uploadNeeded = true;
        }
    }
    if (!taken.empty()) {
        saveSnippetsTaken(base, std::move(taken));
    }
    if (uploadNeeded) {
        uploadSnippets();
    }
}

void SettingsSync::saveSnippetsTaken(const SnippetSyncState& base, std::vector<SnippetEntry> taken) {
    if (snippets_->changedFromCloud()) {
        snippetsLeftInCloud_ = 0;
        return;
    }
    std::erase_if(taken, [&base](const SnippetEntry& entry) { return base.entry(entry.id()) == entry; });
    // Deletions make room: they go first.
    std::stable_partition(taken.begin(), taken.end(),
                          [](const SnippetEntry& entry) { return !entry.record(); });
    SnippetSyncState& state = snippets_->mutableState();
    auto takeFirst = [&](std::size_t count) {
        state = base;
        for (std::size_t index = 0; index < count; ++index) {
            state.take(taken[index]);
        }
    };
    // The most that can be saved lies between what was saved before and all of them.
    std::size_t fits = 0;
    std::size_t fails = taken.size();
    while (fails - fits > 1) {
        const std::size_t count = fits + (fails - fits) / 2;
        takeFirst(count);
        (snippets_->save() ? fits : fails) = count;
    }
    takeFirst(fits);
    snippets_->changedFromCloud();
    const std::size_t left = taken.size() - fits;
    if (left != snippetsLeftInCloud_ && log_) {
        log_->write(fmt::format("{} of {} snippets from the cloud were left there: the settings could not be "
                                "saved with them.",
                                left, taken.size()));
    }
    snippetsLeftInCloud_ = left;
    holdBack();
}

void SettingsSync::holdBack() {
    heldBack_ = true;
    setStatus({SyncStatus::QuotaExceeded{}});
    if (!retryTimer_.isValid()) {
        retryTimer_ = mainQueue_->scheduleRepeating(retryDelay, retryDelay / 10, [weak = weak_from_this()] {
            if (const auto self = weak.lock()) {
                self->retry();
            }
        });
    }
}

void SettingsSync::retry() {
    if (!heldBack_ || !cloud_ || !std::holds_alternative<SyncStatus::QuotaExceeded>(status_.value)) {
        retryTimer_.invalidate();
        return;
    }
    start(false);
}

std::optional<PropertyList> SettingsSync::cloudObject(const std::string& key) {
    std::optional<PropertyList> value = cloud_ ? cloud_->object(key) : std::nullopt;
    const std::optional<double> damaged = value ? SyncStamp::damagedTime(*value) : std::nullopt;
    if (!damaged) {
        damagedStamps_.erase(key);
        return value;
    }
    // Said once for each damaged stamp, however often the key is read; quoted, as the key and
    // the id come from other machines. The record reads as no record, as any unreadable one.
    const std::string by = *value->find("by")->string();
    const std::string stamp = fmt::format("{} by {:?}", *damaged, by);
    if (log_ && damagedStamps_[key] != stamp) {
        log_->write(fmt::format("The sync record under {:?} is stamped at {}, which is no time; "
                                "left alone as damaged.",
                                key, stamp));
    }
    damagedStamps_[key] = stamp;
    return value;
}

bool SettingsSync::write(const std::string& key, const PropertyList& value) {
    if (cloud_->set(value, key)) {
        return true;
    }
    // Still newer here than in the store: the next merge sends it.
    holdBack();
    return false;
}

std::optional<PropertyList> SettingsSync::cloudValue(const std::string& key) {
    std::optional<PropertyList> value = cloudObject(key);
    // A value the defaults cannot store (a string holding NUL) would leave a setting or snippet
    // that can never be saved again.
    if (value && !platform::PlistConversion::toNode(*value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<SyncRecord> SettingsSync::cloudRecord(const SyncedSetting& setting) {
    const auto value = cloudValue(setting.cloudKey());
    return value ? SyncRecord::fromPropertyList(*value) : std::nullopt;
}

SyncLedger::Cloud SettingsSync::cloudRecords() {
    SyncLedger::Cloud cloud;
    for (const SyncedSetting& setting : SyncedSetting::allCases()) {
        if (auto record = cloudRecord(setting)) {
            cloud.emplace(setting, std::move(*record));
        }
    }
    return cloud;
}

template <typename Entry> std::vector<Entry> SettingsSync::cloudEntries() {
    std::vector<Entry> entries;
    if (!cloud_) {
        return entries;
    }
    for (const std::string& key : cloud_->keys()) {
        const auto value = Entry::idOfCloudKey(key) ? cloudValue(key) : std::nullopt;
        if (auto entry = value ? entryOfKey<Entry>(key, *value) : std::nullopt) {
            entries.push_back(std::move(*entry));
        }
    }
    return entries;
}

void SettingsSync::merge(const SyncLedger::Cloud& cloud) {
    for (const auto& [setting, record] : cloud) {
        take(setting, record);
    }
    uploadMissing(cloud);
}

void SettingsSync::take(const SyncedSetting& setting, const SyncRecord& record) {
    const SyncLedger before = ledger_;
    const SyncLedger::Incoming incoming = ledger_.incoming(setting, record, store_->current());
    if (const auto* apply = std::get_if<SyncLedger::Incoming::Apply>(&incoming.value)) {
        // Comes back through `settingsChanged`, which finds the value already held and sends nothing.
        // A value that could not be saved is not held: its stamp is not either, so that it is taken
        // again later.
        if (!store_->update([&](KestrovaSettings& settings) { setting.apply(apply->value, settings); })) {
            ledger_ = before;
        }
    } else if (const auto* upload = std::get_if<SyncLedger::Incoming::Upload>(&incoming.value)) {
        this->upload({{setting, upload->record}});
    }
    saveLedger();
}

void SettingsSync::upload(const std::vector<SyncLedger::SettingRecord>& records) {
    if (!cloud_ || records.empty()) {
        return;
    }
    for (const auto& [setting, record] : records) {
        const std::optional<SyncRecord> current = cloudRecord(setting);
        SyncRecord written = record;
        written.value =
            setting.keepingUnknown(current ? std::optional(current->value) : std::nullopt, record.value);
        write(setting.cloudKey(), written.propertyList());
    }
    markSynced();
}

void SettingsSync::uploadMissing(const SyncLedger::Cloud& cloud) {
    upload(ledger_.missing(cloud, store_->current()));
}

void SettingsSync::markSynced() {
    if (!connectedAndSynced()) {
        return;
    }
    const double date = now();
    defaults_->setValue(std::string(Key::lastSynced), PropertyList::Date{date});
    setStatus({SyncStatus::Synced{date}});
}

void SettingsSync::saveLedger() {
    ledger_.recordValues(lastLocal_);
    defaults_->setValue(std::string(Key::ledger), ledger_.propertyList());
}

bool SettingsSync::connectedAndSynced() const {
    return cloud_ && std::holds_alternative<SyncStatus::Synced>(status_.value);
}

bool SettingsSync::isSyncingNow() const {
    return connectedAndSynced();
}

std::set<std::string> SettingsSync::snippetIDsInCloud() const {
    std::set<std::string> ids;
    if (!cloud_) {
        return ids;
    }
    for (const std::string& key : cloud_->keys()) {
        if (auto id = SnippetEntry::idOfCloudKey(key)) {
            ids.insert(std::move(*id));
        }
    }
    return ids;
}

std::size_t SettingsSync::snippetKeyCap() const {
    std::size_t cloudQuickFiles = 0;
    if (cloud_) {
        const std::vector<std::string> keys = cloud_->keys();
        cloudQuickFiles =
            static_cast<std::size_t>(std::count_if(keys.begin(), keys.end(), [](const std::string& key) {
                return QuickFileEntry::idOfCloudKey(key);
            }));
    }
    const KestrovaSettings settings = store_->current();
    const std::size_t localQuickFiles = settings.quickFiles.size() + settings.quickFileDeletions.size();
    const std::size_t taken = settingKeys + std::max(cloudQuickFiles, localQuickFiles) + spareKeys;
    return taken >= platform::CloudLimits::maxKeys ? 0 : platform::CloudLimits::maxKeys - taken;
}

// Snippets.

void SettingsSync::mergeSnippets() {
    if (!snippets_ || !connectedAndSynced()) {
        return;
    }
    const std::vector<SnippetEntry> entries = cloudEntries<SnippetEntry>();
    const SnippetSyncState before = snippets_->state();
    snippets_->mutableState().merge(entries);
    if (snippets_->state() != before) {
        saveSnippetsTaken(before, entries);
    }
    const std::map<std::string, SyncStamp> markers = snippets_->state().deletions;
    const std::vector<std::string> expired = snippets_->mutableState().expireMarkers(now());
    if (!expired.empty()) {
        snippets_->save();
        removeExpired<SnippetEntry>(expired, markers);
    }
    uploadSnippets();
}

void SettingsSync::uploadSnippets() {
    if (!snippets_ || !connectedAndSynced()) {
        return;
    }
    const SnippetSyncState& state = snippets_->state();
    const std::set<std::string> localOnly =
        state.localOnly(SnippetSyncState::budget, snippetIDsInCloud(), snippetKeyCap());
    bool wrote = false;
    for (const SnippetEntry& entry : state.entries()) {
        if (entry.record() && localOnly.contains(entry.id())) {
            continue;
        }
        const std::string key = entry.cloudKey();
        const std::optional<PropertyList> cloud = cloudObject(key);
        if (CloudKeyChecks::shouldUpload(entry, cloud ? &*cloud : nullptr)) {
            write(key, entry.propertyList());
            wrote = true;
        }
    }
    if (wrote) {
        markSynced();
    }
}

template <typename Entry>
void SettingsSync::removeExpired(const std::vector<std::string>& ids,
                                 const std::map<std::string, SyncStamp>& markers) {
    for (const std::string& id : ids) {
        const std::string key = Entry::cloudKey(id);
        const std::optional<PropertyList> cloud = cloudObject(key);
        if (CloudKeyChecks::mayRemoveExpiredMarker<Entry>(markers.at(id), cloud ? &*cloud : nullptr)) {
            cloud_->removeObject(key);
        }
    }
}

// Filing shortcuts.

void SettingsSync::mergeQuickFiles() {
    if (!connectedAndSynced()) {
        return;
    }
    const std::vector<QuickFileEntry> entries = cloudEntries<QuickFileEntry>();
    const QuickFileSyncState before = store_->current().quickFileState();
    QuickFileSyncState state = before;
    state.merge(entries);
    const std::map<std::string, SyncStamp> markers = state.deletions();
    removeExpired<QuickFileEntry>(state.expireMarkers(now()), markers);
    if (state != before) {
        writeQuickFileState(state);
    }
    uploadQuickFiles();
}

void SettingsSync::takeQuickFiles(const std::vector<QuickFileEntry>& entries) {
    if (entries.empty()) {
        return;
    }
    const QuickFileSyncState before = store_->current().quickFileState();
    QuickFileSyncState state = before;
    bool uploadNeeded = false;
    for (const QuickFileEntry& entry : entries) {
        const QuickFileSyncState::Incoming result = state.take(entry);
        uploadNeeded =
            uploadNeeded || std::holds_alternative<QuickFileSyncState::Incoming::Upload>(result.value);
    }
    if (state != before) {
        writeQuickFileState(state);
    }
    if (uploadNeeded) {
        uploadQuickFiles();
    }
}

void SettingsSync::writeQuickFileState(const QuickFileSyncState& state) {
    store_->update([&state](KestrovaSettings& settings) { settings.setQuickFileState(state); });
}

void SettingsSync::uploadQuickFiles() {
    if (!connectedAndSynced()) {
        return;
    }
    const std::vector<QuickFileEntry> entries = store_->current().quickFileState().entries();
    bool wrote = false;
    for (const QuickFileEntry& entry : entries) {
        const std::string key = entry.cloudKey();
        const auto value = cloudValue(key);
        const auto cloud = value ? entryOfKey<QuickFileEntry>(key, *value) : std::nullopt;
        if (cloud && (*cloud == entry || cloud->stamp() > entry.stamp())) {
            continue;
        }
        write(key, entry.propertyList());
        wrote = true;
    }
    if (wrote) {
        markSynced();
    }
}

} // namespace kestrova
