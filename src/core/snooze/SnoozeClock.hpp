#pragma once

#include <memory>
#include <unicode/calendar.h>
#include <unicode/locid.h>

namespace kestrova {

/// The present moment and calendar of one snooze computation, so that parsing, presets and texts
/// agree with each other and can run against any fixed moment. The calendar carries the time zone.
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

    /// Whole calendar days from the day of `now` to the day of `moment` (negative for a past
    /// day); 0 when the calendar cannot tell.
    int dayOffset(double moment) const;

private:
    double now_;
    std::shared_ptr<const icu::Calendar> calendar_;
    icu::Locale locale_;
};

} // namespace kestrova
