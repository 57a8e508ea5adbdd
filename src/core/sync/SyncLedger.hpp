#pragma once

#include "core/settings/KestrovaSettings.hpp"
#include "core/stamps/SyncRecord.hpp"
#include "core/stamps/SyncStamp.hpp"
#include "core/support/PropertyList.hpp"
#include "core/sync/SyncedSetting.hpp"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace kestrova {

/// This Mac's bookkeeping of settings sync: its own id and the stamp of every synced setting whose
/// origin it knows. Its operations decide what to apply, upload or ask; the greater stamp wins and
/// equal stamps mean nothing is to be done, whatever the values. Time and id come from the caller.
struct SyncLedger {
    /// The stamp time of a setting that differed from its default before anything was stamped:
    /// it loses against every real stamp.
    static constexpr double unknownTime = 1.0;

    using Stamps = std::map<SyncedSetting, SyncStamp>;
    using Values = std::map<SyncedSetting, PropertyList>;
    /// The records read from iCloud; a setting whose key holds no record is absent.
    using Cloud = std::map<SyncedSetting, SyncRecord>;
    /// The record iCloud holds now for a setting, or nothing.
    using CloudLookup = std::function<std::optional<SyncRecord>(const SyncedSetting&)>;
    using NewID = std::function<std::string()>;

    struct SettingRecord {
        SyncedSetting setting;
        SyncRecord record;
        bool operator==(const SettingRecord&) const = default;
    };
    struct SettingValue {
        SyncedSetting setting;
        PropertyList value;
        bool operator==(const SettingValue&) const = default;
    };

    /// What to do with one record from iCloud.
    struct Incoming {
        /// Write this value into the local settings.
        struct Apply {
            PropertyList value;
            bool operator==(const Apply&) const = default;
        };
        /// The local value wins: write this record to iCloud.
        struct Upload {
            SyncRecord record;
            bool operator==(const Upload&) const = default;
        };
        struct Nothing {
            bool operator==(const Nothing&) const = default;
        };
        std::variant<Apply, Upload, Nothing> value;
        bool operator==(const Incoming&) const = default;
    };

    /// How synchronisation starts when it is turned on.
    struct TurnOn {
        /// This Mac and iCloud disagree on these settings; the user chooses which side to keep.
        struct Ask {
            std::vector<SyncedSetting> settings;
            bool operator==(const Ask&) const = default;
        };
        /// iCloud holds nothing usable.
        struct Upload {
            bool operator==(const Upload&) const = default;
        };
        /// Nothing needs the user: records merge by their stamps.
        struct Merge {
            bool operator==(const Merge&) const = default;
        };
        std::variant<Ask, Upload, Merge> value;
        bool operator==(const TurnOn&) const = default;
    };

    /// When this Mac took each stamp it holds that was more than a step ahead of its clock then (made here
    /// after one, or read from another Mac), by the clock's capped reading (`SyncClock::reading`): a change
    /// after such a stamp adds the time passed since, so that changes made apart after it keep the
    /// order they were made in. Any other needs none: the clock passes it anyway.
    using Taken = std::map<SyncStamp, double>;

    std::string macID;
    Stamps stamps;
    /// What the stamps stamp: each synced setting's value as the ledger was last saved. A setting
    /// that differs from it at the next start was changed and not stamped (the program stopped in
    /// between). Empty in a ledger an older version wrote.
    Values values;
    /// Of the settings' stamps, and of the snippets' and filing shortcuts' this Mac holds.
    Taken taken;

    /// Reads the local form {"mac", "stamps", "values", "taken"}. Unreadable stamp and taken
    /// entries are dropped one at a time; a missing or unreadable "mac" takes a new id from `newID` and keeps
    /// the stamps, and the caller must save the ledger so the id stays.
    static SyncLedger fromPropertyList(const std::optional<PropertyList>& stored, const NewID& newID);
    PropertyList propertyList() const;

    /// Notes that this Mac took `stamp` at `now`, unless it is at most a step ahead of the clock or
    /// noted already;
    /// answers whether it noted it.
    bool take(const SyncStamp& stamp, double now);
    /// How long ago on this Mac's clock `stamp` was taken; 0 when it was not noted.
    double sinceTaken(const SyncStamp& stamp, double now) const;
    /// Keeps of `taken` only the stamps of `held` and of the settings: the others are held no more.
    void keepTaken(const std::set<SyncStamp>& held);

    /// Keeps the values of `settings` as what the stamps stamp; the caller saves the ledger next.
    void recordValues(const KestrovaSettings& settings);
    /// At start, before `stampUntracked`: stamps as local changes the settings that differ from the
    /// values last recorded. They were saved, and the program stopped before it stamped them, when
    /// the settings were last written (`savedAt`, when known) and no later than `now`.
    void catchUp(const KestrovaSettings& settings, std::optional<double> savedAt, double now);
    /// Stamps every unstamped setting that differs from its default as (`unknownTime`, this Mac).
    void stampUntracked(const KestrovaSettings& settings);
    /// Stamps the settings that changed between `before` and `after` and answers the records to
    /// upload. A change iCloud already holds adopts the cloud's stamp and is not sent back; any
    /// other is stamped later than the stamp held and iCloud's record, whatever the clock says.
    std::vector<SettingRecord> localChange(const KestrovaSettings& before, const KestrovaSettings& after,
                                           const CloudLookup& cloud, bool syncing, double now);
    /// Decides one record that arrived from iCloud. A value this version cannot read is never
    /// applied and its stamp never adopted.
    Incoming incoming(const SyncedSetting& setting, const SyncRecord& record, const KestrovaSettings& local,
                      double now);
    /// Decides the first connection after synchronisation is turned on.
    TurnOn turnOn(const KestrovaSettings& local, const Cloud& cloud) const;
    /// The stamped settings iCloud has no record of; a record it cannot read counts as present.
    std::vector<SettingRecord> missing(const Cloud& cloud, const KestrovaSettings& local) const;
    /// Keeps this Mac's settings over the records of `cloud`: every setting stamped with one stamp,
    /// later than every stamp held here or there whatever the clock says, and answered as a record.
    std::vector<SettingRecord> replaceCloud(const KestrovaSettings& local, const Cloud& cloud, double now);
    /// Keeps iCloud's settings: adopts the stamp of every readable cloud record and answers its value.
    std::vector<SettingValue> takeCloud(const Cloud& cloud, double now);

    bool operator==(const SyncLedger&) const = default;

private:
    /// `SyncClock::changeTime` after the latest of `held`, with the time passed since it was taken.
    double changeTime(const std::vector<SyncStamp>& held, double now) const;
    const SyncStamp* stamp(const SyncedSetting& setting) const;
};

} // namespace kestrova
