/*
 * Checks which dates the detector finds in English text and which moment each stands for. detect()
 * runs it on a text with a fixed clock and turns the matches into pairs of matched text and local
 * wall time, which the tables spell out. The clock supplies the present day, the zone and the
 * locale, and the locale decides which day a week starts on and whether 2/1 means February or
 * January. A last test looks at the raw UTF-16 ranges.
 */
#include "core/snooze/EnglishDateDetector.hpp"

#include "support/core/snooze/SnoozeClocks.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using testing::newYorkAt;
using testing::wallText;

struct FoundDate {
    // The matched part of the input, exactly as written there.
    std::string text;
    // Local date and time in the clock's zone, such as "2024-03-06 12:00".
    std::string wall;
    bool operator==(const FoundDate&) const = default;
};

// Lets GoogleTest print a readable pair when a comparison fails.
std::ostream& operator<<(std::ostream& out, const FoundDate& found) {
    return out << "\"" << found.text << "\" at " << found.wall;
}

std::vector<FoundDate> detect(const std::string& text, const SnoozeClock& clock) {
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    std::vector<FoundDate> result;
    for (const DateMatch& match : EnglishDateDetector().matches(unicode, clock)) {
        // Checked in the helper so that it holds for each match in the tables: these dates are
        // points in time, not spans.
        EXPECT_EQ(match.duration, 0);
        std::string matched;
        // The range counts UTF-16 units, so the text is cut from the ICU string and only then
        // converted to UTF-8. Using the same numbers on the UTF-8 text would go wrong after any
        // non-ASCII character.
        icu::UnicodeString(unicode, match.utf16Start, match.utf16Length).toUTF8String(matched);
        result.push_back({matched, wallText(match.date, clock)});
    }
    return result;
}

struct DetectorCase {
    std::string text;
    std::vector<FoundDate> found;
};

