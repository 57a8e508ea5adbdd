#pragma once

#include "core/snooze/SnoozeClock.hpp"

#include <optional>
#include <string>
#include <string_view>

/// Turns what the user typed into the snooze picker into one moment: a shorthand ("2h", "in 3
/// days") or a date phrase ("tomorrow 9am"), both through one guard. Reads the time only from the
/// clock it is given.
namespace kestrova::SnoozeParser {

/// A result must lie at least this many seconds after the clock's present moment.
inline constexpr double minimumLead = 60;
/// A result must not lie later than this many calendar years after the present moment.
inline constexpr int horizonYears = 10;
/// The hour of a phrase that names a day but no time (minute 0).
inline constexpr int defaultHour = 8;

/// Lower case, white space runs made single spaces, none at either end.
std::string normalize(std::string_view text);
/// The snooze moment `text` means, or none.
std::optional<double> parse(std::string_view text, const SnoozeClock& clock);
/// `moment` rounded up to a whole minute, or none when that is under a minute ahead of the clock
/// or beyond the horizon.
std::optional<double> guarded(std::optional<double> moment, const SnoozeClock& clock);

} // namespace kestrova::SnoozeParser
