#include "core/snooze/SnoozeFormat.hpp"

#include "core/support/CountedMutex.hpp"

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

namespace kestrova::SnoozeFormat {

namespace {
constexpr double millisecondsPerSecond = 1000.0;

/// The locale's own pattern for a CLDR skeleton. Building a pattern generator costs milliseconds
/// and the picker formats on every keystroke, so each (locale, calendar type, skeleton) is asked
/// once; the lock lets several threads share the table. Empty when ICU cannot give one.
icu::UnicodeString patternFor(const icu::Locale& locale, const char* calendarType, const char* skeleton) {
    static CountedMutex mutex;
    static std::map<std::string, icu::UnicodeString> patterns;
    std::string key = std::string(locale.getName()) + '\n' + calendarType + '\n' + skeleton;
    const CountedLock lock(mutex);
    if (const auto found = patterns.find(key); found != patterns.end()) {
        return found->second;
    }
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) {
        return {};
    }
    icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    if (U_FAILURE(status)) {
        return {};
    }
    patterns.emplace(std::move(key), pattern);
    return pattern;
}

/// `moment` formatted from a CLDR skeleton turned into the clock's locale's own pattern, so order,
/// separators and the 12- or 24-hour clock follow the locale; calendar and time zone are the clock's.
/// Empty when ICU cannot format it.
std::string format(double moment, const SnoozeClock& clock, const char* skeleton) {
    if (!std::isfinite(moment)) {
        return {};
    }
    const icu::UnicodeString pattern = patternFor(clock.locale(), clock.calendar().getType(), skeleton);
    if (pattern.isEmpty()) {
        return {};
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(pattern, clock.locale(), status);
    if (U_FAILURE(status)) {
        return {};
    }
    formatter.setCalendar(clock.calendar());
    icu::UnicodeString text;
    formatter.format(moment * millisecondsPerSecond, text);
    std::string utf8;
    return text.toUTF8String(utf8);
}

bool isInYearOfNow(double moment, const SnoozeClock& clock) {
    const auto calendar = clock.copyOfCalendar();
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(clock.now() * millisecondsPerSecond, status);
    const int yearOfNow = calendar->get(UCAL_EXTENDED_YEAR, status);
    calendar->setTime(moment * millisecondsPerSecond, status);
    const int year = calendar->get(UCAL_EXTENDED_YEAR, status);
    return U_SUCCESS(status) && year == yearOfNow;
}
} // namespace

std::string shortText(double moment, const SnoozeClock& clock) {
    const int offset = clock.dayOffset(moment);
    if (offset == 0) {
        return format(moment, clock, "jmm");
    }
    if (offset >= 1 && offset <= 6) {
        return format(moment, clock, "EEEjmm");
    }
    return longText(moment, clock);
}

std::string longText(double moment, const SnoozeClock& clock) {
    const char* day = isInYearOfNow(moment, clock) ? "EEEMMMd" : "EEEMMMdy";
    return format(moment, clock, day) + ", " + format(moment, clock, "jmm");
}

std::string toast(double moment, const SnoozeClock& clock) {
    return "Snoozed until " + shortText(moment, clock);
}

} // namespace kestrova::SnoozeFormat
