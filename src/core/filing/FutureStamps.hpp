#pragma once

#include "core/filing/SyncStamp.hpp"

#include <map>
#include <string>

namespace kestrova {

/// Keeps stamps made by clocks that run ahead from overruling the edits made here. A stamp more
/// than a day ahead of this machine's clock is taken as made when this machine first read it under
/// its key, so it neither freezes the item for good nor reads as newer each time it is read again.
/// Pure: the time is passed in.
class FutureStamps {
public:
    /// How far ahead of this clock a stamp may lie before it is taken as made now.
    static constexpr double maxAhead = 86'400;
    /// How much later than the stamp it replaces a change made here is stamped at least: enough to
    /// survive a stored real's round trip.
    static constexpr double step = 0.001;

    struct Bounded {
        SyncStamp stamp;
        /// This far stamp was read under its key for the first time: worth one line in the log.
        bool firstSeen = false;
    };

    /// The time of a change made here at `now` to an item stamped `held` (nothing for a new item):
    /// later than `held` whatever this clock says, so the change wins over everything this machine
    /// has seen; a held stamp more than a day ahead is taken as now.
    static double changeTime(const SyncStamp* held, double now);
    /// Whether `stamp` lies more than a day ahead of `now`.
    static bool farAhead(const SyncStamp& stamp, double now);
    /// Takes `stamp` as made `now` when it lies more than a day ahead; whether it did.
    static bool takeAsNowIfFarAhead(SyncStamp& stamp, double now);

    /// The stamp this machine goes by for `stamp`, read under `key` at `now`.
    Bounded bounded(const std::string& key, const SyncStamp& stamp, double now);
    /// After this machine wrote `key`: a far stamp read there again is a new one.
    void forget(const std::string& key);

private:
    struct Sighting {
        SyncStamp stamp;
        double takenAt = 0;
    };
    std::map<std::string, Sighting> sightings_;
};

} // namespace kestrova
