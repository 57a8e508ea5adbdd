#include "core/snooze/SnoozeFormat.hpp"

#include "core/support/CountedMutex.hpp"

#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

namespace kestrova::SnoozeFormat {

namespace {

/// The locale's own pattern for a CLDR skeleton; empty when ICU cannot give one. Building a
/// pattern generator costs milliseconds.
icu::UnicodeString patternFor(const icu::Locale& locale, const char* skeleton) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) {
        return {};
    }
    icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    return U_FAILURE(status) ? icu::UnicodeString() : pattern;
}

/// One skeleton's formatter for one locale and calendar type, with the texts it gave last.
struct Formatter {
    /// None when ICU cannot make one.
    std::unique_ptr<icu::SimpleDateFormat> format;
    std::map<double, std::string> texts;
};

/// The picker formats its rows on every keystroke, mostly the same few moments: making a
/// formatter costs tens of microseconds and formatting one a few, so each formatter is made once
/// and keeps what it formatted while its time zone stays. The lock lets several threads share them.
class Formatters {
public:
    std::string format(double moment, const SnoozeClock& clock, const char* skeleton) {
        std::string key =
            std::string(clock.locale().getName()) + '\n' + clock.calendar().getType() + '\n' + skeleton;
        const CountedLock lock(mutex_);
        Formatter& formatter = formatters_[std::move(key)];
        if (!formatter.format) {
            formatter = make(clock, skeleton);
            if (!formatter.format) {
                return {};
            }
        }
        if (formatter.format->getTimeZone() != clock.calendar().getTimeZone()) {
            formatter.format->setTimeZone(clock.calendar().getTimeZone());
            formatter.texts.clear();
        }
        if (const auto found = formatter.texts.find(moment); found != formatter.texts.end()) {
            return found->second;
        }
        icu::UnicodeString text;
        formatter.format->format(moment * millisecondsPerSecond, text);
        std::string utf8;
        text.toUTF8String(utf8);
        if (formatter.texts.size() >= keptTexts) {
            formatter.texts.clear();
        }
        formatter.texts.emplace(moment, utf8);
        return utf8;
    }

private:
    static constexpr std::size_t keptTexts = 256;

    static Formatter make(const SnoozeClock& clock, const char* skeleton) {
        const icu::UnicodeString pattern = patternFor(clock.locale(), skeleton);
        if (pattern.isEmpty()) {
            return {};
        }
        UErrorCode status = U_ZERO_ERROR;
        auto format = std::make_unique<icu::SimpleDateFormat>(pattern, clock.locale(), status);
        if (U_FAILURE(status)) {
            return {};
        }
        format->setCalendar(clock.calendar());
        return {std::move(format), {}};
    }

    CountedMutex mutex_;
    std::map<std::string, Formatter> formatters_ GUARDED_BY(mutex_);
};

/// `moment` formatted from a CLDR skeleton turned into the clock's locale's own pattern, so order,
/// separators and the 12- or 24-hour clock follow the locale; calendar and time zone are the clock's.
/// Empty when ICU cannot format it.
std::string format(double moment, const SnoozeClock& clock, const char* skeleton) {
    if (!std::isfinite(moment)) {
        return {};
    }
    static Formatters formatters;
    return formatters.format(moment, clock, skeleton);
}

bool isInYearOfNow(double moment, const SnoozeClock& clock) {
    if (const auto& civil = clock.civil(); civil && clock.today()) {
        if (const auto wall = civil->wallTime(moment)) {
            return wall->day.year == clock.today()->day.year;
        }
    }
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
