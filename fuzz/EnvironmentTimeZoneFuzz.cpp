// TZ comes from whoever started the program: the zone read from it is always a zone, one a
// calendar can be made in, and naming that zone in TZ reads it back.

#include "FuzzCheck.hpp"
#include "platform/clock/PresentSnoozeClock.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unicode/calendar.h>
#include <utility>

namespace {

std::unique_ptr<icu::TimeZone> zoneOf(const std::string& tz) {
    return kestrova::platform::environmentTimeZone([&tz](const char* name) {
        return std::string_view(name) == "TZ" ? std::optional(tz) : std::nullopt;
    });
}

/// The zone's offset from UTC at `date`, its standard and daylight parts.
std::pair<int32_t, int32_t> offset(const icu::TimeZone& zone, UDate date) {
    int32_t raw = 0;
    int32_t daylight = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone.getOffset(date, false, raw, daylight, status);
    return {raw, daylight};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrova;
    const std::string tz(reinterpret_cast<const char*>(data), size);
    const std::unique_ptr<icu::TimeZone> zone = zoneOf(tz);
    fuzz::require(zone != nullptr, "no zone read");
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(zone->clone(), icu::Locale("en_US"), status));
    fuzz::require(U_SUCCESS(status) && calendar, "no calendar can be made in the zone read");

    icu::UnicodeString id;
    std::string name;
    zone->getID(id).toUTF8String(name);
    const std::unique_ptr<icu::TimeZone> again = zoneOf(name);
    // Compared by their offsets in winter and in summer: ICU gives a custom zone ("GMT+0") and the
    // zone of the same name different classes.
    for (const UDate date : {1'700'000'000'000.0, 1'720'000'000'000.0}) {
        fuzz::require(offset(*again, date) == offset(*zone, date),
                      "the zone read, named in TZ, reads otherwise");
    }
    return 0;
}
