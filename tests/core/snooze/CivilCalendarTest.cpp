#include "core/snooze/CivilCalendar.hpp"

#include "core/snooze/SnoozeCalendar.hpp"
#include "support/core/snooze/SnoozeClocks.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

std::optional<double> icuMoment(icu::Calendar& calendar, const CalendarDay& day, int32_t hour,
                                int32_t minute) {
    calendar.clear();
    calendar.set(UCAL_EXTENDED_YEAR, day.year);
    calendar.set(UCAL_MONTH, day.month - 1);
    calendar.set(UCAL_DATE, day.day);
    calendar.set(UCAL_HOUR_OF_DAY, hour);
    calendar.set(UCAL_MINUTE, minute);
    UErrorCode status = U_ZERO_ERROR;
    const double milliseconds = calendar.getTime(status);
    return U_SUCCESS(status) ? std::optional(milliseconds / 1000) : std::nullopt;
}

WallTime icuWallTime(icu::Calendar& calendar, double moment) {
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(moment * 1000, status);
    return WallTime{{calendar.get(UCAL_EXTENDED_YEAR, status), calendar.get(UCAL_MONTH, status) + 1,
                     calendar.get(UCAL_DATE, status)},
                    calendar.get(UCAL_HOUR_OF_DAY, status),
                    calendar.get(UCAL_MINUTE, status),
                    calendar.get(UCAL_SECOND, status),
                    calendar.get(UCAL_MILLISECOND, status),
                    calendar.get(UCAL_DAY_OF_WEEK, status)};
}

TEST(CivilCalendarTest, AgreesWithTheCalendarAcrossClockChangesAndRolledOverDays) {
    const struct {
        const char* zone;
        CalendarDay day;
        int32_t hour;
        int32_t minute;
    } cases[] = {
        {"America/New_York", {2024, 3, 10}, 2, 30},   // skipped when the clocks go forward
        {"America/New_York", {2024, 11, 3}, 1, 30},   // repeated when they go back
        {"America/New_York", {2024, 2, 30}, 12, 0},   // rolls over into March
        {"Europe/Berlin", {2024, 13, 1}, 8, 0},       // a thirteenth month is next January
        {"Europe/Berlin", {2024, 0, 31}, 8, 0},       // month 0 is the December before
        {"Australia/Lord_Howe", {2025, 4, 6}, 1, 45}, // a half-hour change
        {"Pacific/Apia", {2011, 12, 30}, 12, 0},      // a day the zone skipped whole
        {"Asia/Kolkata", {1600, 1, 2}, 12, 0},        {"UTC", {9999, 12, 31}, 12, 0},
    };
    for (const auto& testCase : cases) {
        const auto calendar = testing::calendarIn(testCase.zone, "en_US");
        calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
        const double near =
            testing::wallMoment(testCase.zone, testCase.day.year, testCase.day.month, 1, 0, 0);
        // Offsets come from the spans kept around the present moment, or from the zone when the
        // present moment lies far away.
        for (const double now : {near, 0.0}) {
            const auto civil = CivilCalendar::of(*calendar, now);
            ASSERT_TRUE(civil) << testCase.zone;
            const auto moment = civil->moment(testCase.day, testCase.hour, testCase.minute);
            ASSERT_TRUE(moment) << testCase.zone;
            EXPECT_EQ(moment, icuMoment(*calendar, testCase.day, testCase.hour, testCase.minute))
                << testCase.zone;
            for (const double offset : {0.0, 0.0004, 59.9996, -3600.5, 1800.0, 7200.0}) {
                EXPECT_EQ(civil->wallTime(*moment + offset), icuWallTime(*calendar, *moment + offset))
                    << testCase.zone << " " << offset;
            }
        }
    }
}

