#pragma once

#include "core/snooze/DateDetector.hpp"

namespace kestrova {

/// Finds date phrases in lower-case English, each one moment with no duration:
///   a day: "today", "tonight", "tomorrow", "yesterday", "[this | next] friday", "this morning",
///     "tomorrow evening", "sunday night", "next friday morning", "jan. 20th, 2025", "20 jan",
///     "the 5th of january", "1/20", "1/20/25", "2025-01-20", "1-20";
///   a time: "9am", "9:30 p.m.", "21:30", "midnight", and "at 9" beside a day;
///   a phrase: a day then [at] a time, or a time then [on] a day.
/// A day without a time is at 12:00; "morning" is 09:00, "afternoon" 15:00, "evening" 19:00,
/// "night" and "tonight" 20:00, and a bare hour after the last four is p.m. A weekday is the next
/// day with that weekday, today included; a month and day without a year the next such day; a time
/// alone is today, even when past. Numeric dates put the day first when the clock's locale does.
/// Ranges such as "9-5" are not dates.
class EnglishDateDetector final : public DateDetector {
public:
    std::vector<DateMatch> matches(const icu::UnicodeString& text, const SnoozeClock& clock) const override;
};

} // namespace kestrova
