#include "core/snooze/CivilCalendar.hpp"

#include <chrono>
#include <cmath>
#include <string_view>
#include <unicode/gregocal.h>

namespace kestrova {

namespace {
constexpr double millisecondsPerSecond = 1000.0;
constexpr double millisecondsPerDay = 86'400'000.0;
constexpr double millisecondsPerHour = 3'600'000.0;
constexpr double millisecondsPerMinute = 60'000.0;
constexpr int32_t monthsPerYear = 12;

/// Years in which the civil arithmetic and the ICU calendar agree.
constexpr std::chrono::year firstYear{1600};
constexpr std::chrono::year lastYear{9999};

using Days = std::chrono::sys_days;

Days dayNumber(const CalendarDay& day) {
    // Days past the end of the month carry into the next, as in the lenient calendar.
    using namespace std::chrono;
    const int64_t months = int64_t{day.year} * monthsPerYear + (day.month - 1);
    const int64_t yearOfMonth = (months >= 0 ? months : months - (monthsPerYear - 1)) / monthsPerYear;
    const auto monthOfYear = static_cast<unsigned>(months - yearOfMonth * monthsPerYear + 1);
    return Days{year{static_cast<int>(yearOfMonth)} / month{monthOfYear} / 1} + days{day.day - 1};
}

bool isWithinReach(Days day) {
    const std::chrono::year year = std::chrono::year_month_day{day}.year();
    return year >= firstYear && year <= lastYear;
}

/// `day` as a calendar day, or none outside the years of agreement.
std::optional<CalendarDay> calendarDay(Days day) {
    if (!isWithinReach(day)) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{day};
    return CalendarDay{static_cast<int>(date.year()), static_cast<int32_t>(unsigned{date.month()}),
                       static_cast<int32_t>(unsigned{date.day()})};
}

/// The options ICU's calendar passes its zone when it turns a wall time into a moment.
UTimeZoneLocalOption repeatedOption(UCalendarWallTimeOption option) {
    return option == UCAL_WALLTIME_FIRST ? UCAL_TZ_LOCAL_FORMER : UCAL_TZ_LOCAL_LATTER;
}
UTimeZoneLocalOption skippedOption(UCalendarWallTimeOption option) {
    return option == UCAL_WALLTIME_FIRST ? UCAL_TZ_LOCAL_LATTER : UCAL_TZ_LOCAL_FORMER;
}
} // namespace

std::optional<CivilCalendar> CivilCalendar::of(const icu::Calendar& calendar) {
    const auto* gregorian = dynamic_cast<const icu::GregorianCalendar*>(&calendar);
    const double firstMoment = std::chrono::duration<double, std::milli>(
                                   Days{firstYear / std::chrono::January / 1}.time_since_epoch())
                                   .count();
    if (!gregorian || std::string_view(calendar.getType()) != "gregorian" || !calendar.isLenient() ||
        gregorian->getGregorianChange() >= firstMoment ||
        calendar.getSkippedWallTimeOption() == UCAL_WALLTIME_NEXT_VALID) {
        return std::nullopt;
    }
    std::shared_ptr<const icu::TimeZone> zone(calendar.getTimeZone().clone());
    auto basic = std::dynamic_pointer_cast<const icu::BasicTimeZone>(zone);
    if (!basic) {
        return std::nullopt;
    }
    return CivilCalendar(std::move(basic), skippedOption(calendar.getSkippedWallTimeOption()),
                         repeatedOption(calendar.getRepeatedWallTimeOption()));
}

std::optional<WallTime> CivilCalendar::wallTime(double moment) const {
    if (!std::isfinite(moment)) {
        return std::nullopt;
    }
    // The same steps, in the same floating point, as the calendar's own field computation.
    double local = moment * millisecondsPerSecond;
    UErrorCode status = U_ZERO_ERROR;
    int32_t rawOffset = 0;
    int32_t savingsOffset = 0;
    zone_->getOffset(local, false, rawOffset, savingsOffset, status);
    local += rawOffset + savingsOffset;
    const double dayCount = std::floor(local / millisecondsPerDay);
    if (U_FAILURE(status) || std::fabs(dayCount) > 1e7) {
        return std::nullopt;
    }
    const Days day{std::chrono::days{static_cast<int64_t>(dayCount)}};
    const auto civil = calendarDay(day);
    if (!civil) {
        return std::nullopt;
    }
    auto inDay = static_cast<int32_t>(local - dayCount * millisecondsPerDay);
    WallTime time;
    time.day = *civil;
    time.millisecond = inDay % 1000;
    inDay /= 1000;
    time.second = inDay % 60;
    inDay /= 60;
    time.minute = inDay % 60;
    time.hour = inDay / 60;
    time.weekday = static_cast<int32_t>(std::chrono::weekday{day}.c_encoding()) + 1;
    return time;
}

std::optional<double> CivilCalendar::moment(const CalendarDay& day, int32_t hour, int32_t minute) const {
    if (day.year < static_cast<int>(firstYear) || day.year > static_cast<int>(lastYear)) {
        return std::nullopt;
    }
    const Days number = dayNumber(day);
    if (!isWithinReach(number)) {
        return std::nullopt;
    }
    const double wall = static_cast<double>(number.time_since_epoch().count()) * millisecondsPerDay +
                        (hour * millisecondsPerHour + minute * millisecondsPerMinute);
    UErrorCode status = U_ZERO_ERROR;
    int32_t rawOffset = 0;
    int32_t savingsOffset = 0;
    zone_->getOffsetFromLocal(wall, skipped_, repeated_, rawOffset, savingsOffset, status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return (wall - (rawOffset + savingsOffset)) / millisecondsPerSecond;
}

std::optional<CalendarDay> CivilCalendar::dayAfter(const CalendarDay& day, int64_t days) {
    constexpr int64_t reach = 10'000'000;
    if (days < -reach || days > reach) {
        return std::nullopt;
    }
    return calendarDay(dayNumber(day) + std::chrono::days{days});
}

int64_t CivilCalendar::daysBetween(const CalendarDay& from, const CalendarDay& to) {
    return (dayNumber(to) - dayNumber(from)).count();
}

} // namespace kestrova
