/*
 * Checks how the locale, the time zone and the moment of a snooze clock are chosen from
 * environment variables and a clock. The variables come from a map through a lookup function, so
 * the process's own environment need not be changed. The locale and zone rules are tested one by
 * one, then a clock built from both is checked as a whole.
 */
#include "platform/clock/PresentSnoozeClock.hpp"

#include "platform/clock/ManualClock.hpp"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace kestrova::platform {
namespace {

// The returned function owns its copy of the map, so it can outlive the argument. A name not in
// the map gives nothing, which differs from a variable set to an empty string.
EnvironmentVariable environment(std::map<std::string, std::string> values) {
    return [values = std::move(values)](const char* name) -> std::optional<std::string> {
        const auto found = values.find(name);
        return found == values.end() ? std::nullopt : std::optional(found->second);
    };
}

std::string zoneName(const icu::TimeZone& zone) {
    icu::UnicodeString id;
    zone.getID(id);
    std::string name;
    return id.toUTF8String(name);
}

// LC_ALL goes before LC_TIME, and that before LANG; the encoding and any modifier after the name
// are dropped. An empty LC_ALL is passed over, but "C" ends the search: with LANG at de_DE the
// answer is still en_US.
TEST(PresentSnoozeClockTest, TakesTheLocaleFromTheFirstVariableSet) {
    const struct {
        std::map<std::string, std::string> variables;
        std::string locale;
    } cases[] = {
        {{}, "en_US"},
        {{{"LANG", "de_DE.UTF-8"}}, "de_DE"},
        {{{"LANG", "de_DE"}, {"LC_TIME", "fr_FR.UTF-8@euro"}}, "fr_FR"},
        {{{"LC_ALL", "ja_JP"}, {"LC_TIME", "fr_FR"}, {"LANG", "de_DE"}}, "ja_JP"},
        {{{"LC_ALL", ""}, {"LANG", "en_GB.UTF-8"}}, "en_GB"},
        {{{"LC_ALL", "C"}, {"LANG", "de_DE"}}, "en_US"},
        {{{"LANG", "C.UTF-8"}}, "en_US"},
        {{{"LANG", "POSIX"}}, "en_US"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(std::string(environmentTimeLocale(environment(testCase.variables)).getName()),
                  testCase.locale);
    }
}

TEST(PresentSnoozeClockTest, TakesTheZoneFromTzOrTheMachine) {
    // ICU hands over a new zone that the caller must delete, hence the unique_ptr.
    const std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
    EXPECT_EQ(zoneName(*environmentTimeZone(environment({{"TZ", "Asia/Tokyo"}}))), "Asia/Tokyo");
    // The colon that may lead a TZ value is not part of the zone's name.
    EXPECT_EQ(zoneName(*environmentTimeZone(environment({{"TZ", ":Europe/Paris"}}))), "Europe/Paris");
    EXPECT_EQ(zoneName(*environmentTimeZone(environment({{"TZ", "Mars/Olympus"}}))), zoneName(*host));
    // An offset with two signs is no zone, though ICU makes one whose name reads as none or as
    // another offset.
    for (const char* twoSigns : {"GMT+-15", "GMT+-50", "GMt+-20", "GMT+-60"}) {
        EXPECT_EQ(zoneName(*environmentTimeZone(environment({{"TZ", twoSigns}}))), zoneName(*host))
            << twoSigns;
    }
    // With a single sign the offset is accepted, and ICU's normalised name adds the minutes.
    EXPECT_EQ(zoneName(*environmentTimeZone(environment({{"TZ", "GMT-15"}}))), "GMT-15:00");
    EXPECT_EQ(zoneName(*environmentTimeZone(environment({}))), zoneName(*host));
}

TEST(PresentSnoozeClockTest, BuildsTheClockOfThePresentMoment) {
    const ManualClock clock(AbsoluteTime::fromSecondsSince1970(1709752500), Uptime{});
    const SnoozeClock snooze =
        presentSnoozeClock(clock, environment({{"TZ", "Asia/Tokyo"}, {"LANG", "de_DE.UTF-8"}}));
    EXPECT_EQ(snooze.now(), 1709752500);
    EXPECT_EQ(zoneName(snooze.calendar().getTimeZone()), "Asia/Tokyo");
    EXPECT_EQ(std::string(snooze.locale().getName()), "de_DE");
}

} // namespace
} // namespace kestrova::platform
