#include "engine/sync/SettingsSync.hpp"

#include "core/stamps/CloudKeyChecks.hpp"
#include "engine/identity/MacIdentity.hpp"
#include "platform/cloud/CloudLimits.hpp"
#include "platform/plist/PlistConversion.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <map>
#include <utility>
#include <variant>

namespace kestrova {

std::shared_ptr<SettingsSync>
SettingsSync::make(std::shared_ptr<SettingsStore> store, std::shared_ptr<platform::UserDefaults> defaults,
                   std::shared_ptr<platform::Clock> clock, std::shared_ptr<platform::MainQueue> mainQueue,
                   bool isAvailable, std::shared_ptr<SnippetStore> snippets, MakeCloud makeCloud,
                   std::shared_ptr<platform::SystemLog> log) {
    auto sync = std::make_shared<SettingsSync>(Passkey{}, std::move(store), std::move(defaults),
                                               std::move(clock), std::move(mainQueue), isAvailable,
                                               std::move(snippets), std::move(makeCloud), std::move(log));
    // Another machine's settings file copied in place while this one runs would leave its id and
    // binding for the next start, which would take the file for a copy and move to a third id.
    sync->bindingObservation_ =
        sync->defaults_->observe({std::string(Key::ledger), std::string(MacIdentity::machineKey)},
                                 sync->mainQueue_, [weak = std::weak_ptr(sync)](const std::string&) {
                                     if (const auto self = weak.lock()) {
                                         self->keepBinding();
                                     }
                                 });
    if (const auto& snippets = sync->snippets_.store()) {
        // The records handed over are not needed: every local change runs a whole upload pass.
        snippets->setOnLocalChange([weak = std::weak_ptr(sync)](const std::vector<SnippetEntry>&) {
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
      mainQueue_(std::move(mainQueue)), isAvailable_(isAvailable), makeCloud_(std::move(makeCloud)),
      log_(std::move(log)),
      ledger_(SyncLedger::fromPropertyList(defaults_->value(std::string(Key::ledger)), MacIdentity::newID)),
      binding_(defaults_->value(std::string(MacIdentity::machineKey))), lastLocal_(store_->current()),
      snippets_(
          *this, std::move(snippets), [this] { return snippetKeyCap(); }, log_),
      quickFiles_(*this, store_) {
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

bool SettingsSync::holdsValue(std::string_view key, const PropertyList& value) {
    if (const std::optional<SyncedSetting> setting = SyncedSetting::fromCloudKey(key)) {
        const std::optional<SyncRecord> record = SyncRecord::fromPropertyList(value);
        return record && setting->canRead(record->value);
    }
    if (QuickFileEntry::idOfCloudKey(key)) {
        return QuickFileEntry::fromPropertyList(value).has_value();
    }
    return !SnippetEntry::idOfCloudKey(key) || SnippetEntry::fromPropertyList(value);
}

std::string SettingsSync::macID(platform::UserDefaults& defaults) {
    return MacIdentity::macID(defaults);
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
    if (auto* synced = std::get_if<SyncStatus::Synced>(&status.value)) {
        synced->clockAhead = !fastMachines_.empty();
        synced->earlierVersionElsewhere = cloud_ && cloud_->earlierVersionWrites();
    }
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
    noteIfIDShared();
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
            setStatus(synced(lastSynced()));
            uploadMissing(cloud);
            mergeEntries();
            markSynced();
            return;
        }
    }
    setStatus(synced(lastSynced()));
    merge(cloud);
    mergeEntries();
    markSynced();
}

void SettingsSync::settingsChanged(const KestrovaSettings& settings) {
    const bool syncing = isExchanging();
    const bool filingChanged = settings.quickFiles != lastLocal_.quickFiles ||
                               settings.quickFileDeletions != lastLocal_.quickFileDeletions;
    const std::vector<SyncLedger::SettingRecord> records = ledger_.localChange(
        lastLocal_, settings,
        [this](const SyncedSetting& setting) {
            // A value being taken comes back with the record it was taken from, whatever the store
            // answers by now: weighed against a newer answer, it would be stamped as made here.
            const auto taken = taking_.find(setting);
            return taken != taking_.end() ? std::optional(taken->second) : cloudRecord(setting);
        },
        syncing, now());
    // A shortcut gone from the file with no marker was removed by another writer: a removal here
    // as the Settings window's is, or this machine would lack it while the others keep it.
    std::map<std::string, SyncStamp> removed;
    for (const QuickFile& gone : settings.quickFileState().goneWithoutMarker(lastLocal_.quickFileState())) {
        removed.emplace(gone.id, MacIdentity::stamp(&gone.stamp, now(), *defaults_));
    }
    lastLocal_ = settings;
    saveLedger();
    upload(records);
    quickFiles_.markRemoved(removed);
    if (filingChanged) {
        quickFiles_.upload();
    }
}

bool SettingsSync::choose(Choice choice) {
    if (!std::holds_alternative<SyncStatus::Choosing>(status_.value) || !cloud_) {
        return true;
    }
    const SyncStatus asked = status_;
    const SyncLedger before = ledger_;
    // Synced before any value is applied, so that the values applied come back as already held.
    setStatus(synced(lastSynced()));
    std::vector<SyncLedger::SettingRecord> records;
    bool saved = true;
    if (choice == Choice::replaceICloud) {
        records = ledger_.replaceCloud(store_->current(), cloudRecords(), now());
    } else {
        const SyncLedger::Cloud cloud = cloudRecords();
        const std::vector<SyncLedger::SettingValue> taken = ledger_.takeCloud(cloud, now());
        if (!taken.empty()) {
            std::vector<SyncedSetting> settings;
            for (const SyncLedger::SettingValue& value : taken) {
                settings.push_back(value.setting);
            }
            taking_ = cloud;
            saved = store_->update(
                [&taken](KestrovaSettings& settings) {
                    for (const SyncLedger::SettingValue& value : taken) {
                        value.setting.apply(value.value, settings);
                    }
                },
                ledgerKnowing(std::move(settings)));
            taking_.clear();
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
    mergeEntries();
    markSynced();
    return true;
}

void SettingsSync::cloudChanged(platform::CloudChangeReason reason, const std::vector<std::string>& keys) {
    noteIfIDShared();
    if (reason == platform::CloudChangeReason::quotaViolation) {
        // The report of a write the store refused, which comes after the refusal and may come after
        // the retry too: while exchanging, a merge sends what waits, with nothing to ask.
        if (isExchanging()) {
            holdBack();
        } else {
            setStatus({SyncStatus::QuotaExceeded{}});
        }
        return;
    }
    if (reason == platform::CloudChangeReason::accountChange) {
        start(true);
        return;
    }
    if (!connectedAndSynced()) {
        if (isExchanging()) {
            // Synced before: a merge sends what waits, with nothing to ask.
            start(false);
        } else if (std::holds_alternative<SyncStatus::SignedOut>(status_.value) ||
                   std::holds_alternative<SyncStatus::QuotaExceeded>(status_.value)) {
            start(true);
        }
        return;
    }
    snippets_.take(keys);
    quickFiles_.take(keys);
    std::vector<SyncedSetting> unreadable;
    for (const std::string& key : keys) {
        const auto setting = SyncedSetting::fromCloudKey(key);
        if (const auto record = setting ? cloudRecord(*setting) : std::nullopt) {
            take(*setting, *record);
        } else if (setting && cloudValue(key)) {
            unreadable.push_back(*setting);
        }
    }
    // No machine takes a record it cannot read: this machine's own writes over it, so that the
    // machines do not each keep their own.
    if (!unreadable.empty()) {
        std::vector<SyncLedger::SettingRecord> records = ledger_.missing(cloudRecords(), store_->current());
        std::erase_if(records, [&](const SyncLedger::SettingRecord& record) {
            return std::find(unreadable.begin(), unreadable.end(), record.setting) == unreadable.end();
        });
        upload(records);
    }
    markSynced();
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

void SettingsSync::saveRefused(const std::string& what) {
    if (refusedSaves_.insert(what).second && log_) {
        log_->write(fmt::format("The settings file could not be saved with {} from the cloud; tried again "
                                "later.",
                                what));
    }
    holdBack();
}

void SettingsSync::snippetsLeftHere(std::size_t count) {
    snippetsLeftHere_ = count;
    if (const auto* current = std::get_if<SyncStatus::Synced>(&status_.value)) {
        setStatus(synced(current->lastSynced));
    }
}

SyncStatus SettingsSync::synced(std::optional<double> lastSynced) const {
    return {SyncStatus::Synced{lastSynced, snippetsLeftHere_}};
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
    if (!value || SyncStamp::fromPropertyList(*value)) {
        damagedStamps_.erase(key);
        if (value) {
            tellIfAhead(key, *value);
        }
        return value;
    }
    // Said once for each damaged record, however often the key is read; quoted, as the key and the
    // id come from other machines. It reads as no record, and any local one replaces it.
    const std::optional<double> damaged = SyncStamp::damagedTime(*value);
    const std::string stamp = damaged ? fmt::format("stamped at {} by {:?}, which is no time", *damaged,
                                                    *value->find("by")->string())
                                      : std::string("without a stamp this Mac can read");
    if (log_ && damagedStamps_[key] != stamp) {
        log_->write(fmt::format("The sync record under {:?} is {}; not taken, and written over by this "
                                "Mac's own, if it has one.",
                                key, stamp));
    }
    damagedStamps_[key] = stamp;
    return value;
}

void SettingsSync::tellIfAhead(const std::string& key, const PropertyList& value) {
    const std::optional<SyncStamp> stamp = SyncStamp::fromPropertyList(value);
    if (!stamp || stamp->by == ledger_.macID || stamp->at - now() <= clockAheadToTell.inSeconds() ||
        !fastMachines_.insert(stamp->by).second) {
        return;
    }
    // Quoted, as the key and the id come from other machines.
    if (log_) {
        log_->write(
            fmt::format("The sync record under {:?} is stamped at {} by {:?}, more than a day ahead "
                        "of this Mac's clock: changes from that Mac may win over later ones made here.",
                        key, stamp->at, stamp->by));
    }
    setStatus(status_);
}

std::vector<std::string> SettingsSync::cloudKeys() const {
    return cloud_ ? cloud_->keys() : std::vector<std::string>{};
}

bool SettingsSync::write(const std::string& key, const PropertyList& value) {
    if (cloud_->set(value, key)) {
        return true;
    }
    // Still newer here than in the store: the next merge sends it.
    holdBack();
    return false;
}

void SettingsSync::remove(const std::string& key) {
    cloud_->removeObject(key);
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

void SettingsSync::merge(const SyncLedger::Cloud& cloud) {
    for (const auto& [setting, record] : cloud) {
        take(setting, record);
    }
    uploadMissing(cloud);
}

void SettingsSync::take(const SyncedSetting& setting, const SyncRecord& record) {
    const SyncLedger before = ledger_;
    const SyncLedger::Incoming incoming = ledger_.incoming(setting, record, store_->current(), now());
    if (const auto* apply = std::get_if<SyncLedger::Incoming::Apply>(&incoming.value)) {
        // Comes back through `settingsChanged`, which finds the value already held and sends nothing.
        // A value that could not be saved is not held: its stamp is not either, so that it is taken
        // again later.
        taking_ = {{setting, record}};
        const bool saved =
            store_->update([&](KestrovaSettings& settings) { setting.apply(apply->value, settings); },
                           ledgerKnowing({setting}));
        taking_.clear();
        if (!saved) {
            ledger_ = before;
            saveRefused(fmt::format("the setting {:?}", setting.cloudKey()));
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
        // Another machine's value is that machine's to send, as for every kind.
        if (record.stamp.by != ledger_.macID) {
            continue;
        }
        const std::optional<PropertyList> cloud = cloudValue(setting.cloudKey());
        const std::optional<SyncRecord> current = cloud ? SyncRecord::fromPropertyList(*cloud) : std::nullopt;
        if (!CloudKeyChecks::mayReplace(record.stamp, cloud ? &*cloud : nullptr,
                                        current ? std::optional(current->stamp) : std::nullopt)) {
            continue;
        }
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
    setStatus(synced(date));
}

void SettingsSync::saveLedger() {
    ledger_.recordValues(lastLocal_);
    ledger_ = withStoredTaken(ledger_);
    defaults_->setValues(ledgerValues(ledger_), bindingRemoved());
}

SyncLedger SettingsSync::withStoredTaken(SyncLedger ledger) const {
    return withStoredTaken(std::move(ledger),
                           [this](const std::string& key) { return defaults_->value(key); });
}

SyncLedger SettingsSync::withStoredTaken(SyncLedger ledger, const platform::UserDefaults::Stored& values) {
    // Snippets and filing shortcuts are stamped through the ledger as stored, beside this copy.
    const SyncLedger stored =
        SyncLedger::fromPropertyList(values(std::string(Key::ledger)), [] { return std::string(); });
    ledger.taken.insert(stored.taken.begin(), stored.taken.end());
    return ledger;
}

void SettingsSync::forgetTakenNoLongerHeld() {
    ledger_ = withStoredTaken(ledger_);
    const std::size_t before = ledger_.taken.size();
    std::set<SyncStamp> held;
    for (const QuickFileEntry& entry : store_->current().quickFileState().entries()) {
        held.insert(entry.stamp());
    }
    if (const auto& snippets = snippets_.store()) {
        for (const SnippetEntry& entry : snippets->state().entries()) {
            held.insert(entry.stamp());
        }
    }
    ledger_.keepTaken(held);
    if (ledger_.taken.size() != before) {
        ledger_.recordValues(lastLocal_);
        defaults_->setValues(ledgerValues(ledger_), bindingRemoved());
    }
}

void SettingsSync::took(const SyncStamp& stamp) {
    // Saved at once: a snippet or filing shortcut changed next is stamped through the stored ledger.
    if (ledger_.take(stamp, now())) {
        saveLedger();
    }
}

PropertyList::Dictionary SettingsSync::ledgerValues(const SyncLedger& ledger) const {
    PropertyList::Dictionary values{{std::string(Key::ledger), ledger.propertyList()}};
    if (binding_) {
        values.emplace(std::string(MacIdentity::machineKey), *binding_);
    }
    return values;
}

std::vector<std::string> SettingsSync::bindingRemoved() const {
    const std::string key(MacIdentity::machineKey);
    return binding_ || !defaults_->value(key) ? std::vector<std::string>{} : std::vector{key};
}

void SettingsSync::keepBinding() {
    const SyncLedger stored = SyncLedger::fromPropertyList(defaults_->value(std::string(Key::ledger)),
                                                           [] { return std::string(); });
    if (stored.macID != ledger_.macID || defaults_->value(std::string(MacIdentity::machineKey)) != binding_) {
        saveLedger();
    }
}

void SettingsSync::noteIfIDShared() {
    if (cloud_ && cloud_->idSharedElsewhere()) {
        MacIdentity::noteShared(*defaults_);
    }
}

SettingsStore::Along SettingsSync::ledgerKnowing(std::vector<SyncedSetting> taken) const {
    return [this, taken = std::move(taken)](const KestrovaSettings& changed,
                                            const platform::UserDefaults::Stored& stored) {
        SyncLedger ledger = withStoredTaken(ledger_, stored);
        for (const SyncedSetting& setting : taken) {
            ledger.values.insert_or_assign(setting, setting.value(changed));
        }
        return ledgerValues(ledger);
    };
}

bool SettingsSync::connectedAndSynced() const {
    return cloud_ && std::holds_alternative<SyncStatus::Synced>(status_.value);
}

bool SettingsSync::isExchanging() const {
    return connectedAndSynced() ||
           (cloud_ && heldBack_ && std::holds_alternative<SyncStatus::QuotaExceeded>(status_.value));
}

bool SettingsSync::isSyncingNow() const {
    return connectedAndSynced();
}

std::set<std::string> SettingsSync::snippetIDsInCloud() const {
    return snippets_.idsInCloud();
}

std::size_t SettingsSync::snippetKeyCap() const {
    const std::vector<std::string> keys = cloudKeys();
    const auto cloudQuickFiles = static_cast<std::size_t>(std::count_if(
        keys.begin(), keys.end(), [](const std::string& key) { return QuickFileEntry::idOfCloudKey(key); }));
    const KestrovaSettings settings = store_->current();
    const std::size_t localQuickFiles = settings.quickFiles.size() + settings.quickFileDeletions.size();
    const std::size_t taken = settingKeys + std::max(cloudQuickFiles, localQuickFiles) + spareKeys;
    return taken >= platform::CloudLimits::maxKeys ? 0 : platform::CloudLimits::maxKeys - taken;
}

void SettingsSync::uploadSnippets() {
    snippets_.upload();
}

void SettingsSync::mergeEntries() {
    snippets_.merge();
    quickFiles_.merge();
    forgetTakenNoLongerHeld();
    // A whole pass that held nothing back saved what was refused before.
    if (!heldBack_) {
        refusedSaves_.clear();
    }
}

} // namespace kestrova
