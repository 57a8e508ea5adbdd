#pragma once

// How a change made here is stamped. Stamps are kept exactly as their machine wrote them, whatever
// its clock said; a change is stamped later than every stamp this machine holds for the item, so
// whoever changes an item after seeing another machine's change wins over it on every machine,
// however far any clock runs ahead or behind, and nothing needs remembering between starts.

#include "core/stamps/SyncStamp.hpp"

#include <vector>

namespace kestrova::SyncClock {

/// How much later than the stamp it replaces a change made here is stamped at least: enough to
/// survive a stored real's round trip.
inline constexpr double step = 0.001;

/// The latest a clock is read as, the start of the year 9998: a year short of `SyncStamp::tooLate`,
/// so that a clock run past the end leaves every change it stamps room for many later ones.
inline constexpr double latestReading = SyncStamp::tooLate - 365 * 86'400;

/// The clock's reading at `now` (seconds since 1970) as every stamp and every age of one takes it:
/// no later than `latestReading`, and 1970 for a reading that is no time.
double reading(double now);
/// The time of a change made here at `now` to an item stamped `held` (nothing for a new item, or a
/// stamp that is no time), which this machine took `sinceHeld` seconds ago on its own clock: the
/// later of the `reading` and `held` plus the time since it was taken, at least a step, or in the
/// last step a stamp may hold the next time a stamp can tell apart. So always a time
/// (`SyncStamp::isTime`) and later than `held`, save for the one greatest time a stamp may hold,
/// which nothing but a hand writes; and two changes made apart after a stamp ahead of both clocks
/// keep the order of those clocks.
double changeTime(const SyncStamp* held, double now, double sinceHeld = 0);
/// The latest of `held` that is a time; nothing when none is.
const SyncStamp* latest(const std::vector<SyncStamp>& held);

} // namespace kestrova::SyncClock
