// The snooze picker's text over any input, against a fixed clock: no crash, and a moment it gives
// is a whole minute, at least a minute ahead and within the horizon.

#include "FuzzCheck.hpp"
#include "core/snooze/SnoozeParser.hpp"

#include <cmath>
#include <memory>
#include <string_view>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace {

/// Wednesday 6 March 2024, 10:15:20 in New York: seconds into a minute, days before a clock change.
constexpr double now = 1709738120;
/// The horizon's years with their leap days and a day's slack for the time zone.
constexpr double latest = now + (kestrova::SnoozeParser::horizonYears * 366.0 + 1) * 86400;

const kestrova::SnoozeClock& fixedClock() {
    static const kestrova::SnoozeClock clock = [] {
        const icu::Locale locale("en_US");
        UErrorCode status = U_ZERO_ERROR;
        const std::unique_ptr<icu::Calendar> calendar(
            icu::Calendar::createInstance(icu::TimeZone::createTimeZone("America/New_York"), locale, status));
        kestrova::fuzz::require(U_SUCCESS(status), "no calendar for the fixed clock");
        return kestrova::SnoozeClock(now, *calendar, locale);
    }();
    return clock;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    if (const auto moment = SnoozeParser::parse(text, fixedClock())) {
        fuzz::require(std::fmod(*moment, 60) == 0, "a snooze moment is no whole minute");
        fuzz::require(*moment >= now + SnoozeParser::minimumLead, "a snooze moment is under a minute ahead");
        fuzz::require(*moment <= latest, "a snooze moment lies beyond the horizon");
    }
    return 0;
}
