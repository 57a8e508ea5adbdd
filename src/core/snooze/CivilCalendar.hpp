#pragma once

#include "core/snooze/WallTime.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <unicode/basictz.h>
#include <unicode/calendar.h>
#include <vector>

namespace kestrova {

/// ICU dates count milliseconds since 1970; the clocks here count seconds.
inline constexpr double millisecondsPerSecond = 1000.0;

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
    /// The offsets of the zone are kept for the months around `now`, the moments snoozes name.
    static std::optional<CivilCalendar> of(const icu::Calendar& calendar, double now);

    std::optional<WallTime> wallTime(double moment) const;
    /// `day` at `hour`:`minute`:`second`.`millisecond`, a day that does not exist rolling over as
    /// the calendar does.
    std::optional<double> moment(const CalendarDay& day, int32_t hour, int32_t minute, int32_t second = 0,
                                 int32_t millisecond = 0) const;
    /// `days` whole days after `moment`, as the calendar adds days keeping the wall time; none
    /// when the zone's offset differs between the two moments, where the calendar moves the wall
    /// time back, and out of reach.
    std::optional<double> addingDays(double moment, int64_t days) const;
    /// The day `days` days after `day`.
    static std::optional<CalendarDay> dayAfter(const CalendarDay& day, int64_t days);
    /// Days from `from` to `to`.
    static int64_t daysBetween(const CalendarDay& from, const CalendarDay& to);

private:
    /// From `start` (milliseconds since 1970) until the next span, the zone is `offset`
    /// milliseconds ahead of UTC.
    struct Span {
        double start = 0;
        int32_t offset = 0;
    };

    CivilCalendar(std::shared_ptr<const icu::BasicTimeZone> zone, UTimeZoneLocalOption skipped,
                  UTimeZoneLocalOption repeated)
        : zone_(std::move(zone)), skipped_(skipped), repeated_(repeated) {}

    /// The zone's offset at `milliseconds`, as the calendar asks it.
    std::optional<int32_t> offsetAt(double milliseconds) const;
    /// The offset that makes `wall` (local milliseconds) a moment, as the calendar asks it.
    std::optional<int32_t> offsetFromLocal(double wall) const;
    static std::shared_ptr<const std::vector<Span>> spansAround(const icu::BasicTimeZone& zone, double now);
    /// The span that holds `milliseconds`, when the kept spans reach it.
    const Span* spanAt(double milliseconds) const;

    std::shared_ptr<const icu::BasicTimeZone> zone_;
    /// In order; the last one only closes the one before it. Asking the zone itself computes the
    /// rules' dates anew for every question.
    std::shared_ptr<const std::vector<Span>> spans_;
    /// How a wall time that a change of the clocks skips or repeats is read.
    UTimeZoneLocalOption skipped_;
    UTimeZoneLocalOption repeated_;
};

} // namespace kestrova
