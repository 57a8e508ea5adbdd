#include "core/stamps/SyncClock.hpp"

#include <algorithm>
#include <cmath>

namespace kestrova::SyncClock {

double changeTime(const SyncStamp* held, double now) {
    const double later = held ? std::max(now, held->at + step) : now;
    // The greatest time a stamp may hold.
    const double latest = std::nextafter(SyncStamp::tooLate, 0.0);
    return std::clamp(later, 0.0, latest);
}

double changeTime(const std::vector<SyncStamp>& held, double now) {
    const auto latest = std::max_element(held.begin(), held.end());
    return changeTime(latest == held.end() ? nullptr : &*latest, now);
}

} // namespace kestrova::SyncClock
