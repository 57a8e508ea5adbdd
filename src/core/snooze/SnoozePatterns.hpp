#pragma once

#include "core/snooze/PhrasePattern.hpp"

#include <array>
#include <string_view>
#include <vector>

namespace kestrova {

/// Every pattern of the date-phrase reading, compiled once and shared read-only.
struct SnoozePatterns {
    struct Replacement {
        PhrasePattern pattern;
        std::u16string_view replacement;
    };

    PhrasePattern bareAtHour;
    PhrasePattern leadingFillers;
    PhrasePattern weekdayNumber;
    /// "tomorrow 9", "tonight 11": read as if "at" stood before the hour.
    PhrasePattern relativeDayHour;
    PhrasePattern amPm;
    PhrasePattern dayPart;
    PhrasePattern colonTime;
    PhrasePattern atHour;
    PhrasePattern todayWords;
    PhrasePattern tomorrowWord;
    PhrasePattern eveningWord;
    PhrasePattern month;
    PhrasePattern numericDate;
    PhrasePattern year;
    PhrasePattern monthDay;
    PhrasePattern dayMonth;
    PhrasePattern weekday;
    PhrasePattern nextWeekday;
    PhrasePattern timeOnlyParts;
    /// Sunday first: the position plus 1 is the weekday number.
    std::array<PhrasePattern, 7> weekdayWords;
    /// Applied in order.
    std::array<Replacement, 9> replacements;

    static const SnoozePatterns& shared();
    /// Every pattern above, for checks that go over all of them.
    std::vector<const PhrasePattern*> all() const;
};

} // namespace kestrova
