/*
 * Checks the texts shown for a snooze moment and the count of calendar days behind the choice of
 * form. Each case fixes the instant, locale and zone through a SnoozeClock, while the fixture
 * points the process defaults elsewhere and restores them afterwards. Expected texts follow ICU's
 * locale data, including the narrow no-break space before AM and PM.
 */
#include "core/snooze/SnoozeFormat.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace kestrova {
namespace {

constexpr double hour = 3600;
// A span of 86400 seconds, not a calendar day: across a clock change it lands on another wall
// time.
constexpr double wholeDay = 24 * hour;
// Saturday 15 June 2024, 12:30 UTC.
constexpr double saturdayNoonUtc = 1718454600;

SnoozeClock clockAt(double now, const char* locale, const char* zone) {
    UErrorCode status = U_ZERO_ERROR;
    // The calendar adopts the new zone and deletes it, so only the calendar needs an owner here.
    const std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::TimeZone::createTimeZone(zone), icu::Locale(locale), status));
    // An ASSERT would not compile here, as it returns without a value.
    EXPECT_TRUE(U_SUCCESS(status));
    return SnoozeClock(now, *calendar, icu::Locale(locale));
}

// The process defaults are set to a zone and locale no case uses, so a text that leaned on them
// would come out wrong.
class SnoozeFormatTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The defaults must be saved before they are replaced. createDefault hands over a copy,
        // which the fixture owns.
        savedZone_.reset(icu::TimeZone::createDefault());
        savedLocale_ = icu::Locale::getDefault();
        // adoptDefault takes ownership of the new zone, so it must not be deleted here.
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("Pacific/Kiritimati"));
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("fr_FR"), status);
    }
    void TearDown() override {
        // setDefault copies the zone, so savedZone_ still owns its own. Without this step, later
        // tests in the same process would run with the replaced defaults.
        icu::TimeZone::setDefault(*savedZone_);
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(savedLocale_, status);
    }

private:
    std::unique_ptr<icu::TimeZone> savedZone_;
    icu::Locale savedLocale_;
};

struct ToastCase {
    const char* what;
    const char* locale;
    const char* zone;
    // Seconds from saturdayNoonUtc; negative for the past.
    double fromNow;
    std::string toast;
};

// The same day shows the time alone, and one to six days ahead add the weekday. At seven days the
// weekday would be today's again, so the date is named, as it is for a past day. Another year adds
// the year. Two hundred days on is winter time, so 8:30 becomes 7:30.
TEST_F(SnoozeFormatTest, ToastPicksTheFormByCalendarDay) {
    // New York is at 8:30 on Saturday, Berlin at 14:30, Tokyo at 21:30.
    const ToastCase cases[] = {
        {"later today", "en_US", "America/New_York", 5 * hour, "Snoozed until 1:30\u202FPM"},
        {"tomorrow", "en_US", "America/New_York", wholeDay, "Snoozed until Sun 8:30\u202FAM"},
        {"six days ahead", "en_US", "America/New_York", 6 * wholeDay, "Snoozed until Fri 8:30\u202FAM"},
        {"seven days ahead", "en_US", "America/New_York", 7 * wholeDay,
         "Snoozed until Sat, Jun 22, 8:30\u202FAM"},
        {"a past day", "en_US", "America/New_York", -wholeDay, "Snoozed until Fri, Jun 14, 8:30\u202FAM"},
        {"next year", "en_US", "America/New_York", 200 * wholeDay,
         "Snoozed until Wed, Jan 1, 2025, 7:30\u202FAM"},
        {"later today", "de_DE", "Europe/Berlin", 5 * hour, "Snoozed until 19:30"},
        {"tomorrow", "de_DE", "Europe/Berlin", wholeDay, "Snoozed until So., 14:30"},
        {"seven days ahead", "de_DE", "Europe/Berlin", 7 * wholeDay, "Snoozed until Sa., 22. Juni, 14:30"},
        {"next year", "de_DE", "Europe/Berlin", 200 * wholeDay, "Snoozed until Mi., 1. Jan. 2025, 13:30"},
        // Five hours on from 21:30 in Tokyo is already the next day there.
        {"past midnight", "en_GB", "Asia/Tokyo", 5 * hour, "Snoozed until Sun 02:30"},
    };
    for (const auto& testCase : cases) {
        const SnoozeClock clock = clockAt(saturdayNoonUtc, testCase.locale, testCase.zone);
        EXPECT_EQ(SnoozeFormat::toast(saturdayNoonUtc + testCase.fromNow, clock), testCase.toast)
            << testCase.what << " in " << testCase.locale;
    }
}

TEST_F(SnoozeFormatTest, LongTextNamesTheYearOnlyOutsideTheYearOfNow) {
    const SnoozeClock clock = clockAt(saturdayNoonUtc, "en_US", "America/New_York");
    // Tomorrow is still given with its date here, where the toast shows just the weekday.
    EXPECT_EQ(SnoozeFormat::longText(saturdayNoonUtc + wholeDay, clock), "Sun, Jun 16, 8:30\u202FAM");
    EXPECT_EQ(SnoozeFormat::longText(saturdayNoonUtc - 200 * wholeDay, clock),
              "Tue, Nov 28, 2023, 7:30\u202FAM");
}

TEST_F(SnoozeFormatTest, DayOffsetCountsCalendarDaysInTheClocksZone) {
    // 22:30 on Saturday 9 March 2024 in New York; the clocks go forward that night, so the next
    // day is 23 hours long.
    const double lateSaturday = 1710041400;
    const SnoozeClock clock = clockAt(lateSaturday, "en_US", "America/New_York");
    // 23:30 is still Saturday, while an hour later it is Sunday.
    EXPECT_EQ(clock.dayOffset(lateSaturday + hour), 0);
    EXPECT_EQ(clock.dayOffset(lateSaturday + 2 * hour), 1);
    EXPECT_EQ(clock.dayOffset(lateSaturday + 24 * hour), 1);
    // Sunday lasts 23 hours, so 25 hours on is 00:30 on Monday. Dividing the seconds by 86400
    // would give 1.
    EXPECT_EQ(clock.dayOffset(lateSaturday + 25 * hour), 2);
    // 23:30 on Friday counts as the day before, though less than 24 hours back.
    EXPECT_EQ(clock.dayOffset(lateSaturday - 23 * hour), -1);
    // A moment that is not a number counts as today.
    EXPECT_EQ(clock.dayOffset(std::nan("")), 0);
}

} // namespace
} // namespace kestrova
