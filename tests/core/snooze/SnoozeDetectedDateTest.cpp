/*
 * Checks the two steps from a typed phrase to a moment: reading the text into a day, an hour and a
 * note of how the hour was given, then resolving that against a clock. Reading leaves open what
 * depends on the time of day, such as whether a bare 5 means morning or afternoon, and resolving
 * settles it. Both steps can end in no result. The later tests cover the locale's week, time
 * zones, clock changes and very long input, and a printer at the end makes failed comparisons
 * readable.
 */
#include "core/snooze/SnoozeDetectedDate.hpp"

#include "core/snooze/EnglishDateDetector.hpp"
#include "support/core/snooze/SnoozeClocks.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <string>

namespace kestrova {

// Declared ahead of the tests so that GoogleTest prints the fields of a date instead of its raw
// bytes. It has to stand in the namespace of the type, outside the unnamed one, for
// argument-dependent lookup to find it.
void PrintTo(const SnoozeDetectedDate& date, std::ostream* out);

namespace {

using testing::clockAt;
using testing::newYorkAt;
using testing::wallText;
using Date = SnoozeDetectedDate;
using Kind = SnoozeDetectedDate::HourKind;

// Each call gets a new detector, so none is carried from one case to the next.
std::optional<Date> read(const std::string& text, const SnoozeClock& clock) {
    return Date::read(text, clock, EnglishDateDetector());
}

struct DetectionCase {
    std::string text;
    // No date means that the text as a whole is refused, even where a part of it would read as a
    // date.
    std::optional<Date> date;
};

// Wednesday 6 March 2024, 10:15 in New York.
TEST(SnoozeDetectedDateTest, ReadsPhrases) {
    const SnoozeClock clock = newYorkAt(2024, 3, 6, 10, 15);
    // The fields are the day, hour, minute, kind of hour, isToday and isEvening. Weekdays count
    // from Sunday as 1, so Friday is 6. An unset hour holds 12 as a filler, which resolving turns
    // into 08:00. A bare hour leaves morning or afternoon open, while a leading zero, an hour
    // above 12, am or pm, or a named part of the day makes it typed: "at 5" is bare, "at 05" and
    // "at 13" are typed.
    const DetectionCase cases[] = {
        // The hour after "at" alone, read without the detector.
        {"at 5", Date{Date::InDays{0}, 5, 0, Kind::bare, false, false}},
        {"at 05", Date{Date::InDays{0}, 5, 0, Kind::typed, false, false}},
        {"at 13", Date{Date::InDays{0}, 13, 0, Kind::typed, false, false}},
        {"at 24", std::nullopt},
        {"at \u0665", std::nullopt}, // an Arabic-Indic five does not read as a number
        {"at", std::nullopt},
        // A weekday and an hour.
        {"friday 13", std::nullopt},
        {"friday 03", Date{Date::OnWeekday{6, false}, 3, 0, Kind::typed, false, false}},
        {"fri 3", Date{Date::OnWeekday{6, false}, 3, 0, Kind::bare, false, false}},
        {"fri at 3", Date{Date::OnWeekday{6, false}, 3, 0, Kind::bare, false, false}},
        {"friday \u0663", std::nullopt}, // left as typed, so the detector sees a stray word
        // Abbreviations, misspellings and leading fillers.
        {"tmrw 8am", Date{Date::InDays{1}, 8, 0, Kind::typed, false, false}},
        {"tommorow 8am", Date{Date::InDays{1}, 8, 0, Kind::typed, false, false}},
        {"noon", Date{Date::InDays{0}, 12, 0, Kind::typed, false, false}},
        {"on friday", Date{Date::OnWeekday{6, false}, 12, 0, Kind::unset, false, false}},
        {"until thurs", Date{Date::OnWeekday{5, false}, 12, 0, Kind::unset, false, false}},
        {"by the tomorrow", Date{Date::InDays{1}, 12, 0, Kind::unset, false, false}},
        // Days and times.
        {"today", Date{Date::InDays{0}, 12, 0, Kind::unset, true, false}},
        {"tonight", Date{Date::InDays{0}, 19, 0, Kind::typed, true, true}},
        {"9pm tonight", Date{Date::InDays{0}, 21, 0, Kind::typed, true, false}},
        {"this morning", Date{Date::InDays{0}, 9, 0, Kind::typed, true, false}},
        {"tomorrow evening", Date{Date::InDays{1}, 19, 0, Kind::typed, false, false}},
        {"tomorrow", Date{Date::InDays{1}, 12, 0, Kind::unset, false, false}},
        {"tomorrow 9am", Date{Date::InDays{1}, 9, 0, Kind::typed, false, false}},
        {"tomorrow at 5:30", Date{Date::InDays{1}, 5, 30, Kind::bare, false, false}},
        {"tomorrow at 17", Date{Date::InDays{1}, 17, 0, Kind::typed, false, false}},
        // A bare hour after a day reads as if "at" stood before it.
        {"tomorrow 3", Date{Date::InDays{1}, 3, 0, Kind::bare, false, false}},
        {"tonight 11", Date{Date::InDays{0}, 23, 0, Kind::typed, true, false}},
        {"tomorrow 09", std::nullopt},
        // A weekday with a part of the day, and an ordinal day of a month.
        {"sunday night", Date{Date::OnWeekday{1, false}, 20, 0, Kind::typed, false, false}},
        {"next friday morning", Date{Date::OnWeekday{6, true}, 9, 0, Kind::typed, false, false}},
        {"the 5th of january", Date{Date::OnDate{1, 5, std::nullopt}, 12, 0, Kind::unset, false, false}},
        {"5 of january", std::nullopt},
        {"yesterday", Date{Date::InDays{-1}, 12, 0, Kind::unset, false, false}},
        {"midnight", Date{Date::InDays{0}, 0, 0, Kind::typed, false, false}},
        {"9:30", Date{Date::InDays{0}, 9, 30, Kind::bare, false, false}},
        {"next monday", Date{Date::OnWeekday{2, true}, 12, 0, Kind::unset, false, false}},
        {"jan 20 6pm", Date{Date::OnDate{1, 20, std::nullopt}, 18, 0, Kind::typed, false, false}},
        {"jan 20 at 6", Date{Date::OnDate{1, 20, std::nullopt}, 6, 0, Kind::bare, false, false}},
        {"sept 9, 2025", Date{Date::OnDate{9, 9, 2025}, 12, 0, Kind::unset, false, false}},
        {"1/20/25", Date{Date::OnDate{1, 20, 2025}, 12, 0, Kind::unset, false, false}},
        {"2/29", Date{Date::OnDate{2, 29, std::nullopt}, 12, 0, Kind::unset, false, false}},
        // Not one date beside fillers.
        {"call bob tomorrow", std::nullopt},
        {"tomorrow friday", std::nullopt},
        {"tomorrow 13", std::nullopt},
        {"later today", std::nullopt},
        {"this weekend", std::nullopt},
        {"9-5", std::nullopt},
        {"", std::nullopt},
        {"on ", std::nullopt},
    };
    for (const auto& testCase : cases) {
        // isToday follows the wording, not the offset: "today" and "this morning" set it, while
        // "at 5" and "noon" also have an offset of 0 days but leave it off, so they may roll over
        // to the next day. isEvening is set for "tonight" alone; an added hour, as in "tonight
        // 11", gives 23:00 and clears it.
        EXPECT_EQ(read(testCase.text, clock), testCase.date) << testCase.text;
    }
}

TEST(SnoozeDetectedDateTest, TypedMonthDayReadsTheMonthName) {
    EXPECT_EQ(Date::typedMonthDay(u"on sept 9"), (Date::MonthDay{9, 9}));
    // The result is month first, whatever the order in the text.
    EXPECT_EQ(Date::typedMonthDay(u"20th december"), (Date::MonthDay{12, 20}));
    // A day no month can have gives nothing, and so does a numeric date, which has no month name
    // to read.
    EXPECT_EQ(Date::typedMonthDay(u"jan 32"), std::nullopt);
    EXPECT_EQ(Date::typedMonthDay(u"1/20"), std::nullopt);
    // The whole match is left out, and a group that took no part gives an empty text, so the
    // positions still follow the group numbers.
    EXPECT_EQ(Date::groups(Regex(R"((a)|(b))"), u"b"), (std::vector<icu::UnicodeString>{u"", u"b"}));
}

struct ResolveCase {
    const char* what;
    Date date;
    SnoozeClock clock;
    // The wall time in the clock's own zone, or "none" where the date does not resolve.
    std::string moment;
};

TEST(SnoozeDetectedDateTest, ResolvesAgainstTheClock) {
    // At 18:00 this is 19:00. At 19:30 that hour has passed and 21:00 takes its place, but at
    // 20:45 the result is none, although 21:00 is still ahead.
    const Date tonight{Date::InDays{0}, 19, 0, Kind::typed, true, true};
    // With no hour given, 08:00 is used. Once that has passed the result is none, since "today"
    // must not slip to tomorrow.
    const Date today{Date::InDays{0}, 12, 0, Kind::unset, true, false};
    // A bare hour that has passed is tried in the afternoon: at 14:00, five means 17:00. At 18:00
    // that has gone too, and the next day's five is again 17:00, not 05:00.
    const Date atFive{Date::InDays{0}, 5, 0, Kind::bare, false, false};
    // Nine differs from five once the day is over: at 10:00 it means 21:00, but at 22:00 it
    // becomes 09:00 the next morning.
    const Date atNine{Date::InDays{0}, 9, 0, Kind::bare, false, false};
    // On a Friday at 10:00 the unset hour gives the Friday a week later, while a typed 15:00 is
    // still ahead and stays on the same day.
    const Date friday{Date::OnWeekday{6, false}, 12, 0, Kind::unset, false, false};
    // Without a year, the date moves on to the next year that has it: from March 2024 to January
    // 2025, and 29 February from 2025 to 2028. On the day itself a passed hour gives none instead
    // of a wait of a year. A typed year is kept even when it is past, so refusing past moments is
    // left to the caller.
    const Date january20{Date::OnDate{1, 20, std::nullopt}, 18, 0, Kind::typed, false, false};
    // Friday 8 March 2024 and Monday 4 March 2024.
    const ResolveCase cases[] = {
        {"tonight before seven", tonight, newYorkAt(2024, 3, 8, 18, 0), "2024-03-08 19:00"},
        {"tonight after seven", tonight, newYorkAt(2024, 3, 8, 19, 30), "2024-03-08 21:00"},
        {"tonight too late", tonight, newYorkAt(2024, 3, 8, 20, 45), "none"},
        {"today early", today, newYorkAt(2024, 3, 8, 7, 0), "2024-03-08 08:00"},
        {"today past eight", today, newYorkAt(2024, 3, 8, 9, 0), "none"},
        {"at 5 after lunch", atFive, newYorkAt(2024, 3, 8, 14, 0), "2024-03-08 17:00"},
        {"at 5 in the evening", atFive, newYorkAt(2024, 3, 8, 18, 0), "2024-03-09 17:00"},
        {"at 05", Date{Date::InDays{0}, 5, 0, Kind::typed, false, false}, newYorkAt(2024, 3, 8, 14, 0),
         "2024-03-09 05:00"},
        {"at 9 in the morning", atNine, newYorkAt(2024, 3, 8, 10, 0), "2024-03-08 21:00"},
        {"at 9 at night", atNine, newYorkAt(2024, 3, 8, 22, 0), "2024-03-09 09:00"},
        {"a past typed time", Date{Date::InDays{0}, 7, 30, Kind::typed, false, false},
         newYorkAt(2024, 3, 8, 8, 0), "2024-03-09 07:30"},
        {"tomorrow", Date{Date::InDays{1}, 12, 0, Kind::unset, false, false}, newYorkAt(2024, 3, 8, 23, 0),
         "2024-03-09 08:00"},
        {"a past day", Date{Date::InDays{-1}, 12, 0, Kind::unset, false, false}, newYorkAt(2024, 3, 8, 8, 0),
         "none"},
        {"friday on a friday", friday, newYorkAt(2024, 3, 8, 10, 0), "2024-03-15 08:00"},
        {"friday 3pm on a friday", Date{Date::OnWeekday{6, false}, 15, 0, Kind::typed, false, false},
         newYorkAt(2024, 3, 8, 10, 0), "2024-03-08 15:00"},
        {"friday on a monday", friday, newYorkAt(2024, 3, 4, 10, 0), "2024-03-08 08:00"},
        {"next friday on a monday", Date{Date::OnWeekday{6, true}, 12, 0, Kind::unset, false, false},
         newYorkAt(2024, 3, 4, 10, 0), "2024-03-15 08:00"},
        {"jan 20 in march", january20, newYorkAt(2024, 3, 8, 10, 0), "2025-01-20 18:00"},
        {"jan 20 later that day", january20, newYorkAt(2024, 1, 20, 12, 0), "2024-01-20 18:00"},
        {"jan 20 too late", january20, newYorkAt(2024, 1, 20, 19, 0), "none"},
        {"feb 29 outside a leap year",
         Date{Date::OnDate{2, 29, std::nullopt}, 12, 0, Kind::unset, false, false},
         newYorkAt(2025, 3, 1, 10, 0), "2028-02-29 08:00"},
        {"a typed past year", Date{Date::OnDate{1, 20, 2020}, 12, 0, Kind::unset, false, false},
         newYorkAt(2024, 3, 8, 10, 0), "2020-01-20 08:00"},
        {"feb 30", Date{Date::OnDate{2, 30, 2025}, 12, 0, Kind::unset, false, false},
         newYorkAt(2024, 3, 8, 10, 0), "none"},
    };
    for (const auto& testCase : cases) {
        // Comparing wall texts lets a failure show a readable time, and it covers the cases
        // without a result through the word "none".
        EXPECT_EQ(wallText(testCase.date.resolve(testCase.clock), testCase.clock), testCase.moment)
            << testCase.what;
    }
}

TEST(SnoozeDetectedDateTest, NextWeekdayFollowsTheLocalesWeek) {
    // Sunday 10 March 2024: the first day of the week in the US, the last in Britain.
    const Date nextSaturday{Date::OnWeekday{7, true}, 12, 0, Kind::unset, false, false};
    // The two clocks share the zone and the instant, so only the locale can make the results
    // differ.
    const SnoozeClock american = clockAt("America/New_York", "en_US", 2024, 3, 10, 10, 0);
    const SnoozeClock british = clockAt("America/New_York", "en_GB", 2024, 3, 10, 10, 0);
    // The American week runs from 10 to 16 March, so the Saturday of the next week is the 23rd.
    // The British week ends on the 10th, so its next Saturday is the 16th.
    EXPECT_EQ(wallText(nextSaturday.resolve(american), american), "2024-03-23 08:00");
    EXPECT_EQ(wallText(nextSaturday.resolve(british), british), "2024-03-16 08:00");
}

TEST(SnoozeDetectedDateTest, APhraseMeansTheDayOfEachClock) {
    // One instant: Wednesday 10:15 in New York is already Thursday 00:15 in Tokyo.
    const SnoozeClock newYork = newYorkAt(2024, 3, 6, 10, 15);
    // Built from the New York clock's own instant, so only the calendar and the locale change.
    const SnoozeClock tokyo(newYork.now(), *testing::calendarIn("Asia/Tokyo", "ja_JP"), icu::Locale("ja_JP"));
    // The same clock is used for reading and for resolving, and a phrase that is not read passes
    // through as no moment, which wallText can show.
    const auto date = [](const SnoozeClock& clock) {
        const auto read = Date::read("tomorrow 9am", clock, EnglishDateDetector());
        return wallText(read ? read->resolve(clock) : std::nullopt, clock);
    };
    // Tomorrow is Thursday the 7th in New York but Friday the 8th in Tokyo, where Thursday has
    // already begun.
    EXPECT_EQ(date(newYork), "2024-03-07 09:00");
    EXPECT_EQ(date(tokyo), "2024-03-08 09:00");
    // Another day on the same clock.
    EXPECT_EQ(date(newYorkAt(2024, 12, 31, 23, 0)), "2025-01-01 09:00");
}

// Moments are compared here instead of wall texts, because both passes through 01:30 would show
// the same text.
TEST(SnoozeDetectedDateTest, ClockChangesGiveTheEarlierOrTheLaterWallTime) {
    // The day is counted from 2 November. The second 01:30, after the clocks go back, would be
    // 06:30 UTC.
    const Date halfPastOne{Date::InDays{1}, 1, 30, Kind::typed, false, false};
    // 02:30 taken with the offset from before the change, five hours behind UTC, is 07:30 UTC,
    // which the clocks then show as 03:30.
    const Date halfPastTwo{Date::InDays{1}, 2, 30, Kind::typed, false, false};
    // 01:30 happens twice on 3 November 2024 in New York: first at 05:30 UTC.
    EXPECT_EQ(halfPastOne.resolve(newYorkAt(2024, 11, 2, 20, 0)), testing::utcMoment(2024, 11, 3, 5, 30));
    // 02:30 never happens on 10 March 2024: it moves to 03:30, 07:30 UTC.
    EXPECT_EQ(halfPastTwo.resolve(newYorkAt(2024, 3, 9, 20, 0)), testing::utcMoment(2024, 3, 10, 7, 30));
}

TEST(SnoozeDetectedDateTest, HostileTextsGiveNone) {
    const SnoozeClock clock = newYorkAt(2024, 3, 6, 10, 15);
    // Seven-digit numbers, digits of other scripts and runs of up to a hundred thousand
    // characters. They have to end in no date, without an exception or a number that overflows.
    const std::string texts[] = {
        "1234567 tomorrow",
        "at 1234567",
        "friday 1234567",
        "\u0663\u0663:\u0663\u0663 tomorrow",
        "tomorrow at \u0969",
        std::string(100000, '9'),
        "tomorrow" + std::string(100000, ' ') + "x",
        std::string(50000, '1') + "/" + std::string(50000, '2'),
        "at " + std::string(100000, ' '),
    };
    for (const auto& text : texts) {
        // The message is cut to 40 bytes, so a failure does not print a hundred thousand
        // characters.
        EXPECT_EQ(read(text, clock), std::nullopt) << text.substr(0, 40);
    }
}

} // namespace

void PrintTo(const SnoozeDetectedDate& date, std::ostream* stream) {
    std::ostream& out = *stream;
    using Date = SnoozeDetectedDate;
    if (const auto* onDate = std::get_if<Date::OnDate>(&date.day)) {
        // A date without a year prints 0 in its place, so a missing year shows up beside a typed
        // one.
        out << "onDate " << onDate->month << "/" << onDate->day << "/" << onDate->year.value_or(0);
    } else if (const auto* onWeekday = std::get_if<Date::OnWeekday>(&date.day)) {
        out << "onWeekday " << onWeekday->number << (onWeekday->next ? " next" : "");
    } else {
        // Taken as the remaining alternative: std::get throws if the day holds any other type, so
        // a new kind of day needs its own branch above.
        out << "inDays " << std::get<Date::InDays>(date.day).days;
    }
    // The kind is printed as its number, and the two flags appear only when set. Minutes are not
    // padded, so 9:00 shows as 9:0.
    out << " " << date.hour << ":" << date.minute << " kind " << static_cast<int>(date.hourKind)
        << (date.isToday ? " today" : "") << (date.isEvening ? " evening" : "");
}

} // namespace kestrova
