/*
 * Works out which preset snoozes can be offered at the clock's present moment, and when each would
 * end. `available` walks the ids in declaration order, asks `date` for the moment and pairs it
 * with `title`; an id without a moment drops out, save the one that leaves the choice to a dialog.
 * Nothing is kept between calls, so the list must be asked for again as time passes.
 */
#include "core/snooze/SnoozePresets.hpp"

#include "core/snooze/SnoozeCalendar.hpp"

#include <cstdint>

namespace kestrova::SnoozePresets {

namespace {
constexpr int32_t morningHour = 8;
constexpr int32_t eveningHour = 18;
constexpr int32_t lastAfternoonHour = 15;
constexpr int32_t lastEveningHour = 20;
constexpr int32_t laterTodayLead = 3;
constexpr int32_t minutesPerHour = 60;
constexpr int32_t minutesPerDay = 1440;
constexpr int32_t laterTodayStep = 30;
constexpr int32_t saturday = 7;
constexpr int32_t monday = 2;

// Steps by calendar day and then sets the time, rather than adding 24 hours, so the hour asked for
// holds across a clock change. None if either step fails.
std::optional<double> dayAt(const SnoozeClock& clock, int64_t daysAfterToday, int32_t hour, int32_t minute) {
    const auto day = SnoozeCalendar::dayAfter(clock, clock.now(), daysAfterToday);
    return day ? SnoozeCalendar::moment(clock, *day, hour, minute) : std::nullopt;
}

/// Days from today to the next `weekday`, 1 to 7: on that weekday itself, a week.
int32_t daysToNext(int32_t weekday, int32_t today) {
    // Adding 7 keeps the remainder from going negative: from Saturday (7) to Monday (2) it is (2 -
    // 7 + 7) % 7 = 2.
    const int32_t days = (weekday - today + 7) % 7;
    return days == 0 ? 7 : days;
}

/// 18:00 until 16:00; then three hours on, rounded up to the half hour, while that stays today.
std::optional<double> laterToday(const SnoozeClock& clock) {
    const auto milliseconds = SnoozeCalendar::wholeMilliseconds(clock.now());
    const auto now =
        milliseconds ? SnoozeCalendar::wallTime(clock, SnoozeCalendar::seconds(*milliseconds)) : std::nullopt;
    if (!now || now->hour > lastEveningHour) {
        return std::nullopt;
    }
    if (now->hour <= lastAfternoonHour) {
        return SnoozeCalendar::moment(clock, now->day, eveningHour, 0);
    }
    const auto later =
        SnoozeCalendar::adding(clock, SnoozeCalendar::seconds(*milliseconds), UCAL_HOUR, laterTodayLead);
    const auto wall = later ? SnoozeCalendar::wallTime(clock, *later) : std::nullopt;
    // The hour check above does not prove the same day: if the clocks go forward in between, 20:30
    // plus three hours lands on tomorrow.
    if (!wall || wall->day != now->day) {
        return std::nullopt;
    }
    int32_t minutes = wall->hour * minutesPerHour + wall->minute;
    // A begun minute counts as a whole one. Without this, 16:30:20 would give 19:30, less than
    // three hours away; with it, 1171 minutes round up to 20:00.
    if (wall->second != 0 || wall->millisecond != 0) {
        ++minutes;
    }
    // Integer division rounds up to the step: 19:10 is 1150, and 1179 / 30 * 30 = 1170, or 19:30.
    // An exact half hour stays put.
    minutes = (minutes + laterTodayStep - 1) / laterTodayStep * laterTodayStep;
    // From 20:31 the sum is 23:31, or 1411 minutes, which rounds to 1440: midnight already belongs
    // to tomorrow.
    if (minutes >= minutesPerDay) {
        return std::nullopt;
    }
    return SnoozeCalendar::moment(clock, wall->day, minutes / minutesPerHour, minutes % minutesPerHour);
}
} // namespace

std::string_view title(SnoozePresetID id) {
    switch (id) {
    case SnoozePresetID::laterToday:
        return "Later today";
    case SnoozePresetID::tomorrow:
        return "Tomorrow";
    case SnoozePresetID::thisWeekend:
        return "This weekend";
    case SnoozePresetID::nextWeek:
        return "Next week";
    case SnoozePresetID::pickDateTime:
        return "Pick date & time\u2026";
    }
    return {};
}

std::optional<double> date(SnoozePresetID id, const SnoozeClock& clock) {
    const auto today = SnoozeCalendar::wallTime(clock, clock.now());
    switch (id) {
    case SnoozePresetID::laterToday:
        return laterToday(clock);
    case SnoozePresetID::tomorrow:
        return dayAt(clock, 1, morningHour, 0);
    case SnoozePresetID::thisWeekend:
        return today ? dayAt(clock, daysToNext(saturday, today->weekday), morningHour, 0) : std::nullopt;
    case SnoozePresetID::nextWeek:
        return today ? dayAt(clock, daysToNext(monday, today->weekday), morningHour, 0) : std::nullopt;
    case SnoozePresetID::pickDateTime:
        return std::nullopt;
    }
    return std::nullopt;
}

std::vector<SnoozePreset> available(const SnoozeClock& clock) {
    std::vector<SnoozePreset> result;
    for (const SnoozePresetID id : allCases<SnoozePresetID>()) {
        const auto moment = date(id, clock);
        if (moment || id == SnoozePresetID::pickDateTime) {
            result.push_back(SnoozePreset{id, std::string(title(id)), moment});
        }
    }
    return result;
}

} // namespace kestrova::SnoozePresets
