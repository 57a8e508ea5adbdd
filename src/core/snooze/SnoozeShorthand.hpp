#pragma once

#include "core/snooze/PhrasePattern.hpp"
#include "core/snooze/SnoozeClock.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrova {

/// A count and a unit typed as a snooze: "2h", "in 3 days", "a week".
struct SnoozeShorthand {
    enum class Unit { minutes, hours, days, weeks, months, years };

    /// The number typed, or 1 for "a" and "an".
    int64_t count = 0;
    Unit unit = Unit::minutes;

    bool operator==(const SnoozeShorthand&) const = default;

    /// Matched against the whole lower-case text: group 1 the digits, 2 the article, 3 the unit.
    static const PhrasePattern& pattern();
    /// The shorthand of a normalised text, or none when the text is not one. Digits of another
    /// script than ASCII make no shorthand.
    static std::optional<SnoozeShorthand> read(std::string_view normalizedText);
    /// The same, of the text already in UTF-16.
    static std::optional<SnoozeShorthand> readUtf16(const icu::UnicodeString& normalizedText);
    /// `count` units after the clock's present moment: minutes and hours as exact durations, the
    /// others as one calendar addition keeping the time of day. None when the count is below 1 or
    /// the calendar cannot compute it.
    std::optional<double> date(const SnoozeClock& clock) const;
};

} // namespace kestrova
