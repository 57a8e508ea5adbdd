#pragma once

// Fixed snooze clocks for tests, built from a wall time in a named zone, and readable wall-time
// texts of moments.

#include "core/snooze/SnoozeCalendar.hpp"
#include "core/snooze/SnoozeClock.hpp"

#include <fmt/format.h>
#include <memory>
#include <optional>
#include <string>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace kestrova::testing {

inline std::unique_ptr<icu::Calendar> calendarIn(const char* zone, const char* locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::TimeZone::createTimeZone(zone), icu::Locale(locale), status));
    return U_SUCCESS(status) ? std::move(calendar) : nullptr;
}

/// Seconds since 1970 of a wall time in `zone`; a repeated wall time gives its first occurrence.
inline double wallMoment(const char* zone, int year, int month, int day, int hour, int minute,
                         double second = 0) {
    const auto calendar = calendarIn(zone, "en_US");
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    calendar->clear();
    calendar->set(year, month - 1, day, hour, minute, 0);
    UErrorCode status = U_ZERO_ERROR;
    return calendar->getTime(status) / 1000.0 + second;
}

inline double utcMoment(int year, int month, int day, int hour, int minute, double second = 0) {
    return wallMoment("UTC", year, month, day, hour, minute, second);
}

/// A clock at a wall time in `zone` with `locale` (the calendar's too).
inline SnoozeClock clockAt(const char* zone, const char* locale, int year, int month, int day, int hour,
                           int minute, double second = 0) {
    return SnoozeClock(wallMoment(zone, year, month, day, hour, minute, second), *calendarIn(zone, locale),
                       icu::Locale(locale));
}

/// A clock in New York with en_US at a wall time there.
inline SnoozeClock newYorkAt(int year, int month, int day, int hour, int minute, double second = 0) {
    return clockAt("America/New_York", "en_US", year, month, day, hour, minute, second);
}

/// "2024-03-07 09:00" in the clock's zone, or "none".
inline std::string wallText(std::optional<double> moment, const SnoozeClock& clock) {
    const auto time = moment ? SnoozeCalendar::wallTime(clock, *moment) : std::nullopt;
    if (!time) {
        return "none";
    }
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", time->day.year, time->day.month, time->day.day,
                       time->hour, time->minute);
}

} // namespace kestrova::testing
