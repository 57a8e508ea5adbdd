#pragma once

#include "core/snooze/SnoozeClock.hpp"
#include "core/snooze/WallTime.hpp"

#include <cstdint>
#include <optional>
#include <unicode/ucal.h>

namespace kestrova {

/// The calendar questions every snooze computation asks, of the clock's civil calendar where it
/// answers and else of a copy of the clock's calendar, never of the process's. Every answer is
/// none when ICU cannot give it.
namespace SnoozeCalendar {

/// `moment` rounded to whole milliseconds, the calendar's resolution, so floating-point noise
/// never counts as a second or a minute; none when it is not finite or out of reach.
std::optional<int64_t> wholeMilliseconds(double moment);
/// Milliseconds since 1970 as seconds.
double seconds(int64_t milliseconds);

std::optional<WallTime> wallTime(const SnoozeClock& clock, double moment);
/// `day` at `hour`:`minute`:00. A day that does not exist rolls over (February 30 is March 1 or 2).
std::optional<double> moment(const SnoozeClock& clock, const CalendarDay& day, int32_t hour, int32_t minute);
/// The day `days` calendar days after the day of `moment`.
std::optional<CalendarDay> dayAfter(const SnoozeClock& clock, double moment, int64_t days);
/// `count` of `field` added to `moment` in one calendar addition that keeps the wall time; none
/// when ICU fails or the year leaves 1 to 9999.
std::optional<double> adding(const SnoozeClock& clock, double moment, UCalendarDateFields field,
                             int64_t count);
/// Days from today to the first day of the next week, 1 to 7, by the first weekday of the
/// calendar's locale.
int32_t daysLeftInWeek(const SnoozeClock& clock);

} // namespace SnoozeCalendar
} // namespace kestrova
