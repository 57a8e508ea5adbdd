/*
 * Turns a short typed duration into a count and a unit, and later into a moment. `read` converts
 * to UTF-16 and hands over to `readUtf16`, which matches the one shared pattern, reads the number
 * and looks the unit word up in a table. `date` is a separate step against a clock, so "0 days"
 * can read as shorthand and still have no moment.
 */
#include "core/snooze/SnoozeShorthand.hpp"

#include "core/snooze/PhraseScans.hpp"
#include "core/snooze/SnoozeCalendar.hpp"
#include "core/support/ReadNumber.hpp"

#include <array>
#include <string_view>
#include <utility>

namespace kestrova {

namespace {
using Unit = SnoozeShorthand::Unit;

// Keep in step with the unit words in `pattern`: a word the pattern alone knows is matched and
// then refused by `readUtf16`.
constexpr std::array<std::pair<std::u16string_view, Unit>, 27> unitWords{{
    {u"m", Unit::minutes},      {u"min", Unit::minutes},     {u"mins", Unit::minutes},
    {u"minute", Unit::minutes}, {u"minutes", Unit::minutes}, {u"h", Unit::hours},
    {u"hr", Unit::hours},       {u"hrs", Unit::hours},       {u"hour", Unit::hours},
    {u"hours", Unit::hours},    {u"d", Unit::days},          {u"day", Unit::days},
    {u"days", Unit::days},      {u"w", Unit::weeks},         {u"wk", Unit::weeks},
    {u"wks", Unit::weeks},      {u"week", Unit::weeks},      {u"weeks", Unit::weeks},
    {u"mo", Unit::months},      {u"mos", Unit::months},      {u"month", Unit::months},
    {u"months", Unit::months},  {u"y", Unit::years},         {u"yr", Unit::years},
    {u"yrs", Unit::years},      {u"year", Unit::years},      {u"years", Unit::years},
}};

constexpr int64_t secondsPerMinute = 60;
constexpr int64_t secondsPerHour = 3600;
constexpr int64_t daysPerWeek = 7;

std::optional<Unit> unitOf(const icu::UnicodeString& word) {
    for (const auto& [text, unit] : unitWords) {
        // `false` says the text need not end in a null; this constructor borrows the table's
        // characters instead of copying them.
        if (word == icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size()))) {
            return unit;
        }
    }
    return std::nullopt;
}
} // namespace

const PhrasePattern& SnoozeShorthand::pattern() {
    // A space is optional after digits but required after an article: "2h" matches, "ahour" does
    // not. Seven digits cap a typed count at 9,999,999, so even in hours the seconds stay far
    // within 64 bits.
    static const PhrasePattern shorthand(
        R"(^(?:in )?(?:(\d{1,7}) ?|(an?) )(m|mins?|minutes?|h|hrs?|hours?|d|days?|w|wks?|weeks?|)"
        R"(mo|mos|months?|y|yrs?|years?)$)",
        PhraseScans::shorthand);
    return shorthand;
}

std::optional<SnoozeShorthand> SnoozeShorthand::read(std::string_view normalizedText) {
    return readUtf16(utf16(normalizedText));
}

std::optional<SnoozeShorthand> SnoozeShorthand::readUtf16(const icu::UnicodeString& normalizedText) {
    const PhraseText text(normalizedText);
    const auto match = pattern().firstMatch(text);
    if (!match) {
        return std::nullopt;
    }
    std::optional<int64_t> count = 1;
    // `groups` counts from 0, so this is the pattern's group 1. A negative start means no digits
    // were typed, and the article's 1 stands.
    if (match->groups[0].start >= 0) {
        count = readNumber(text.at(match->groups[0]));
    }
    const auto unit = unitOf(text.at(match->groups[2]));
    if (!count || !unit) {
        return std::nullopt;
    }
    return SnoozeShorthand{*count, *unit};
}

std::optional<double> SnoozeShorthand::date(const SnoozeClock& clock) const {
    if (count < 1) {
        return std::nullopt;
    }
    switch (unit) {
    case Unit::minutes:
        return clock.now() + static_cast<double>(count * secondsPerMinute);
    case Unit::hours:
        // "24h" and "1 day" part ways when the clocks change in between: this one is always 24
        // hours of elapsed time.
        return clock.now() + static_cast<double>(count * secondsPerHour);
    case Unit::days:
        return SnoozeCalendar::adding(clock, clock.now(), UCAL_DATE, count);
    case Unit::weeks:
        return SnoozeCalendar::adding(clock, clock.now(), UCAL_DATE, daysPerWeek * count);
    case Unit::months:
        // Added in one go, not month by month: two months after 31 January is 31 March, where
        // single steps would stick at the 28th or 29th.
        return SnoozeCalendar::adding(clock, clock.now(), UCAL_MONTH, count);
    case Unit::years:
        return SnoozeCalendar::adding(clock, clock.now(), UCAL_YEAR, count);
    }
    return std::nullopt;
}

} // namespace kestrova
