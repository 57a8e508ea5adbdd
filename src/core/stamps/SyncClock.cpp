#include "core/stamps/SyncClock.hpp"

#include <algorithm>
#include <cmath>

namespace kestrova::SyncClock {

double reading(double now) {
    // A clock that is no time at all reads as 1970, as if it had not been set.
    return now >= 0 ? std::min(now, latestReading) : 0.0;
}

double changeTime(const SyncStamp* held, double now, double sinceHeld) {
    const double clock = reading(now);
    if (!held || !SyncStamp::isTime(held->at)) {
        return clock;
    }
    // Ahead of the clock, the held stamp stands for the clock of the machine that made it: the time
    // passed here since it was taken keeps changes made apart after it in the order they were made.
    const double passed = std::isfinite(sinceHeld) ? std::max(sinceHeld, step) : step;
    double later = held->at + passed;
    if (!SyncStamp::isTime(later)) {
        later = held->at + step;
    }
    if (!SyncStamp::isTime(later)) {
        later = std::nextafter(held->at, SyncStamp::tooLate);
    }
    // Only the greatest time a stamp may hold has none after it; tied, the machines' ids decide.
    return std::max(clock, SyncStamp::isTime(later) ? later : held->at);
}

const SyncStamp* latest(const std::vector<SyncStamp>& held) {
    const SyncStamp* found = nullptr;
    for (const SyncStamp& stamp : held) {
        if (SyncStamp::isTime(stamp.at) && (!found || *found < stamp)) {
            found = &stamp;
        }
    }
    return found;
}

} // namespace kestrova::SyncClock
