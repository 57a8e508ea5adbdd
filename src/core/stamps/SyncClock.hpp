#pragma once

// How a change made here is stamped. Stamps are kept exactly as their machine wrote them, whatever
// its clock said; a change is stamped later than every stamp this machine holds for the item, so
// whoever changes an item after seeing another machine's change wins over it on every machine,
// however far any clock runs ahead or behind, and nothing needs remembering between starts.

#include "core/stamps/SyncStamp.hpp"

#include <vector>

namespace kestrova::SyncClock {

/// How much later than the stamp it replaces a change made here is stamped at least: enough to
/// survive a stored real's round trip, and to move every time before `SyncStamp::tooLate`.
inline constexpr double step = 0.001;

/// The time of a change made here at `now` (seconds since 1970) to an item stamped `held` (nothing
/// for a new item): the later of `now` and `held` plus a step, so never earlier than what this
/// machine has seen. Always a time (`SyncStamp::isTime`): an item held at the latest time a stamp
/// may hold can only be tied, and then the machines' ids decide.
double changeTime(const SyncStamp* held, double now);
/// The time of a change made here at `now` to an item of which this machine holds every one of
/// `held` (its own stamp, the store's record's): `changeTime` after the latest of them.
double changeTime(const std::vector<SyncStamp>& held, double now);

} // namespace kestrova::SyncClock