// Wednesday 6 March 2024, 10:15 in New York.
TEST(EnglishDateDetectorTest, ReadsDaysTimesAndPhrases) {
    const SnoozeClock clock = newYorkAt(2024, 3, 6, 10, 15);
    // A day without a time means noon. A bare hour is read as morning unless the phrase says
    // otherwise: "tomorrow at 9" is 09:00, but "tonight at 9" is 21:00. A date without a year is
    // the next one from today on, so "jan 20" falls in 2025, "march 6" is today and "feb 29" waits
    // for 2028. Impossible dates such as "feb 30" are refused, not rolled over, and a word must
    // end cleanly: "tomorrow's" still matches, "tomorrow3" does not.
    const DetectorCase cases[] = {
        {"today", {{"today", "2024-03-06 12:00"}}},
        {"yesterday", {{"yesterday", "2024-03-05 12:00"}}},
        {"tonight", {{"tonight", "2024-03-06 20:00"}}},
        {"tonight at 9", {{"tonight at 9", "2024-03-06 21:00"}}},
        {"this morning", {{"this morning", "2024-03-06 09:00"}}},
        {"this evening at 8", {{"this evening at 8", "2024-03-06 20:00"}}},
        {"tomorrow", {{"tomorrow", "2024-03-07 12:00"}}},
        {"tomorrow 9am", {{"tomorrow 9am", "2024-03-07 09:00"}}},
        {"tomorrow at 9", {{"tomorrow at 9", "2024-03-07 09:00"}}},
        {"tomorrow afternoon", {{"tomorrow afternoon", "2024-03-07 15:00"}}},
        {"tomorrow night at 11", {{"tomorrow night at 11", "2024-03-07 23:00"}}},
        {"9am tomorrow", {{"9am tomorrow", "2024-03-07 09:00"}}},
        {"3 pm on friday", {{"3 pm on friday", "2024-03-08 15:00"}}},
        {"wednesday", {{"wednesday", "2024-03-06 12:00"}}}, // today counts
        {"this saturday", {{"this saturday", "2024-03-09 12:00"}}},
        {"tuesday", {{"tuesday", "2024-03-12 12:00"}}},
        // The week starts on Sunday in en_US: the coming Saturday is still this week.
        {"next saturday", {{"next saturday", "2024-03-16 12:00"}}},
        {"next sunday", {{"next sunday", "2024-03-10 12:00"}}},
        {"jan 20 6pm", {{"jan 20 6pm", "2025-01-20 18:00"}}},
        {"jan. 20th, 2025", {{"jan. 20th, 2025", "2025-01-20 12:00"}}},
        {"march 6", {{"march 6", "2024-03-06 12:00"}}},
        {"20th september 2026 at 7", {{"20th september 2026 at 7", "2026-09-20 07:00"}}},
        {"feb 29", {{"feb 29", "2028-02-29 12:00"}}},
        {"1/20", {{"1/20", "2025-01-20 12:00"}}},
        {"1/20/25", {{"1/20/25", "2025-01-20 12:00"}}},
        {"12/25/2024 9:30", {{"12/25/2024 9:30", "2024-12-25 09:30"}}},
        {"2024-12-25", {{"2024-12-25", "2024-12-25 12:00"}}},
        {"12-25", {{"12-25", "2024-12-25 12:00"}}},
        {"9:30", {{"9:30", "2024-03-06 09:30"}}}, // a time alone is today, even when past
        {"21:30", {{"21:30", "2024-03-06 21:30"}}},
        {"9 a.m.", {{"9 a.m.", "2024-03-06 09:00"}}},
        {"12am", {{"12am", "2024-03-06 00:00"}}},
        {"12:15pm", {{"12:15pm", "2024-03-06 12:15"}}},
        {"midnight", {{"midnight", "2024-03-06 00:00"}}},
        // Two dates, and dates among other words.
        {"tomorrow friday", {{"tomorrow", "2024-03-07 12:00"}, {"friday", "2024-03-08 12:00"}}},
        {"9am-5pm", {{"9am", "2024-03-06 09:00"}, {"5pm", "2024-03-06 17:00"}}},
        {"call bob tomorrow", {{"tomorrow", "2024-03-07 12:00"}}},
        {"tomorrow's lunch", {{"tomorrow", "2024-03-07 12:00"}}},
        // Not dates.
        {"9-5", {}},
        {"from 9 to 5", {}},
        {"this week", {}},
        {"next week", {}},
        {"this weekend", {}},
        {"tomorrow3", {}},
        {"x9am", {}},
        {"13pm", {}},
        {"25:00", {}},
        {"9:60", {}},
        {"feb 30", {}},
        {"13/1", {}},
        {"2024-13-01", {}},
        {"1/2/3", {}},
        {"\u0669am", {}},         // an Arabic-Indic nine
        {"jan \u0662\u0660", {}}, // an Arabic-Indic twenty
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(detect(testCase.text, clock), testCase.found) << testCase.text;
    }
}

TEST(EnglishDateDetectorTest, PutsTheDayFirstWhereTheLocaleDoes) {
    const SnoozeClock british = testing::clockAt("Europe/London", "en_GB", 2024, 3, 6, 10, 15);
    EXPECT_EQ(detect("20/1", british), (std::vector<FoundDate>{{"20/1", "2025-01-20 12:00"}}));
    // There is no month 20, and day and month are not swapped to make the text fit.
    EXPECT_EQ(detect("1/20", british), std::vector<FoundDate>{});
    // The same text is 2 January here and 1 February in New York. Both are past on 6 March 2024,
    // so both move to 2025.
    EXPECT_EQ(detect("2/1", british), (std::vector<FoundDate>{{"2/1", "2025-01-02 12:00"}}));
    EXPECT_EQ(detect("2/1", newYorkAt(2024, 3, 6, 10, 15)),
              (std::vector<FoundDate>{{"2/1", "2025-02-01 12:00"}}));
}

TEST(EnglishDateDetectorTest, ReportsRangesInUtf16) {
    const SnoozeClock clock = newYorkAt(2024, 3, 6, 10, 15);
    const auto found = EnglishDateDetector().matches(u"\U0001F600 \u00E9 tomorrow", clock);
    ASSERT_EQ(found.size(), 1U);
    // The emoji takes two UTF-16 units, and the blank, the accented e and the second blank take
    // one each, which puts "tomorrow" at 5. Counting characters would give 4, counting UTF-8 bytes
    // 8.
    EXPECT_EQ(found[0].utf16Start, 5);
    EXPECT_EQ(found[0].utf16Length, 8);
}

} // namespace
} // namespace kestrova
