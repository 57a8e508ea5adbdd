#pragma once

#include "core/snooze/WallTime.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <unicode/basictz.h>
#include <unicode/calendar.h>

namespace kestrova {

/// The answers of a lenient Gregorian ICU calendar worked out on plain day numbers, with its time
/// zone asked only for the offset between a moment and a wall time: a calendar clone recomputes
/// every field for each question, which the snooze picker asks many times per keystroke. It
/// answers only from 1600 to 9999, where it agrees with the calendar field for field; elsewhere
/// (the Julian days before the Gregorian change among them) it gives none, and callers ask ICU.
/// Immutable, so one serves several threads.
class CivilCalendar {
public:
    /// None for a calendar whose answers it cannot reproduce (another calendar system, a strict
    /// calendar, a moved Gregorian change, a zone without transition data).
    static std::optional<CivilCalendar> of(const icu::Calendar& calendar);

    std::optional<WallTime> wallTime(double moment) const;
    /// `day` at `hour`:`minute`:00, a day that does not exist rolling over as the calendar does.
    std::optional<double> moment(const CalendarDay& day, int32_t hour, int32_t minute) const;
    /// The day `days` days after `day`.
    static std::optional<CalendarDay> dayAfter(const CalendarDay& day, int64_t days);
    /// Days from `from` to `to`.
    static int64_t daysBetween(const CalendarDay& from, const CalendarDay& to);

private:
    CivilCalendar(std::shared_ptr<const icu::BasicTimeZone> zone, UTimeZoneLocalOption skipped,
                  UTimeZoneLocalOption repeated)
        : zone_(std::move(zone)), skipped_(skipped), repeated_(repeated) {}

    std::shared_ptr<const icu::BasicTimeZone> zone_;
    /// How a wall time that a change of the clocks skips or repeats is read.
    UTimeZoneLocalOption skipped_;
    UTimeZoneLocalOption repeated_;
};

} // namespace kestrova
