/*
 * Checks the parser behind the snooze field, from normalising the text to the final guard.
 * Shorthands such as "2h" and date phrases such as "tomorrow 9am" both become a moment, which the
 * guard rounds up to a full minute and drops when it is under a minute ahead or beyond ten years.
 * The shorthand reader and the guard are also tested alone, so a failure can be traced to its
 * step.
 */
#include "core/snooze/SnoozeParser.hpp"

#include "core/snooze/SnoozeShorthand.hpp"
#include "support/core/snooze/SnoozeClocks.hpp"

#include <gtest/gtest.h>
#include <string>

namespace kestrova {
namespace {

using testing::clockAt;
using testing::newYorkAt;
using testing::wallMoment;
using testing::wallText;
using Unit = SnoozeShorthand::Unit;

// Gives the expected moment as a number, comparable with what the parser returns.
double newYork(int year, int month, int day, int hour, int minute, double second = 0) {
    return wallMoment("America/New_York", year, month, day, hour, minute, second);
}

TEST(SnoozeShorthandTest, ReadsCountsAndUnits) {
    // "a" and "an" count as 1, and a count has at most seven digits. The unit is read to the end
    // of the text, so "6 mo" means months while "0m" means minutes. Zero is still read here;
    // parsing refuses it later, through the guard.
    const struct {
        const char* text;
        std::optional<SnoozeShorthand> shorthand;
    } cases[] = {
        {"2h", SnoozeShorthand{2, Unit::hours}},
        {"in 2 hours", SnoozeShorthand{2, Unit::hours}},
        {"2 hrs", SnoozeShorthand{2, Unit::hours}},
        {"2hrs", SnoozeShorthand{2, Unit::hours}},
        {"an hour", SnoozeShorthand{1, Unit::hours}},
        {"a min", SnoozeShorthand{1, Unit::minutes}},
        {"in a week", SnoozeShorthand{1, Unit::weeks}},
        {"3 wks", SnoozeShorthand{3, Unit::weeks}},
        {"4 d", SnoozeShorthand{4, Unit::days}},
        {"6 mo", SnoozeShorthand{6, Unit::months}},
        {"6 mos", SnoozeShorthand{6, Unit::months}},
        {"1 yr", SnoozeShorthand{1, Unit::years}},
        {"0m", SnoozeShorthand{0, Unit::minutes}},
        {"1234567 d", SnoozeShorthand{1234567, Unit::days}},
        {"in2h", std::nullopt},
        {"2 hourz", std::nullopt},
        {"12345678 m", std::nullopt},
        {"a 2h", std::nullopt},
        {"2 h ", std::nullopt},        // not normalised
        {"\u0662h", std::nullopt},     // Arabic-Indic two
        {"\u0968 days", std::nullopt}, // Devanagari two
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(SnoozeShorthand::read(testCase.text), testCase.shorthand) << testCase.text;
    }
}

TEST(SnoozeParserTest, NormalizesCaseAndWhiteSpace) {
    // Outer white space goes, inner runs shrink to one space and letters become lower case.
    EXPECT_EQ(SnoozeParser::normalize("  Tomorrow \t 9AM\n"), "tomorrow 9am");
    // The no-break space and the em space count as white space too, so nothing remains.
    EXPECT_EQ(SnoozeParser::normalize("\u00A0\u2003"), "");
    // Letters beyond ASCII are lowered as well, but keep their accents.
    EXPECT_EQ(SnoozeParser::normalize("\u00C9T\u00C9"), "\u00E9t\u00E9");
}

struct ParseCase {
    const char* text;
    SnoozeClock clock;
    // No moment covers both a text that cannot be read and a moment the guard refuses.
    std::optional<double> moment;
};

TEST(SnoozeParserTest, ParsesShorthandsAndPhrasesThroughTheGuard) {
    // Wednesday 6 March 2024 in New York; Saturday 9 March is the night the clocks go forward.
    const SnoozeClock atSeconds = newYorkAt(2024, 3, 6, 10, 15, 20);
    // On a full minute nothing is rounded, so "10 years" lands exactly on the horizon, which is
    // still allowed.
    const SnoozeClock onMinute = newYorkAt(2024, 3, 6, 10, 15);
    // 24 hours from here pass over the skipped hour and end at 13:00, while one day ends at 12:00.
    const SnoozeClock beforeSpring = newYorkAt(2024, 3, 9, 12, 0);
    const SnoozeClock monthEnd = newYorkAt(2024, 1, 31, 10, 0);
    const SnoozeClock leapDay = newYorkAt(2024, 2, 29, 10, 0);
    const ParseCase cases[] = {
        {"2h", atSeconds, newYork(2024, 3, 6, 12, 16)},
        {"  2H ", atSeconds, newYork(2024, 3, 6, 12, 16)},
        {"1m", onMinute, newYork(2024, 3, 6, 10, 16)},
        {"1 min", atSeconds, newYork(2024, 3, 6, 10, 17)},
        {"0m", atSeconds, std::nullopt},
        {"", atSeconds, std::nullopt},
        {" \t ", atSeconds, std::nullopt},
        // Hours are exact durations, days keep the wall time across the change.
        {"24h", beforeSpring, newYork(2024, 3, 10, 13, 0)},
        {"1d", beforeSpring, newYork(2024, 3, 10, 12, 0)},
        {"1 week", beforeSpring, newYork(2024, 3, 16, 12, 0)},
        // A month end pins to the last day.
        {"1mo", monthEnd, newYork(2024, 2, 29, 10, 0)},
        {"1y", leapDay, newYork(2025, 2, 28, 10, 0)},
        // The horizon is ten calendar years, checked after rounding up.
        {"10 years", onMinute, newYork(2034, 3, 6, 10, 15)},
        {"10 years", atSeconds, std::nullopt},
        {"11 years", onMinute, std::nullopt},
        // Counts the calendar cannot reach.
        {"9999999 d", onMinute, std::nullopt},
        {"9999999 w", onMinute, std::nullopt},
        {"9999999 mo", onMinute, std::nullopt},
        {"9999999 y", onMinute, std::nullopt},
        {"9999999 h", onMinute, std::nullopt},
        // Date phrases.
        {"tomorrow 9am", onMinute, newYork(2024, 3, 7, 9, 0)},
        {"Fri at 3", onMinute, newYork(2024, 3, 8, 15, 0)},
        {"jan 20 2020", onMinute, std::nullopt},
        {"2 hourz", onMinute, std::nullopt},
        {"\u0662h", onMinute, std::nullopt},
    };
    for (const auto& testCase : cases) {
        // The moments are compared exactly, which works because the guard leaves full minutes.
        EXPECT_EQ(SnoozeParser::parse(testCase.text, testCase.clock), testCase.moment)
            << testCase.text << " at " << wallText(testCase.clock.now(), testCase.clock);
    }
}

TEST(SnoozeParserTest, ReadsPhrasesInTheClocksZone) {
    const SnoozeClock berlin = clockAt("Europe/Berlin", "de_DE", 2024, 3, 6, 23, 30);
    EXPECT_EQ(SnoozeParser::parse("tomorrow", berlin), wallMoment("Europe/Berlin", 2024, 3, 7, 8, 0));
    // 20 cannot be a month, so this is 20 March, at 08:00 in Berlin as no hour was typed.
    EXPECT_EQ(SnoozeParser::parse("20/3", berlin), wallMoment("Europe/Berlin", 2024, 3, 20, 8, 0));
}

TEST(SnoozeParserTest, GuardRoundsUpAndWantsAMinuteAhead) {
    const SnoozeClock onMinute = newYorkAt(2024, 3, 6, 10, 15);
    // A full minute, so the offsets below are also the distances from a minute boundary.
    const double now = onMinute.now();
    // Rounding comes before the check of a minute ahead: half a second on becomes 60 seconds and
    // passes, while 0.0004 seconds rounds back to now and is refused. A value that is not a number
    // fails every ordering comparison, so it needs a case of its own.
    const struct {
        const char* what;
        std::optional<double> moment;
        std::optional<double> guarded;
    } cases[] = {
        {"none", std::nullopt, std::nullopt},
        {"a minute ahead", now + 60, now + 60},
        {"just over the minute", now + 60.001, now + 120},
        {"rounded up to a minute ahead", now + 0.5, now + 60},
        // Under half a millisecond past the minute is floating-point noise, not a new minute.
        {"noise after now", now + 0.0004, std::nullopt},
        {"noise after a minute", now + 60.0003, now + 60},
        {"the past", now - 3600, std::nullopt},
        {"not a number", std::nan(""), std::nullopt},
        {"infinite", HUGE_VAL, std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(SnoozeParser::guarded(testCase.moment, onMinute), testCase.guarded) << testCase.what;
    }
    const SnoozeClock atSeconds = newYorkAt(2024, 3, 6, 10, 15, 20);
    EXPECT_EQ(SnoozeParser::guarded(atSeconds.now() + 30, atSeconds), std::nullopt); // 10:16 is 40 s away
    // 41 seconds on is 10:16:01, which rounds up to 10:17, 100 seconds ahead.
    EXPECT_EQ(SnoozeParser::guarded(atSeconds.now() + 41, atSeconds), newYork(2024, 3, 6, 10, 17));
}

} // namespace
} // namespace kestrova