TEST(CivilCalendarTest, LeavesToTheCalendarWhatItCannotReproduce) {
    const auto buddhist = testing::calendarIn("America/New_York", "th_TH@calendar=buddhist");
    EXPECT_FALSE(CivilCalendar::of(*buddhist, 0));
    const auto strict = testing::calendarIn("America/New_York", "en_US");
    strict->setLenient(false);
    EXPECT_FALSE(CivilCalendar::of(*strict, 0));

    const auto calendar = testing::calendarIn("Europe/Rome", "it_IT");
    const auto civil = CivilCalendar::of(*calendar, 0);
    ASSERT_TRUE(civil);
    // Before the Gregorian change the calendar counts Julian days.
    EXPECT_FALSE(civil->moment({1582, 10, 4}, 12, 0));
    EXPECT_FALSE(civil->wallTime(testing::utcMoment(1500, 1, 1, 0, 0)));
    EXPECT_FALSE(CivilCalendar::dayAfter({9999, 12, 31}, 1));
}

/// `count` of `field` added to `moment` by the calendar itself.
std::optional<double> icuAdding(const SnoozeClock& clock, double moment, UCalendarDateFields field,
                                int32_t count) {
    const auto calendar = clock.copyOfCalendar();
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(moment * 1000, status);
    calendar->add(field, count, status);
    const double milliseconds = calendar->getTime(status);
    return U_SUCCESS(status) ? std::optional(milliseconds / 1000) : std::nullopt;
}

TEST(CivilCalendarTest, AddsDaysMonthsAndYearsAsTheCalendarDoes) {
    const struct {
        const char* zone;
        int year;
        int month;
        int day;
        int hour;
        int minute;
    } starts[] = {
        {"America/New_York", 2024, 3, 6, 14, 15},   // days before the clocks go forward
        {"America/New_York", 2024, 3, 9, 2, 30},    // a day before a skipped wall time
        {"America/New_York", 2024, 11, 2, 1, 30},   // a day before a repeated one
        {"America/New_York", 2024, 11, 3, 1, 30},   // the first of a repeated wall time
        {"America/New_York", 2024, 1, 31, 9, 0},    // a day some months lack
        {"Europe/Berlin", 2024, 2, 29, 23, 59},     // a leap day
        {"Australia/Lord_Howe", 2024, 4, 5, 1, 45}, // before a half-hour change
        {"Pacific/Apia", 2011, 12, 28, 12, 0},      // before a day the zone skipped whole
        {"Pacific/Kwajalein", 1993, 7, 21, 9, 0},   // a month before a skipped day
    };
    const struct {
        UCalendarDateFields field;
        int32_t count;
    } additions[] = {
        {UCAL_DATE, 0},       {UCAL_DATE, 1},       {UCAL_DATE, 3},    {UCAL_DATE, 7 * 30},
        {UCAL_DATE, -40},     {UCAL_DATE, 900'000}, {UCAL_MONTH, 0},   {UCAL_MONTH, 1},
        {UCAL_MONTH, 6},      {UCAL_MONTH, 13},     {UCAL_MONTH, -14}, {UCAL_MONTH, -4'000},
        {UCAL_MONTH, 60'000}, {UCAL_YEAR, 0},       {UCAL_YEAR, 1},    {UCAL_YEAR, 11},
        {UCAL_YEAR, -3},      {UCAL_YEAR, 5'000},
    };
    for (const auto& start : starts) {
        const SnoozeClock clock = testing::clockAt(start.zone, "en_US", start.year, start.month, start.day,
                                                   start.hour, start.minute, 20.2504);
        for (const auto& [field, count] : additions) {
            EXPECT_EQ(SnoozeCalendar::adding(clock, clock.now(), field, count),
                      icuAdding(clock, clock.now(), field, count))
                << start.zone << " " << start.year << "/" << start.month << "/" << start.day << " + " << count
                << " of " << field;
        }
    }
}

TEST(CivilCalendarTest, CountsDaysAcrossMonthsAndLeapDays) {
    EXPECT_EQ(CivilCalendar::dayAfter({2024, 2, 28}, 1), (CalendarDay{2024, 2, 29}));
    EXPECT_EQ(CivilCalendar::dayAfter({2023, 12, 31}, 61), (CalendarDay{2024, 3, 1}));
    EXPECT_EQ(CivilCalendar::dayAfter({2024, 3, 1}, -1), (CalendarDay{2024, 2, 29}));
    EXPECT_EQ(CivilCalendar::daysBetween({2024, 3, 6}, {2025, 3, 6}), 365);
    EXPECT_EQ(CivilCalendar::daysBetween({2024, 3, 6}, {2024, 3, 5}), -1);
}

} // namespace
} // namespace kestrova
