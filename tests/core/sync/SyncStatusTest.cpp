/*
 * Checks the wording that tells the user how syncing stands: first the phrase for a moment in
 * time, then the full sentences and whether each state counts as a problem. The clock reading,
 * calendar and locale are passed in, so the results do not depend on the time or region of the
 * machine running the tests. Two helpers build a calendar for a zone and turn wall-clock times in
 * it into the seconds that SyncStatus works with.
 */
#include "core/sync/SyncStatus.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <vector>

namespace kestrova {
namespace {

const icu::Locale englishLocale("en_US");

std::unique_ptr<icu::Calendar> calendarIn(const char* zone) {
    UErrorCode status = U_ZERO_ERROR;
    // The calendar takes ownership of the zone, so it must not be deleted here. ICU gives a GMT
    // zone for an id it does not know, without an error in status, so a misspelt zone shows up
    // just as wrong times.
    auto calendar = std::make_unique<icu::GregorianCalendar>(
        icu::TimeZone::createTimeZone(icu::UnicodeString(zone)), status);
    EXPECT_TRUE(U_SUCCESS(status));
    return calendar;
}

/// Seconds since 1970 of a wall-clock time in the calendar's zone; months count from 1.
double at(const icu::Calendar& zoned, int year, int month, int day, int hour, int minute, int second = 0) {
    // Works on a clone because setting the fields would change the caller's calendar.
    std::unique_ptr<icu::Calendar> calendar(zoned.clone());
    UErrorCode status = U_ZERO_ERROR;
    // A new calendar holds the current moment, and set() below leaves the milliseconds alone.
    // Without clear() they would remain and the 59 and 60 second limits would no longer be exact.
    calendar->clear();
    // ICU counts months from 0, so March, passed as 3, becomes 2.
    calendar->set(year, month - 1, day, hour, minute, second);
    const double milliseconds = calendar->getTime(status);
    EXPECT_TRUE(U_SUCCESS(status));
    return milliseconds / 1000;
}

TEST(SyncStatus, WhenReadsRelativeToNowAndNeverShowsAYear) {
    const auto calendar = calendarIn("America/New_York");
    const double morning = at(*calendar, 2026, 3, 6, 10, 0);
    const double pastMidnight = at(*calendar, 2026, 3, 6, 0, 0, 30);
    struct Case {
        const char* name;
        double date;
        double now;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"59 s before", morning - 59, morning, "just now"},
        {"59 s after", morning + 59, morning, "just now"},
        {"60 s before", morning - 60, morning, "today at 9:59\u202FAM"},
        {"60 s after", morning + 60, morning, "today at 10:01\u202FAM"},
        {"61 s before, across midnight", pastMidnight - 61, pastMidnight, "yesterday at 11:59\u202FPM"},
        {"just after midnight", pastMidnight - 30, at(*calendar, 2026, 3, 6, 0, 5), "today at 12:00\u202FAM"},
        {"the start of yesterday", at(*calendar, 2026, 3, 5, 0, 0), pastMidnight,
         "yesterday at 12:00\u202FAM"},
        {"two days back", at(*calendar, 2026, 3, 4, 9, 15), morning, "Mar 4 at 9:15\u202FAM"},
        {"a year back", at(*calendar, 2025, 3, 6, 9, 15), morning, "Mar 6 at 9:15\u202FAM"},
        {"tomorrow", at(*calendar, 2026, 3, 7, 9, 15), morning, "Mar 7 at 9:15\u202FAM"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(SyncStatus::when(test.date, test.now, *calendar, englishLocale), test.expected)
            << test.name;
    }
}

TEST(SyncStatus, WhenTakesTheZoneFromTheCalendarAndWordsFromTheLocale) {
    const auto berlin = calendarIn("Europe/Berlin");
    const double now = at(*berlin, 2026, 3, 6, 0, 0, 30);
    const icu::Locale german("de_DE");
    // Just the month name and the time format follow the locale; "yesterday" and "at" stay
    // English.
    EXPECT_EQ(SyncStatus::when(now - 61, now, *berlin, german), "yesterday at 23:59");
    EXPECT_EQ(SyncStatus::when(at(*berlin, 2026, 3, 4, 9, 15), now, *berlin, german),
              "4. M\u00e4rz at 09:15");
    // The same moment is still the day before in New York.
    EXPECT_EQ(SyncStatus::when(now - 120, now + 3600, *calendarIn("America/New_York"), englishLocale),
              "today at 5:58\u202FPM");
}

TEST(SyncStatus, SentencesAndProblems) {
    const auto calendar = calendarIn("America/New_York");
    const double now = at(*calendar, 2026, 3, 6, 10, 0);
    struct Case {
        SyncStatus status;
        std::optional<std::string> line;
        bool isProblem;
    };
    // Room missing for snippets makes even a synced state a problem, while a clock ahead or an
    // earlier version elsewhere adds a sentence without being one. Counts of 1 and 77 check
    // singular and plural. Choosing reads the same with or without listed settings.
    const std::vector<Case> cases{
        {{SyncStatus::Choosing{{SyncedSetting::setting(Setting::keymap)}}},
         "This Mac and iCloud have different settings. Choose which to keep.",
         false},
        {{SyncStatus::Choosing{}},
         "This Mac and iCloud have different settings. Choose which to keep.",
         false},
        {{SyncStatus::Synced{now - 59}}, "Last synced just now.", false},
        {{SyncStatus::Synced{now - 3600}}, "Last synced today at 9:00\u202FAM.", false},
        {{SyncStatus::Synced{}}, "On. Changes on your other Macs appear here.", false},
        {{SyncStatus::Synced{now - 59, 1}},
         "Last synced just now. iCloud has no room for 1 snippet. It stays on this Mac.",
         true},
        {{SyncStatus::Synced{std::nullopt, 77}},
         "On. Changes on your other Macs appear here. iCloud has no room for 77 snippets. They stay on this "
         "Mac.",
         true},
        {{SyncStatus::Synced{.lastSynced = now - 59, .clockAhead = true}},
         "Last synced just now. Changes from another Mac are dated more than a day ahead of this "
         "Mac\u2019s clock and may win over later changes made here.",
         false},
        {{SyncStatus::Synced{.lastSynced = now - 59, .earlierVersionElsewhere = true}},
         "Last synced just now. Another Mac runs an earlier version of Kestrova and does not get this "
         "Mac\u2019s changes until it is updated.",
         false},
        {{SyncStatus::Off{}}, std::nullopt, false},
        {{SyncStatus::SignedOut{}},
         "Sign in to iCloud in System Settings to sync. Your settings stay on this Mac meanwhile.",
         true},
        {{SyncStatus::Unavailable{}},
         "This copy of Kestrova can\u2019t use iCloud. Your settings stay on this Mac.",
         true},
        {{SyncStatus::QuotaExceeded{}},
         "iCloud has no room for Kestrova\u2019s settings. Your settings stay on this Mac.",
         true},
    };
    for (const Case& test : cases) {
        // Off has no sentence at all, so the failure label needs a fallback text.
        EXPECT_EQ(test.status.line(now, *calendar, englishLocale), test.line) << test.line.value_or("(none)");
        EXPECT_EQ(test.status.isProblem(), test.isProblem) << test.line.value_or("(none)");
    }
}

} // namespace
} // namespace kestrova
