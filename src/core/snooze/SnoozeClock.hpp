#pragma once

#include "core/snooze/CivilCalendar.hpp"
#include "core/snooze/WallTime.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <unicode/calendar.h>
#include <unicode/locid.h>

namespace kestrova {

/// The present moment and calendar of one snooze computation, so that parsing, presets and texts
/// agree with each other and can run against any fixed moment. The calendar carries the time zone.
/// What depends only on the present moment is worked out once, when the clock is made; a clock
/// never changes after that, so copies may be read on several threads.
class SnoozeClock {
public:
    /// `now` in seconds since 1970. The calendar is copied; the caller's stays untouched.
    SnoozeClock(double now, const icu::Calendar& calendar, const icu::Locale& locale);

    double now() const { return now_; }
    /// The calendar with its time zone. ICU calendars change state when asked anything, so
    /// callers work on a copy (`copyOfCalendar`).
    const icu::Calendar& calendar() const { return *calendar_; }
    std::unique_ptr<icu::Calendar> copyOfCalendar() const;
    const icu::Locale& locale() const { return locale_; }
    /// The calendar's answers without a copy of it, where it can give them.
    const std::optional<CivilCalendar>& civil() const { return civil_; }

    /// The wall time of `now`; none when the calendar cannot tell.
    const std::optional<WallTime>& today() const { return today_; }
    /// The first weekday of the calendar's locale, 1 (Sunday) to 7; none when ICU cannot tell.
    std::optional<int32_t> firstWeekday() const { return firstWeekday_; }
    /// The latest moment a snooze may name: `SnoozeParser::horizonYears` calendar years after
    /// `now`; none when the calendar cannot compute it.
    std::optional<double> horizon() const { return horizon_; }

    /// Whole calendar days from the day of `now` to the day of `moment` (negative for a past
    /// day); 0 when the calendar cannot tell.
    int dayOffset(double moment) const;

private:
    double now_;
    std::shared_ptr<const icu::Calendar> calendar_;
    icu::Locale locale_;
    std::optional<CivilCalendar> civil_;
    std::optional<WallTime> today_;
    std::optional<int32_t> firstWeekday_;
    std::optional<double> horizon_;
};

} // namespace kestrova
