#pragma once

namespace kestrova::SnoozeParser {

/// A result must lie at least this many seconds after the clock's present moment.
inline constexpr double minimumLead = 60;
/// A result must not lie later than this many calendar years after the present moment.
inline constexpr int horizonYears = 10;
/// The hour of a phrase that names a day but no time (minute 0).
inline constexpr int defaultHour = 8;

} // namespace kestrova::SnoozeParser
