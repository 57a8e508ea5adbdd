#pragma once

#include <cstdint>

namespace kestrova {

/// What turns a morning hour on the 12-hour clock into the same hour after noon.
inline constexpr int32_t pmHours = 12;

/// A day of the clock's calendar; month 1 to 12.
struct CalendarDay {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    bool operator==(const CalendarDay&) const = default;
};

/// What the clock's calendar says of one moment; weekday 1 (Sunday) to 7 (Saturday).
struct WallTime {
    CalendarDay day;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t millisecond = 0;
    int32_t weekday = 0;
    bool operator==(const WallTime&) const = default;
};

} // namespace kestrova
