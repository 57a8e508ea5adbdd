#include "core/snooze/SnoozeClock.hpp"

#include "core/snooze/SnoozeCalendar.hpp"
#include "core/snooze/SnoozeParser.hpp"

#include <cmath>
#include <optional>

namespace kestrova {

namespace {

/// The local Julian day number of `moment`: counting days this way sidesteps days that are 23 or
/// 25 hours long and days whose midnight a time-zone change skips.
std::optional<int> localDay(icu::Calendar& calendar, double moment) {
    if (!std::isfinite(moment)) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(moment * millisecondsPerSecond, status);
    const int day = calendar.get(UCAL_JULIAN_DAY, status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return day;
}
/// A wall time that occurs twice when the clocks go back reads as its first occurrence, so a
/// phrase and a preset for the same hour agree. Skipped wall times keep moving forward.
std::shared_ptr<const icu::Calendar> withEarlierRepeatedWallTime(const icu::Calendar& calendar) {
    std::shared_ptr<icu::Calendar> copy(calendar.clone());
    copy->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    return copy;
}
} // namespace

SnoozeClock::SnoozeClock(double now, const icu::Calendar& calendar, const icu::Locale& locale)
    : now_(now), calendar_(withEarlierRepeatedWallTime(calendar)), locale_(locale),
      civil_(CivilCalendar::of(*calendar_, now)) {
    if (civil_ && !civil_->wallTime(now_)) {
        civil_.reset(); // so that every civil answer counts from a civil today
    }
    today_ = SnoozeCalendar::wallTime(*this, now_);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t first = calendar_->getFirstDayOfWeek(status);
    if (U_SUCCESS(status)) {
        firstWeekday_ = first;
    }
    horizon_ = SnoozeCalendar::adding(*this, now_, UCAL_YEAR, SnoozeParser::horizonYears);
}

std::unique_ptr<icu::Calendar> SnoozeClock::copyOfCalendar() const {
    return std::unique_ptr<icu::Calendar>(calendar_->clone());
}

int SnoozeClock::dayOffset(double moment) const {
    const auto day = civil_ ? civil_->wallTime(moment) : std::nullopt;
    if (today_ && day) {
        return static_cast<int>(CivilCalendar::daysBetween(today_->day, day->day));
    }
    const auto calendar = copyOfCalendar();
    const auto today = localDay(*calendar, now_);
    const auto julianDay = localDay(*calendar, moment);
    if (!today || !julianDay) {
        return 0;
    }
    return *julianDay - *today;
}

} // namespace kestrova
