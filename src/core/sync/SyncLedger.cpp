#include "core/sync/SyncLedger.hpp"

#include "core/stamps/SyncClock.hpp"

#include <algorithm>

namespace kestrova {
namespace {

/// The entries under synced settings' iCloud keys of the dictionary `key` of `stored` that `read`
/// accepts; the others are dropped one at a time.
template <typename Value, typename Read>
std::map<SyncedSetting, Value> readBySetting(const std::optional<PropertyList>& stored,
                                             const std::string& key, const Read& read) {
    std::map<SyncedSetting, Value> result;
    const PropertyList* found = stored ? stored->find(key) : nullptr;
    const PropertyList::Dictionary* entries = found ? found->dictionary() : nullptr;
    if (!entries) {
        return result;
    }
    for (const auto& [cloudKey, value] : *entries) {
        const std::optional<SyncedSetting> setting = SyncedSetting::fromCloudKey(cloudKey);
        std::optional<Value> entry = setting ? read(value) : std::nullopt;
        if (entry) {
            result.insert_or_assign(*setting, std::move(*entry));
        }
    }
    return result;
}

} // namespace

SyncLedger SyncLedger::fromPropertyList(const std::optional<PropertyList>& stored, const NewID& newID) {
    const PropertyList* mac = stored ? stored->find("mac") : nullptr;
    const std::string* macID = mac ? mac->string() : nullptr;
    return SyncLedger{macID ? *macID : newID(),
                      readBySetting<SyncStamp>(stored, "stamps", SyncStamp::fromPropertyList),
                      readBySetting<PropertyList>(
                          stored, "values", [](const PropertyList& value) { return std::optional(value); })};
}

PropertyList SyncLedger::propertyList() const {
    PropertyList::Dictionary stored;
    for (const auto& [setting, stamp] : stamps) {
        stored.emplace(setting.cloudKey(), PropertyList::Dictionary{{"at", stamp.at}, {"by", stamp.by}});
    }
    PropertyList::Dictionary form{{"mac", macID}, {"stamps", std::move(stored)}};
    if (!values.empty()) {
        PropertyList::Dictionary recorded;
        for (const auto& [setting, value] : values) {
            recorded.emplace(setting.cloudKey(), value);
        }
        form.emplace("values", std::move(recorded));
    }
    return form;
}

const SyncStamp* SyncLedger::stamp(const SyncedSetting& setting) const {
    const auto found = stamps.find(setting);
    return found == stamps.end() ? nullptr : &found->second;
}

void SyncLedger::recordValues(const KestrovaSettings& settings) {
    for (const SyncedSetting& setting : SyncedSetting::allCases()) {
        values.insert_or_assign(setting, setting.value(settings));
    }
}

void SyncLedger::catchUp(const KestrovaSettings& settings, std::optional<double> savedAt, double now) {
    KestrovaSettings recorded = settings;
    for (const auto& [setting, value] : values) {
        setting.apply(value, recorded);
    }
    // Dated when it was made, not when this start found it: a change made elsewhere meanwhile is
    // newer and wins.
    localChange(recorded, settings, nullptr, false, std::min(savedAt.value_or(now), now));
}

void SyncLedger::stampUntracked(const KestrovaSettings& settings) {
    for (const SyncedSetting& setting : SyncedSetting::allCases()) {
        if (!stamp(setting) && !setting.same(settings, KestrovaSettings::defaults())) {
            stamps.insert_or_assign(setting, SyncStamp{unknownTime, macID});
        }
    }
}

std::vector<SyncLedger::SettingRecord> SyncLedger::localChange(const KestrovaSettings& before,
                                                               const KestrovaSettings& after,
                                                               const CloudLookup& cloud, bool syncing,
                                                               double now) {
    std::vector<SettingRecord> uploads;
    for (const SyncedSetting& setting : SyncedSetting::allCases()) {
        if (setting.same(before, after)) {
            continue;
        }
        const std::optional<SyncRecord> held = syncing ? cloud(setting) : std::nullopt;
        if (held && setting.matches(held->value, after)) {
            stamps.insert_or_assign(setting, held->stamp);
            continue;
        }
        std::vector<SyncStamp> seen;
        if (const SyncStamp* own = stamp(setting)) {
            seen.push_back(*own);
        }
        if (held) {
            seen.push_back(held->stamp);
        }
        SyncStamp changed{SyncClock::changeTime(seen, now), macID};
        stamps.insert_or_assign(setting, changed);
        if (syncing) {
            uploads.push_back({setting, SyncRecord{setting.value(after), std::move(changed)}});
        }
    }
    return uploads;
}

SyncLedger::Incoming SyncLedger::incoming(const SyncedSetting& setting, const SyncRecord& record,
                                          const KestrovaSettings& local) {
    if (const SyncStamp* own = stamp(setting); own && !(record.stamp > *own)) {
        if (record.stamp < *own) {
            return {Incoming::Upload{SyncRecord{setting.value(local), *own}}};
        }
        return {Incoming::Nothing{}};
    }
    KestrovaSettings copy = local;
    if (!setting.apply(record.value, copy)) {
        return {Incoming::Nothing{}};
    }
    stamps.insert_or_assign(setting, record.stamp);
    if (setting.same(copy, local)) {
        return {Incoming::Nothing{}};
    }
    return {Incoming::Apply{record.value}};
}

SyncLedger::TurnOn SyncLedger::turnOn(const KestrovaSettings& local, const Cloud& cloud) const {
    bool anyReadable = false;
    std::vector<SyncedSetting> disagreeing;
    for (const SyncedSetting& setting : SyncedSetting::allCases()) {
        const auto record = cloud.find(setting);
        if (record == cloud.end() || !setting.canRead(record->second.value)) {
            continue;
        }
        anyReadable = true;
        if (stamp(setting) && !setting.matches(record->second.value, local)) {
            disagreeing.push_back(setting);
        }
    }
    if (!anyReadable) {
        return {TurnOn::Upload{}};
    }
    if (disagreeing.empty()) {
        return {TurnOn::Merge{}};
    }
    return {TurnOn::Ask{std::move(disagreeing)}};
}

std::vector<SyncLedger::SettingRecord> SyncLedger::missing(const Cloud& cloud,
                                                           const KestrovaSettings& local) const {
    std::vector<SettingRecord> result;
    for (const SyncedSetting& setting : SyncedSetting::allCases()) {
        const SyncStamp* own = stamp(setting);
        if (own && !cloud.contains(setting)) {
            result.push_back({setting, SyncRecord{setting.value(local), *own}});
        }
    }
    return result;
}

std::vector<SyncLedger::SettingRecord> SyncLedger::replaceCloud(const KestrovaSettings& local,
                                                                const Cloud& cloud, double now) {
    // One choice, one stamp: after every stamp held here and in the store, so that it stands
    // however far ahead the clock of the Mac that wrote the store's records ran.
    std::vector<SyncStamp> held;
    for (const auto& [setting, own] : stamps) {
        held.push_back(own);
    }
    for (const auto& [setting, record] : cloud) {
        held.push_back(record.stamp);
    }
    const SyncStamp replaced{SyncClock::changeTime(held, now), macID};
    std::vector<SettingRecord> result;
    for (const SyncedSetting& setting : SyncedSetting::allCases()) {
        stamps.insert_or_assign(setting, replaced);
        result.push_back({setting, SyncRecord{setting.value(local), replaced}});
    }
    return result;
}

std::vector<SyncLedger::SettingValue> SyncLedger::takeCloud(const Cloud& cloud) {
    std::vector<SettingValue> result;
    for (const SyncedSetting& setting : SyncedSetting::allCases()) {
        const auto record = cloud.find(setting);
        if (record != cloud.end() && setting.canRead(record->second.value)) {
            stamps.insert_or_assign(setting, record->second.stamp);
            result.push_back({setting, record->second.value});
        }
    }
    return result;
}

} // namespace kestrova
