/*
 * Pins down the moment each snooze preset gives for a fixed New York clock, and which presets are
 * offered at a given hour. Moments are compared as wall-clock text, where "none" stands for a
 * preset without a moment. The offered list builds on the same rule: a preset whose moment has
 * gone drops out, while the date picker stays although it has no moment.
 */
#include "core/snooze/SnoozePresets.hpp"

#include "support/core/snooze/SnoozeClocks.hpp"

#include <gtest/gtest.h>
#include <string>

namespace kestrova {
namespace {

using testing::newYorkAt;
using testing::wallText;
using ID = SnoozePresetID;

TEST(SnoozePresetsTest, LaterTodayFollowsTheHour) {
    // Before 16:00 the answer is 18:00. After that it is three hours ahead, rounded up to the half
    // hour: 16:10 gives 19:10, then 19:30. At 20:31 the sum 23:31 would round to midnight, which
    // is no longer today, so there is no moment.
    const struct {
        int hour;
        int minute;
        double second;
        std::string later;
    } cases[] = {
        {0, 0, 0, "2024-03-06 18:00"},
        {15, 59, 59, "2024-03-06 18:00"},
        {16, 0, 0, "2024-03-06 19:00"},
        {16, 0, 1, "2024-03-06 19:30"},      // a second past counts a minute
        {16, 0, 0.0004, "2024-03-06 19:00"}, // but floating-point noise does not
        {16, 10, 0, "2024-03-06 19:30"},
        {16, 30, 0, "2024-03-06 19:30"},
        {20, 30, 0, "2024-03-06 23:30"},
        {20, 30, 1, "none"},
        {20, 31, 0, "none"},
        {21, 0, 0, "none"},
        {23, 59, 0, "none"},
    };
    for (const auto& testCase : cases) {
        const SnoozeClock clock = newYorkAt(2024, 3, 6, testCase.hour, testCase.minute, testCase.second);
        EXPECT_EQ(wallText(SnoozePresets::date(ID::laterToday, clock), clock), testCase.later)
            << testCase.hour << ":" << testCase.minute << ":" << testCase.second;
    }
}

TEST(SnoozePresetsTest, DaysAheadOnEveryWeekday) {
    // Sunday 3 March 2024 to Saturday 9 March 2024.
    const struct {
        int day;
        std::string tomorrow;
        std::string weekend;
        std::string nextWeek;
    } cases[] = {
        {3, "2024-03-04 08:00", "2024-03-09 08:00", "2024-03-04 08:00"},
        {4, "2024-03-05 08:00", "2024-03-09 08:00", "2024-03-11 08:00"},
        {5, "2024-03-06 08:00", "2024-03-09 08:00", "2024-03-11 08:00"},
        {6, "2024-03-07 08:00", "2024-03-09 08:00", "2024-03-11 08:00"},
        {7, "2024-03-08 08:00", "2024-03-09 08:00", "2024-03-11 08:00"},
        {8, "2024-03-09 08:00", "2024-03-09 08:00", "2024-03-11 08:00"},
        {9, "2024-03-10 08:00", "2024-03-16 08:00", "2024-03-11 08:00"},
    };
    for (const auto& testCase : cases) {
        const SnoozeClock clock = newYorkAt(2024, 3, testCase.day, 23, 30);
        EXPECT_EQ(wallText(SnoozePresets::date(ID::tomorrow, clock), clock), testCase.tomorrow)
            << testCase.day;
        EXPECT_EQ(wallText(SnoozePresets::date(ID::thisWeekend, clock), clock), testCase.weekend)
            << testCase.day;
        EXPECT_EQ(wallText(SnoozePresets::date(ID::nextWeek, clock), clock), testCase.nextWeek)
            << testCase.day;
    }
}

TEST(SnoozePresetsTest, OffersThePresetsWithAMomentAndAlwaysPickDateTime) {
    const SnoozeClock evening = newYorkAt(2024, 3, 6, 21, 0);
    const auto offered = SnoozePresets::available(evening);
    // Stops here on a wrong size, because the lines below index up to element 3.
    ASSERT_EQ(offered.size(), 4U);
    EXPECT_EQ(offered[0].id, ID::tomorrow);
    EXPECT_EQ(offered[0].title, "Tomorrow");
    EXPECT_EQ(offered[3], (SnoozePreset{ID::pickDateTime, "Pick date & time\u2026", std::nullopt}));
    EXPECT_EQ(SnoozePresets::available(newYorkAt(2024, 3, 6, 9, 0)).front().title, "Later today");
    EXPECT_EQ(rawValue(ID::thisWeekend), "thisWeekend");
    EXPECT_EQ(fromRawValue<ID>("pickDateTime"), ID::pickDateTime);
    // Raw values are matched with case, so a capital P finds nothing.
    EXPECT_EQ(fromRawValue<ID>("PickDateTime"), std::nullopt);
}

} // namespace
} // namespace kestrova
