/*
 * Answers calendar questions by asking the clock's civil calendar first and falling back to ICU on
 * a private copy of the clock's calendar. An empty civil answer therefore means "ask ICU", while
 * an empty ICU answer is the final none. Moments are seconds outside and milliseconds inside ICU,
 * and months count from 1 in CalendarDay but from 0 in ICU, so both are converted where ICU is
 * called. No state is kept between calls.
 */
#include "core/snooze/SnoozeCalendar.hpp"

#include <cmath>
#include <limits>

namespace kestrova::SnoozeCalendar {

namespace {
constexpr int32_t lastYear = 9999;

bool fitsInt32(int64_t value) {
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

bool setMoment(icu::Calendar& calendar, double moment) {
    if (!std::isfinite(moment)) {
        return false;
    }
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(moment * millisecondsPerSecond, status);
    return U_SUCCESS(status);
}

std::optional<double> momentOf(icu::Calendar& calendar) {
    UErrorCode status = U_ZERO_ERROR;
    const UDate milliseconds = calendar.getTime(status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return milliseconds / millisecondsPerSecond;
}

/// `adding` worked out on the clock's civil calendar where it answers as the calendar would.
std::optional<double> civilAdding(const SnoozeClock& clock, double moment, UCalendarDateFields field,
                                  int64_t count) {
    // Beyond this many months or years every answer lies out of reach anyway.
    constexpr int64_t reach = 200'000;
    const auto& civil = clock.civil();
    // The bounds on the count also keep the cast to int32_t and the sum with a month or year below
    // from overflowing.
    if (!civil || count < -reach || count > reach) {
        return std::nullopt;
    }
    if (field == UCAL_DATE) {
        return civil->addingDays(moment, count);
    }
    const auto start = civil->wallTime(moment);
    // A later day of the month may be cut to the end of a shorter month, which is left to ICU.
    // Adding none keeps the moment itself, with its fraction of a millisecond and the offset of a
    // repeated wall time, where reading its fields back would lose both.
    constexpr int32_t shortestMonth = 28;
    if ((field != UCAL_MONTH && field != UCAL_YEAR) || count == 0 || !start ||
        start->day.day > shortestMonth) {
        return std::nullopt;
    }
    // The month is not carried into the year here: month 11 plus 3 is handed on as 14.
    CalendarDay day = start->day;
    (field == UCAL_MONTH ? day.month : day.year) += static_cast<int32_t>(count);
    const auto end = civil->moment(day, start->hour, start->minute, start->second, start->millisecond);
    // The result counts only if the civil calendar can also read it back; otherwise ICU decides.
    return end && civil->wallTime(*end) ? end : std::nullopt;
}

std::optional<CalendarDay> dayOf(icu::Calendar& calendar) {
    UErrorCode status = U_ZERO_ERROR;
    CalendarDay day;
    day.year = calendar.get(UCAL_EXTENDED_YEAR, status);
    day.month = calendar.get(UCAL_MONTH, status) + 1;
    day.day = calendar.get(UCAL_DATE, status);
    // ICU calls do nothing once the status holds a failure, so one test after the three reads
    // covers them all.
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return day;
}
} // namespace

std::optional<int64_t> wholeMilliseconds(double moment) {
    // Beyond 2^53 milliseconds (some 285,000 years) a double no longer holds whole milliseconds.
    constexpr double reach = 9007199254740992.0;
    const double milliseconds = std::round(moment * millisecondsPerSecond);
    // Tested before the cast, because converting a double that int64_t cannot hold is undefined.
    // 1.0004 seconds rounds to 1000 milliseconds and passes.
    if (!std::isfinite(milliseconds) || std::fabs(milliseconds) > reach) {
        return std::nullopt;
    }
    return static_cast<int64_t>(milliseconds);
}

double seconds(int64_t milliseconds) {
    return static_cast<double>(milliseconds) / millisecondsPerSecond;
}

std::optional<WallTime> wallTime(const SnoozeClock& clock, double moment) {
    if (const auto time = clock.civil() ? clock.civil()->wallTime(moment) : std::nullopt) {
        return time;
    }
    const auto calendar = clock.copyOfCalendar();
    if (!setMoment(*calendar, moment)) {
        return std::nullopt;
    }
    const auto day = dayOf(*calendar);
    UErrorCode status = U_ZERO_ERROR;
    WallTime time;
    time.hour = calendar->get(UCAL_HOUR_OF_DAY, status);
    time.minute = calendar->get(UCAL_MINUTE, status);
    time.second = calendar->get(UCAL_SECOND, status);
    time.millisecond = calendar->get(UCAL_MILLISECOND, status);
    time.weekday = calendar->get(UCAL_DAY_OF_WEEK, status);
    if (!day || U_FAILURE(status)) {
        return std::nullopt;
    }
    time.day = *day;
    return time;
}

std::optional<double> moment(const SnoozeClock& clock, const CalendarDay& day, int32_t hour, int32_t minute) {
    if (const auto civil = clock.civil() ? clock.civil()->moment(day, hour, minute) : std::nullopt) {
        return civil;
    }
    const auto calendar = clock.copyOfCalendar();
    // Clears the time the copy came with, so that no old field, such as the weekday, competes with
    // the ones set here.
    calendar->clear();
    calendar->set(UCAL_EXTENDED_YEAR, day.year);
    calendar->set(UCAL_MONTH, day.month - 1);
    calendar->set(UCAL_DATE, day.day);
    calendar->set(UCAL_HOUR_OF_DAY, hour);
    calendar->set(UCAL_MINUTE, minute);
    calendar->set(UCAL_SECOND, 0);
    calendar->set(UCAL_MILLISECOND, 0);
    return momentOf(*calendar);
}

std::optional<CalendarDay> dayAfter(const SnoozeClock& clock, double moment, int64_t days) {
    std::optional<WallTime> start;
    if (clock.civil()) {
        // The clock has already worked out the wall time of now, so that is reused; if start stays
        // empty, ICU counts the days below.
        start = moment == clock.now() ? clock.today() : clock.civil()->wallTime(moment);
    }
    if (const auto day = start ? CivilCalendar::dayAfter(start->day, days) : std::nullopt) {
        return day;
    }
    const auto calendar = clock.copyOfCalendar();
    if (!setMoment(*calendar, moment)) {
        return std::nullopt;
    }
    // Counting in Julian days sidesteps days that are 23 or 25 hours long.
    UErrorCode status = U_ZERO_ERROR;
    const int64_t julianDay = int64_t{calendar->get(UCAL_JULIAN_DAY, status)} + days;
    if (U_FAILURE(status) || !fitsInt32(julianDay)) {
        return std::nullopt;
    }
    // With the other fields cleared, the Julian day alone decides the date that dayOf reads.
    calendar->clear();
    calendar->set(UCAL_JULIAN_DAY, static_cast<int32_t>(julianDay));
    return dayOf(*calendar);
}

std::optional<double> adding(const SnoozeClock& clock, double moment, UCalendarDateFields field,
                             int64_t count) {
    if (const auto civil = civilAdding(clock, moment, field, count)) {
        return civil;
    }
    const auto calendar = clock.copyOfCalendar();
    if (!fitsInt32(count) || !setMoment(*calendar, moment)) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    // ICU cuts a day the target month lacks to its last one: January 31 plus one month is February
    // 28 or 29.
    calendar->add(field, static_cast<int32_t>(count), status);
    const int32_t year = calendar->get(UCAL_EXTENDED_YEAR, status);
    if (U_FAILURE(status) || year < 1 || year > lastYear) {
        return std::nullopt;
    }
    return momentOf(*calendar);
}

int32_t daysLeftInWeek(const SnoozeClock& clock) {
    const auto& today = clock.today();
    const auto firstWeekday = clock.firstWeekday();
    if (!today || !firstWeekday) {
        // Without a known today or first weekday, a full week is assumed.
        return 7;
    }
    // With Monday (2) first and today Wednesday (4) this is 7 - (4 - 2 + 7) % 7 = 5; on Monday
    // itself it is 7, not 0. The added 7 keeps the remainder from going negative when today's
    // number is below the first weekday's.
    return 7 - (today->weekday - *firstWeekday + 7) % 7;
}

} // namespace kestrova::SnoozeCalendar
