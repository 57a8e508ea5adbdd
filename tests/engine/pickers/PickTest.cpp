/*
 * Checks when snooze picks count as equal: both target and calendar must agree, and a pick holds
 * its own copy of the calendar.
 */
#include "engine/pickers/Pick.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

namespace kestrova {
namespace {

std::unique_ptr<icu::Calendar> calendarIn(const char* zone) {
    UErrorCode status = U_ZERO_ERROR;
    // The calendar adopts the zone pointer and deletes it.
    auto calendar = std::make_unique<icu::GregorianCalendar>(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)), status);
    // A new calendar holds the current time, so without this fixed instant two built a moment
    // apart would compare unequal.
    calendar->setTime(0, status);
    return calendar;
}

TEST(PickTest, SnoozePicksCompareTheirTargetsAndCalendarsAndKeepACopyOfTheCalendar) {
    auto berlin = calendarIn("Europe/Berlin");
    const Pick tomorrow = Pick::snooze(86400.0, *berlin);
    UErrorCode status = U_ZERO_ERROR;
    berlin->setTime(1e12, status); // the caller's calendar moves on; the pick keeps its own
    EXPECT_EQ(tomorrow, Pick::snooze(86400.0, *calendarIn("Europe/Berlin")));
    EXPECT_NE(tomorrow, Pick::snooze(std::nullopt, *calendarIn("Europe/Berlin")));
    EXPECT_NE(tomorrow, Pick::snooze(86400.0, *calendarIn("America/New_York")));
    EXPECT_NE(tomorrow, Pick::command(Command::snooze));
}

} // namespace
} // namespace kestrova
