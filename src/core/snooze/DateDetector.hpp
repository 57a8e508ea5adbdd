#pragma once

#include "core/snooze/SnoozeClock.hpp"

#include <cstdint>
#include <optional>
#include <unicode/unistr.h>
#include <vector>

namespace kestrova {

/// One date found in a text. The range counts UTF-16 code units of that text.
struct DateMatch {
    int32_t utf16Start = 0;
    int32_t utf16Length = 0;
    /// Seconds since 1970; none when the phrase names no moment.
    std::optional<double> date;
    /// Seconds the phrase spans; 0 for a single moment.
    double duration = 0;
    bool operator==(const DateMatch&) const = default;
};

/// Finds date phrases in text, reading relative words ("tomorrow", "friday") against the clock it
/// is given, never against the process's time, zone or locale.
class DateDetector {
public:
    virtual ~DateDetector() = default;
    /// Every date in `text`, in order.
    virtual std::vector<DateMatch> matches(const icu::UnicodeString& text,
                                           const SnoozeClock& clock) const = 0;
};

} // namespace kestrova
