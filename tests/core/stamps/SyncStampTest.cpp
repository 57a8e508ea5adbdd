/*
 * Checks the order of stamps and the reading of them from property lists. Time decides the order
 * first and the id breaks ties, so stamps from different machines still have one agreed order.
 * Reading sorts a record into three outcomes: a valid stamp, a damaged time that can still be
 * reported, or nothing usable.
 */
#include "core/stamps/SyncStamp.hpp"

#include "core/stamps/SyncClock.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <vector>

namespace kestrova {
namespace {

TEST(SyncStamp, OrdersByTimeThenByMac) {
    // The earlier stamp has the greater id, so comparing ids before times would fail the first
    // check.
    const SyncStamp early{100, "zeta"};
    const SyncStamp late{200, "alpha"};
    const SyncStamp lateOtherMac{200, "beta"};
    EXPECT_LT(early, late);
    EXPECT_LT(late, lateOtherMac);
    EXPECT_GT(lateOtherMac, early);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_LE(late, (SyncStamp{200, "alpha"}));
    EXPECT_GE(late, (SyncStamp{200, "alpha"}));
    EXPECT_EQ(late, (SyncStamp{200, "alpha"}));
    EXPECT_NE(late, lateOtherMac);
    // Mac ids compare by code point, so "Z" sorts before "a" and "é" after "z".
    EXPECT_LT((SyncStamp{1, "Z"}), (SyncStamp{1, "a"}));
    // In UTF-8 "é" starts with byte 0xC3, above "z" at 0x7A. Comparing bytes as signed values
    // would make it negative and reverse the order.
    EXPECT_LT((SyncStamp{1, "z"}), (SyncStamp{1, "é"}));
    // Equal stamps must hash alike, or lookups in unordered containers would miss them.
    EXPECT_EQ(std::hash<SyncStamp>{}(late), std::hash<SyncStamp>{}(SyncStamp{200, "alpha"}));
}

TEST(SyncStamp, ReadsOnlyAStampWhoseTimeIsATime) {
    using Dictionary = PropertyList::Dictionary;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        PropertyList record;
        std::optional<SyncStamp> stamp;
        // Set when "at" is a number outside the valid range and an id is present. No case expects
        // both this and a stamp, and a boolean time or a missing id gives neither.
        std::optional<double> damagedTime;
    };
    // Zero is the first valid time and -0.5 is already damaged. At the other end, tooLate - 0.5 is
    // accepted while half a step before tooLate is not, since later changes need room. The
    // greatest 64-bit integer has no exact double and is reported as the nearest one, 2 to the
    // power 63.
    const std::vector<Case> cases{
        {"a real", Dictionary{{"at", 1.5}, {"by", "M"}}, SyncStamp{1.5, "M"}, std::nullopt},
        {"an integer", Dictionary{{"at", 5}, {"by", "M"}}, SyncStamp{5, "M"}, std::nullopt},
        {"1970 itself", Dictionary{{"at", 0.0}, {"by", "M"}}, SyncStamp{0, "M"}, std::nullopt},
        {"the last of the year 9998", Dictionary{{"at", SyncStamp::tooLate - 0.5}, {"by", "M"}},
         SyncStamp{SyncStamp::tooLate - 0.5, "M"}, std::nullopt},
        {"within a step of the year 9999",
         Dictionary{{"at", SyncStamp::tooLate - SyncClock::step / 2}, {"by", "M"}}, std::nullopt,
         SyncStamp::tooLate - SyncClock::step / 2},
        {"the year 9999", Dictionary{{"at", SyncStamp::tooLate}, {"by", "M"}}, std::nullopt,
         SyncStamp::tooLate},
        {"a step before the year 10000",
         Dictionary{{"at", SyncStamp::endOfTime - SyncClock::step}, {"by", "M"}}, std::nullopt,
         SyncStamp::endOfTime - SyncClock::step},
        {"the year 10000", Dictionary{{"at", SyncStamp::endOfTime}, {"by", "M"}}, std::nullopt,
         SyncStamp::endOfTime},
        {"huge", Dictionary{{"at", 1e300}, {"by", "M"}}, std::nullopt, 1e300},
        {"the greatest integer", Dictionary{{"at", std::numeric_limits<std::int64_t>::max()}, {"by", "M"}},
         std::nullopt, 9'223'372'036'854'775'807.0},
        {"negative", Dictionary{{"at", -0.5}, {"by", "M"}}, std::nullopt, -0.5},
        {"infinite", Dictionary{{"at", -infinity}, {"by", "M"}}, std::nullopt, -infinity},
        {"a boolean", Dictionary{{"at", true}, {"by", "M"}}, std::nullopt, std::nullopt},
        {"a damaged time without an id", Dictionary{{"at", -1.0}}, std::nullopt, std::nullopt},
        {"no dictionary", PropertyList(5), std::nullopt, std::nullopt},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(SyncStamp::fromPropertyList(test.record), test.stamp) << test.name;
        EXPECT_EQ(SyncStamp::damagedTime(test.record), test.damagedTime) << test.name;
    }
    // NaN is kept out of the table because it never equals itself, so comparing the damaged time
    // with an expected NaN would fail.
    const PropertyList notANumber = Dictionary{{"at", nan}, {"by", "M"}};
    EXPECT_FALSE(SyncStamp::fromPropertyList(notANumber));
    EXPECT_TRUE(SyncStamp::damagedTime(notANumber));
}

} // namespace
} // namespace kestrova
