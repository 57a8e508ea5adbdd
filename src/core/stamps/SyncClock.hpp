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
/// later of the `reading` and `held` plus the time since it was taken, at least a step. So later
/// than `held`, and two changes made apart after a stamp ahead of both clocks keep the order of
/// those clocks. Within the last step before a stamp has no room, it is the step after `held`,
/// which is no time: as every stamp a change could not pass, every machine takes it for none.
double changeTime(const SyncStamp* held, double now, double sinceHeld = 0);
/// The latest of `held` that is a time; nothing when none is.
const SyncStamp* latest(const std::vector<SyncStamp>& held);

} // namespace kestrova::SyncClock
