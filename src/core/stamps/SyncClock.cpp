#include "core/stamps/SyncClock.hpp"

#include <algorithm>
#include <cmath>

namespace kestrova::SyncClock {

double changeTime(const SyncStamp* held, double now) {
    // A clock that is no time at all reads as 1970, as if it had not been set.
    const double reading = now >= 0 ? std::min(now, latestReading) : 0.0;
    if (!held || !SyncStamp::isTime(held->at)) {
        return reading;
    }
    double later = held->at + step;
    if (!SyncStamp::isTime(later)) {
        later = std::nextafter(held->at, SyncStamp::tooLate);
    }
    // Only the greatest time a stamp may hold has none after it; tied, the machines' ids decide.
    return std::max(reading, SyncStamp::isTime(later) ? later : held->at);
}

double changeTime(const std::vector<SyncStamp>& held, double now) {
    const SyncStamp* latest = nullptr;
    for (const SyncStamp& stamp : held) {
        if (SyncStamp::isTime(stamp.at) && (!latest || *latest < stamp)) {
            latest = &stamp;
        }
    }
    return changeTime(latest, now);
}

} // namespace kestrova::SyncClock
