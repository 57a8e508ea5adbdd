/*
 * Tracks, for each synced setting, the stamp of its last change, and decides from stamps which
 * side wins when this Mac and iCloud differ. Local edits get a new stamp dated after those already
 * seen, while accepted records bring their own stamp along. Stamps that lie ahead of this Mac's
 * clock are also noted with the time they were taken, which later change times draw on. Methods
 * return the uploads or values to apply and leave carrying them out to the caller, so the ledger's
 * stamps can run ahead of the settings until the caller has done so.
 */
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
    // A missing key and a value of another type both end as a null pointer here, and so as an
    // empty map.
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

/// The entries of "taken" that hold a stamp and a "took" that is a time; the others are dropped.
SyncLedger::Taken readTaken(const std::optional<PropertyList>& stored) {
    SyncLedger::Taken taken;
    const PropertyList* found = stored ? stored->find("taken") : nullptr;
    const PropertyList::Array* entries = found ? found->array() : nullptr;
    if (!entries) {
        return taken;
    }
    for (const PropertyList& entry : *entries) {
        // The stamp's fields lie beside "took" in the same dictionary, so the entry itself is read
        // as a stamp.
        const std::optional<SyncStamp> stamp = SyncStamp::fromPropertyList(entry);
        const PropertyList* took = entry.find("took");
        const std::optional<double> at = took ? took->number() : std::nullopt;
        if (stamp && at && SyncStamp::isTime(*at)) {
            taken.insert_or_assign(*stamp, *at);
        }
    }
    return taken;
}

} // namespace

SyncLedger SyncLedger::fromPropertyList(const std::optional<PropertyList>& stored, const NewID& newID) {
    const PropertyList* mac = stored ? stored->find("mac") : nullptr;
    const std::string* macID = mac ? mac->string() : nullptr;
    // A new ID is made only when no string is stored under "mac". It lasts beyond this run only if
    // the ledger is written back, and stamps made here carry it.
    return SyncLedger{macID ? *macID : newID(),
                      readBySetting<SyncStamp>(stored, "stamps", SyncStamp::fromPropertyList),
                      readBySetting<PropertyList>(
                          stored, "values", [](const PropertyList& value) { return std::optional(value); }),
                      readTaken(stored)};
}

PropertyList SyncLedger::propertyList() const {
    PropertyList::Dictionary stored;
    for (const auto& [setting, stamp] : stamps) {
        stored.emplace(setting.cloudKey(), PropertyList::Dictionary{{"at", stamp.at}, {"by", stamp.by}});
    }
    PropertyList::Dictionary form{{"mac", macID}, {"stamps", std::move(stored)}};
    // Empty values and taken entries are left out altogether; reading treats a missing key as
    // empty, so the ledger comes back the same.
    if (!values.empty()) {
        PropertyList::Dictionary recorded;
        for (const auto& [setting, value] : values) {
            recorded.emplace(setting.cloudKey(), value);
        }
        form.emplace("values", std::move(recorded));
    }
    if (!taken.empty()) {
        PropertyList::Array entries;
        for (const auto& [stamp, took] : taken) {
            entries.emplace_back(
                PropertyList::Dictionary{{"at", stamp.at}, {"by", stamp.by}, {"took", took}});
        }
        form.emplace("taken", std::move(entries));
    }
    return form;
}

bool SyncLedger::take(const SyncStamp& stamp, double now) {
    // One a step ahead or less is a change made just after another here: the clock passes it at once.
    const double clock = SyncClock::reading(now);
    // The emplace keeps the first reading and reports whether the stamp is new. If a stamp far
    // ahead is taken when the clock reads 100 and again at 130, the second call returns false and
    // the count still runs from 100.
    return SyncStamp::isTime(stamp.at) && stamp.at > clock + SyncClock::step &&
           taken.emplace(stamp, clock).second;
}

double SyncLedger::sinceTaken(const SyncStamp& stamp, double now) const {
    const auto found = taken.find(stamp);
    // A stamp that was not noted counts as zero, and so does one whose noted time lies after the
    // present reading, as when the clock was set back.
    return found == taken.end() ? 0 : std::max(SyncClock::reading(now) - found->second, 0.0);
}

void SyncLedger::keepTaken(const std::set<SyncStamp>& held) {
    // A noted stamp survives while the caller's set or any setting here still uses it; dropping it
    // sooner would reset its elapsed time to zero in later change times.
    std::erase_if(taken, [&](const auto& entry) {
        return !held.contains(entry.first) &&
               std::none_of(stamps.begin(), stamps.end(),
                            [&](const auto& setting) { return setting.second == entry.first; });
    });
}

