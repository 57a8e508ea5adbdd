/*
 * Converts between moments and wall times with day-number arithmetic and a small table of zone
 * offsets. CivilCalendar::of accepts or refuses an ICU calendar, copies its zone and fills the
 * table, which is only read after that. wallTime adds the offset found for a moment and splits the
 * sum into fields, while moment goes the other way through offsetFromLocal. Both fall back to the
 * zone itself when the table cannot settle the question. Public calls take and give moments in
 * seconds; the offsets and the table are in milliseconds.
 */
#include "core/snooze/CivilCalendar.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string_view>
#include <unicode/gregocal.h>
#include <unicode/tzrule.h>
#include <unicode/tztrans.h>

namespace kestrova {

namespace {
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
    // Division rounds toward zero, so negative month counts are shifted first to round down: -1
    // becomes (-1 - 11) / 12 = -1, and the month comes out as 12. Month 0 of 2024 likewise gives
    // December 2023.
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
    // In a gap the offsets trade places: with clocks going from 2:00 to 3:00, a wall time of 2:30
    // read with the offset before the change is 3:30 and with the one after it 1:30, so the first
    // moment needs the latter.
    return option == UCAL_WALLTIME_FIRST ? UCAL_TZ_LOCAL_LATTER : UCAL_TZ_LOCAL_FORMER;
}
} // namespace

std::optional<CivilCalendar> CivilCalendar::of(const icu::Calendar& calendar, double now) {
    const auto* gregorian = dynamic_cast<const icu::GregorianCalendar*>(&calendar);
    const double firstMoment = std::chrono::duration<double, std::milli>(
                                   Days{firstYear / std::chrono::January / 1}.time_since_epoch())
                                   .count();
    // The cast alone is not enough, as ICU derives other calendars, the Buddhist one for example,
    // from GregorianCalendar. Moving to the next valid time is refused because neither offset
    // option expresses it.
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
    CivilCalendar civil(std::move(basic), skippedOption(calendar.getSkippedWallTimeOption()),
                        repeatedOption(calendar.getRepeatedWallTimeOption()));
    civil.spans_ = spansAround(*civil.zone_, now * millisecondsPerSecond);
    return civil;
}

std::shared_ptr<const std::vector<CivilCalendar::Span>>
CivilCalendar::spansAround(const icu::BasicTimeZone& zone, double now) {
    constexpr double before = 2 * millisecondsPerDay;
    constexpr double after = 400 * millisecondsPerDay;
    auto spans = std::make_shared<std::vector<Span>>();
    // An empty table is valid: spanAt and offsetFromLocal then find nothing in it and the lookups
    // go to the zone.
    if (!std::isfinite(now)) {
        return spans;
    }
    double start = now - before;
    UErrorCode status = U_ZERO_ERROR;
    int32_t rawOffset = 0;
    int32_t savingsOffset = 0;
    zone.getOffset(start, false, rawOffset, savingsOffset, status);
    if (U_FAILURE(status)) {
        return spans;
    }
    spans->push_back(Span{start, rawOffset + savingsOffset});
    icu::TimeZoneTransition transition;
    // Passing false asks for a transition strictly after start, so each pass moves on instead of
    // finding the same change again.
    while (zone.getNextTransition(start, false, transition) && transition.getTime() < now + after &&
           transition.getTo() != nullptr) {
        start = transition.getTime();
        spans->push_back(
            Span{start, transition.getTo()->getRawOffset() + transition.getTo()->getDSTSavings()});
    }
    spans->push_back(Span{now + after, 0});
    return spans;
}

const CivilCalendar::Span* CivilCalendar::spanAt(double milliseconds) const {
    if (spans_->size() < 2 || milliseconds < spans_->front().start || milliseconds >= spans_->back().start) {
        return nullptr;
    }
    // Finds the first span starting after the moment, so a moment exactly on a change belongs to
    // the new span. The check above rules out begin(), which makes stepping back one valid.
    const auto after = std::upper_bound(spans_->begin(), spans_->end(), milliseconds,
                                        [](double value, const Span& span) { return value < span.start; });
    return &*(after - 1);
}

std::optional<int32_t> CivilCalendar::offsetAt(double milliseconds) const {
    if (const Span* span = spanAt(milliseconds)) {
        return span->offset;
    }
    UErrorCode status = U_ZERO_ERROR;
    int32_t rawOffset = 0;
    int32_t savingsOffset = 0;
    zone_->getOffset(milliseconds, false, rawOffset, savingsOffset, status);
    return U_SUCCESS(status) ? std::optional(rawOffset + savingsOffset) : std::nullopt;
}

