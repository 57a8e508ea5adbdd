/*
 * Decides which times a stamp may hold and reads stamps out of stored records. `fromPropertyList`
 * and `damagedTime` split on `isTime`, so no record gets a result from both.
 */
#include "core/stamps/SyncStamp.hpp"

#include "core/stamps/SyncClock.hpp"

#include <cmath>

namespace kestrova {

bool SyncStamp::isTime(double at) {
    return std::isfinite(at) && at >= 0 && at < tooLate - 2 * SyncClock::step;
}

std::optional<SyncStamp> SyncStamp::fromPropertyList(const PropertyList& record) {
    const PropertyList* at = record.find("at");
    const PropertyList* by = record.find("by");
    const std::optional<double> time = at ? at->number() : std::nullopt;
    if (!time || !isTime(*time) || !by || !by->string()) {
        return std::nullopt;
    }
    return SyncStamp{*time, *by->string()};
}

std::optional<double> SyncStamp::damagedTime(const PropertyList& record) {
    const PropertyList* at = record.find("at");
    const PropertyList* by = record.find("by");
    const std::optional<double> time = at ? at->number() : std::nullopt;
    // A missing or non-numeric "at" gives nothing here; a number such as -5 is returned as
    // damaged.
    if (!time || isTime(*time) || !by || !by->string()) {
        return std::nullopt;
    }
    return time;
}

} // namespace kestrova
