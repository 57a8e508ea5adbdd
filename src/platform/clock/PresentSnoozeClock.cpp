/*
 * Builds a snooze clock from the wall time and the zone and locale that environment variables
 * name. Zone and locale are worked out separately, and each has a fallback, so a bad setting does
 * not stop the clock from being made. The variables are read through a function the caller may
 * replace.
 */
#include "platform/clock/PresentSnoozeClock.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <unicode/calendar.h>

namespace kestrova::platform {

namespace {
const char* const fallbackLocale = "en_US";

/// ICU reads some ill-formed offsets ("GMT+-15") as a zone whose own name is no zone: such a TZ
/// names nothing.
bool namesItself(const icu::TimeZone& zone) {
    icu::UnicodeString id;
    icu::UnicodeString canonical;
    UBool isSystemID = false;
    UErrorCode status = U_ZERO_ERROR;
    // Only the status counts here: ICU reports an error for an ID it does not know, and the
    // canonical name is not used.
    icu::TimeZone::getCanonicalID(zone.getID(id), canonical, isSystemID, status);
    return U_SUCCESS(status);
}

/// Whether `zone` is the zone its own name gives, by their offsets in winter and in summer: ICU
/// reads some ill-formed offsets ("GMT+-50") as a zone of one offset named for another, and the
/// program's dates would run off by the difference.
bool readsBackAsItself(const icu::TimeZone& zone) {
    icu::UnicodeString id;
    const std::unique_ptr<icu::TimeZone> named(icu::TimeZone::createTimeZone(zone.getID(id)));
    if (!named) {
        return false;
    }
    // UDate counts milliseconds since 1970. The first moment falls in November and the second in
    // July, so a zone with daylight saving is compared both with and without it.
    for (const UDate date : {1'700'000'000'000.0, 1'720'000'000'000.0}) {
        std::int32_t raw = 0;
        std::int32_t daylight = 0;
        std::int32_t namedRaw = 0;
        std::int32_t namedDaylight = 0;
        UErrorCode status = U_ZERO_ERROR;
        // `false` means the date is in UTC, not local time. An ICU call given a failed status does
        // nothing, so one check after both calls is enough.
        zone.getOffset(date, false, raw, daylight, status);
        named->getOffset(date, false, namedRaw, namedDaylight, status);
        if (U_FAILURE(status) || raw != namedRaw || daylight != namedDaylight) {
            return false;
        }
    }
    return true;
}
} // namespace

std::optional<std::string> processEnvironmentVariable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

icu::Locale environmentTimeLocale(const EnvironmentVariable& variable) {
    // The first variable with a value decides, even when it leads to the fallback: LC_ALL=C with
    // LANG=de_DE gives en_US.
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const auto value = variable(name);
        if (!value || value->empty()) {
            continue;
        }
        // "de_DE.UTF-8@euro" names de_DE.
        const std::string language = value->substr(0, value->find_first_of(".@"));
        // A value such as ".UTF-8" has nothing left once it is cut at the dot.
        if (language.empty() || language == "C" || language == "POSIX") {
            return icu::Locale(fallbackLocale);
        }
        icu::Locale locale(language.c_str());
        return locale.isBogus() ? icu::Locale(fallbackLocale) : locale;
    }
    return icu::Locale(fallbackLocale);
}

std::unique_ptr<icu::TimeZone> environmentTimeZone(const EnvironmentVariable& variable) {
    if (const auto value = variable("TZ"); value && !value->empty()) {
        // The view points into `value`, so it must not be used outside this block.
        const std::string_view name = value->front() == ':' ? std::string_view(*value).substr(1) : *value;
        std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(
            icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())))));
        // ICU answers an unknown name with its "unknown" zone, not with null, so that zone has to
        // be ruled out by comparison.
        if (zone && *zone != icu::TimeZone::getUnknown() && namesItself(*zone) && readsBackAsItself(*zone)) {
            return zone;
        }
    }
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::detectHostTimeZone());
}

SnoozeClock presentSnoozeClock(const Clock& clock, const EnvironmentVariable& variable) {
    const icu::Locale locale = environmentTimeLocale(variable);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(environmentTimeZone(variable).release(), locale, status));
    if (U_FAILURE(status) || !calendar) {
        // The status must be cleared first, or ICU would see the earlier error and make no
        // calendar.
        status = U_ZERO_ERROR;
        calendar.reset(icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(),
                                                     icu::Locale(fallbackLocale), status));
    }
    return SnoozeClock(clock.wallDate(), *calendar, locale);
}

} // namespace kestrova::platform