double SyncLedger::changeTime(const std::vector<SyncStamp>& held, double now) const {
    const SyncStamp* latest = SyncClock::latest(held);
    // Only the latest stamp matters, and its elapsed time is passed along so that the clock can
    // allow for a stamp that was ahead when taken.
    return SyncClock::changeTime(latest, now, latest ? sinceTaken(*latest, now) : 0);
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
    // Starting from the present settings makes a setting without a recorded value compare as
    // unchanged, so it gets no stamp. The recorded values themselves stay as they are until
    // recordValues is called.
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
        // Settings at their defaults stay without a stamp, which keeps them out of missing and out
        // of the disagreements in turnOn.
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
        // The lookup is called only while syncing, which is why catchUp can pass a null one.
        const std::optional<SyncRecord> held = syncing ? cloud(setting) : std::nullopt;
        // When the store already holds the new value, its stamp is adopted and nothing is
        // uploaded, so two Macs making the same change do not answer each other with ever newer
        // stamps.
        if (held && setting.matches(held->value, after)) {
            stamps.insert_or_assign(setting, held->stamp);
            take(held->stamp, now);
            continue;
        }
        // The new stamp is dated against both the one held here and the store's, as either may
        // come from a clock that runs ahead.
        std::vector<SyncStamp> seen;
        if (const SyncStamp* own = stamp(setting)) {
            seen.push_back(*own);
        }
        if (held) {
            seen.push_back(held->stamp);
        }
        SyncStamp changed{changeTime(seen, now), macID};
        // The stamp is recorded even when sync is off, so that the change can be compared with the
        // store later. The move into the upload has to come last, after both uses here.
        stamps.insert_or_assign(setting, changed);
        take(changed, now);
        if (syncing) {
            uploads.push_back({setting, SyncRecord{setting.value(after), std::move(changed)}});
        }
    }
    return uploads;
}

SyncLedger::Incoming SyncLedger::incoming(const SyncedSetting& setting, const SyncRecord& record,
                                          const KestrovaSettings& local, double now) {
    // With an own stamp at 10, a record at 8 is answered by uploading the local value under stamp
    // 10, a record at 10 needs nothing, and one at 12 goes on below. Without an own stamp, any
    // record goes on.
    if (const SyncStamp* own = stamp(setting); own && !(record.stamp > *own)) {
        if (record.stamp < *own) {
            return {Incoming::Upload{SyncRecord{setting.value(local), *own}}};
        }
        return {Incoming::Nothing{}};
    }
    // Applying to a copy tests whether the value can be read. If it can't, the method returns
    // before touching the stamps, so the local value keeps its standing.
    KestrovaSettings copy = local;
    if (!setting.apply(record.value, copy)) {
        return {Incoming::Nothing{}};
    }
    stamps.insert_or_assign(setting, record.stamp);
    take(record.stamp, now);
    // The newer stamp is kept even when the value is the same, but the caller then has nothing to
    // apply.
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
        // A setting without a stamp is no reason to ask, even if its value differs, since no
        // change to it is on record here.
        if (stamp(setting) && !setting.matches(record->second.value, local)) {
            disagreeing.push_back(setting);
        }
    }
    // A store whose records are all unreadable counts as empty and leads to an upload rather than
    // a merge.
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
            // The existing stamp goes along unchanged: filling a gap in the store is not a new
            // change and must not outrank one made elsewhere.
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
    const SyncStamp replaced{changeTime(held, now), macID};
    take(replaced, now);
    std::vector<SettingRecord> result;
    // Every setting is stamped and returned, including those never changed here and those the
    // store lacks, so that no older record in the store outlasts the choice.
    for (const SyncedSetting& setting : SyncedSetting::allCases()) {
        stamps.insert_or_assign(setting, replaced);
        result.push_back({setting, SyncRecord{setting.value(local), replaced}});
    }
    return result;
}

std::vector<SyncLedger::SettingValue> SyncLedger::takeCloud(const Cloud& cloud, double now) {
    std::vector<SettingValue> result;
    for (const SyncedSetting& setting : SyncedSetting::allCases()) {
        const auto record = cloud.find(setting);
        // A missing or unreadable record leaves that setting's stamp alone. Otherwise the store's
        // stamp replaces the one here even if it is older, and the caller must apply the returned
        // values for the settings to match.
        if (record != cloud.end() && setting.canRead(record->second.value)) {
            stamps.insert_or_assign(setting, record->second.stamp);
            take(record->second.stamp, now);
            result.push_back({setting, record->second.value});
        }
    }
    return result;
}

} // namespace kestrova
