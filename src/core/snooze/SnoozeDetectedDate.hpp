#pragma once

#include "core/snooze/DateDetector.hpp"
#include "core/snooze/SnoozeClock.hpp"
#include "core/support/Regex.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unicode/unistr.h>
#include <variant>
#include <vector>

namespace kestrova {

/// What a free date phrase ("tomorrow 9am", "jan 20 6pm", "fri at 3") said. The detector only
/// gates the phrase and gives date components; which hour and which day are meant is decided by
/// fixed patterns on the typed text.
struct SnoozeDetectedDate {
    /// Month 1 to 12, day 1 to 31; no year when none was typed.
    struct OnDate {
        int32_t month = 0;
        int32_t day = 0;
        std::optional<int32_t> year;
        bool operator==(const OnDate&) const = default;
    };
    /// Weekday 1 (Sunday) to 7 (Saturday); `next` when the phrase said "next" before it.
    struct OnWeekday {
        int32_t number = 0;
        bool next = false;
        bool operator==(const OnWeekday&) const = default;
    };
    /// Whole calendar days after today; negative for a past day.
    struct InDays {
        int64_t days = 0;
        bool operator==(const InDays&) const = default;
    };
    using Day = std::variant<OnDate, OnWeekday, InDays>;

    /// `typed`: the hour as written, 0 to 23. `bare`: 1 to 12 with no am, pm or leading zero.
    /// `unset`: no time was said.
    enum class HourKind { typed, bare, unset };

    struct MonthDay {
        int32_t month = 0;
        int32_t day = 0;
        bool operator==(const MonthDay&) const = default;
    };

    Day day;
    int32_t hour = 0;
    int32_t minute = 0;
    HourKind hourKind = HourKind::unset;
    /// Said today, tonight, this morning, this afternoon or this evening, and not tomorrow.
    bool isToday = false;
    /// A today phrase that said tonight or evening and gave no time.
    bool isEvening = false;

    bool operator==(const SnoozeDetectedDate&) const = default;

    /// The date phrase of a normalised text, or none when the text is not exactly one date phrase
    /// (beside filler words). `clock` is what the detector reads relative words against.
    static std::optional<SnoozeDetectedDate> read(std::string_view normalizedText, const SnoozeClock& clock,
                                                  const DateDetector& detector);
    /// The same, of the text already in UTF-16.
    static std::optional<SnoozeDetectedDate> readUtf16(const icu::UnicodeString& normalizedText,
                                                       const SnoozeClock& clock,
                                                       const DateDetector& detector);
    /// The moment meant, relative to `clock`, or none.
    std::optional<double> resolve(const SnoozeClock& clock) const;

    /// The text of every capture group of the first match of `pattern` (empty for a group that
    /// took no part), or none when it does not match.
    static std::optional<std::vector<icu::UnicodeString>> groups(const Regex& pattern,
                                                                 const icu::UnicodeString& text);
    /// A month and day typed with a month name ("jan 20", "20th september"), or none.
    static std::optional<MonthDay> typedMonthDay(const icu::UnicodeString& text);
};

} // namespace kestrova
