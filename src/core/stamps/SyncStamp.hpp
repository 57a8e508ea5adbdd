#pragma once

#include "core/support/PropertyList.hpp"

#include <compare>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace kestrova {

/// When a synced value last changed and which Mac changed it. Stamps are ordered by time, then
/// by Mac id in code point order; the greater stamp wins a conflict between two Macs.
struct SyncStamp {
    /// Seconds since 1970.
    double at = 0;
    /// The id of the Mac that made the change.
    std::string by;

    /// The start of the year 10000 UTC.
    static constexpr double endOfTime = 253'402'300'800;
    /// A year before `endOfTime`, the start of the year 9999: no stamp is this late, nor within two
    /// of a change's steps (`SyncClock::step`) before it. Only a hand writes a stamp there, as the
    /// clock is read a year short of it; refused, such a stamp is written over, where one kept would
    /// be passed by ever smaller steps until every change over it tied and lost on the Mac id.
    static constexpr double tooLate = endOfTime - 365 * 86'400;

    /// Whether `at` is a time a stamp may hold: finite, not before 1970 and more than two steps
    /// before `tooLate`.
    static bool isTime(double at);
    /// The stamp a stored record holds as "at" and "by"; nothing unless "at" is a number (integer
    /// or real, never a boolean) that `isTime` and "by" a string. Other keys are ignored.
    static std::optional<SyncStamp> fromPropertyList(const PropertyList& record);
    /// The "at" of a record whose "by" is a string but whose "at" is a number that is no time: a
    /// damaged stamp, worth telling; nothing for any other record.
    static std::optional<double> damagedTime(const PropertyList& record);

    bool operator==(const SyncStamp&) const = default;
    std::partial_ordering operator<=>(const SyncStamp&) const = default;
};

} // namespace kestrova

template <> struct std::hash<kestrova::SyncStamp> {
    std::size_t operator()(const kestrova::SyncStamp& stamp) const noexcept {
        return std::hash<double>{}(stamp.at) * 31 + std::hash<std::string>{}(stamp.by);
    }
};