std::optional<int32_t> CivilCalendar::offsetFromLocal(double wall) const {
    // A wall time has one moment unless the clocks skip or repeat it; only then is the zone asked
    // which one the calendar means.
    std::optional<int32_t> only;
    int count = 0;
    // Each offset is tried and kept if the moment it gives falls inside its own span. A 1:30
    // repeated when clocks go back from 2:00 to 1:00 fits two spans, and a 2:30 skipped in spring
    // fits none.
    for (std::size_t index = 0; index + 1 < spans_->size(); ++index) {
        const double moment = wall - (*spans_)[index].offset;
        if (moment >= (*spans_)[index].start && moment < (*spans_)[index + 1].start) {
            only = (*spans_)[index].offset;
            ++count;
        }
    }
    // A change just outside the table could also skip or repeat this wall time, so a single fit is
    // believed only with a day of known spans on both sides.
    constexpr double margin = millisecondsPerDay;
    if (count == 1 && spanAt(wall - *only - margin) && spanAt(wall - *only + margin)) {
        return only;
    }
    UErrorCode status = U_ZERO_ERROR;
    int32_t rawOffset = 0;
    int32_t savingsOffset = 0;
    zone_->getOffsetFromLocal(wall, skipped_, repeated_, rawOffset, savingsOffset, status);
    return U_SUCCESS(status) ? std::optional(rawOffset + savingsOffset) : std::nullopt;
}

std::optional<WallTime> CivilCalendar::wallTime(double moment) const {
    if (!std::isfinite(moment)) {
        return std::nullopt;
    }
    // The same steps, in the same floating point, as the calendar's own field computation.
    double local = moment * millisecondsPerSecond;
    const auto offset = offsetAt(local);
    if (!offset) {
        return std::nullopt;
    }
    local += *offset;
    // Rounding down keeps the time of day from going negative before 1970: a local time of -1 ms
    // is day -1 with 86,399,999 ms left, or 23:59:59.999.
    const double dayCount = std::floor(local / millisecondsPerDay);
    if (std::fabs(dayCount) > 1e7) {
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

std::optional<double> CivilCalendar::moment(const CalendarDay& day, int32_t hour, int32_t minute,
                                            int32_t second, int32_t millisecond) const {
    if (day.year < static_cast<int>(firstYear) || day.year > static_cast<int>(lastYear)) {
        return std::nullopt;
    }
    const Days number = dayNumber(day);
    // The rolled-over day is tested again, since 32 December 9999 has a valid year but lands in
    // 10000.
    if (!isWithinReach(number)) {
        return std::nullopt;
    }
    const double wall = static_cast<double>(number.time_since_epoch().count()) * millisecondsPerDay +
                        (hour * millisecondsPerHour + minute * millisecondsPerMinute +
                         second * millisecondsPerSecond + millisecond);
    const auto offset = offsetFromLocal(wall);
    if (!offset) {
        return std::nullopt;
    }
    return (wall - *offset) / millisecondsPerSecond;
}

std::optional<double> CivilCalendar::addingDays(double moment, int64_t days) const {
    const double start = moment * millisecondsPerSecond;
    const double end = start + static_cast<double>(days) * millisecondsPerDay;
    const auto before = offsetAt(start);
    const auto after = offsetAt(end);
    // A failed lookup of the second offset also differs from the first, so it ends here too.
    // wallTime is called only to test that the end lies within the supported years.
    if (!before || before != after || !wallTime(end / millisecondsPerSecond)) {
        return std::nullopt;
    }
    return end / millisecondsPerSecond;
}

std::optional<CalendarDay> CivilCalendar::dayAfter(const CalendarDay& day, int64_t days) {
    // Limits the count before it is added, so a huge value cannot overflow the day sum.
    constexpr int64_t reach = 10'000'000;
    if (days < -reach || days > reach) {
        return std::nullopt;
    }
    return calendarDay(dayNumber(day) + std::chrono::days{days});
}

// Negative when the second day is the earlier one; clock changes play no part. 28 February to 1
// March 2024 gives 2.
int64_t CivilCalendar::daysBetween(const CalendarDay& from, const CalendarDay& to) {
    return (dayNumber(to) - dayNumber(from)).count();
}

} // namespace kestrova
