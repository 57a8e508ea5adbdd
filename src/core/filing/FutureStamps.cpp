/*
 * Limits how far a stamp can run ahead of this clock: farAhead decides for the other functions,
 * and only bounded and forget touch the remembered sightings.
 */
#include "core/filing/FutureStamps.hpp"

#include <algorithm>

namespace kestrova {

double FutureStamps::changeTime(const SyncStamp* held, double now) {
    if (!held) {
        return now;
    }
    const double heldAt = farAhead(*held, now) ? now : held->at;
    // With a held time of 100, now 90 gives 100.001 and now 200 gives 200.
    return std::max(now, heldAt + step);
}

bool FutureStamps::farAhead(const SyncStamp& stamp, double now) {
    return stamp.at - now > maxAhead;
}

bool FutureStamps::takeAsNowIfFarAhead(SyncStamp& stamp, double now) {
    if (!farAhead(stamp, now)) {
        return false;
    }
    stamp.at = now;
    return true;
}

FutureStamps::Bounded FutureStamps::bounded(const std::string& key, const SyncStamp& stamp, double now) {
    if (!farAhead(stamp, now)) {
        sightings_.erase(key);
        return {stamp, false};
    }
    // An existing sighting is left alone, so rereading the same stamp keeps its first takenAt
    // instead of moving with now.
    const auto [sighting, firstSeen] = sightings_.try_emplace(key, Sighting{stamp, now});
    if (!firstSeen && sighting->second.stamp != stamp) {
        sighting->second = {stamp, now};
        return {{now, stamp.by}, true};
    }
    return {{sighting->second.takenAt, stamp.by}, firstSeen};
}

void FutureStamps::forget(const std::string& key) {
    sightings_.erase(key);
}

} // namespace kestrova
