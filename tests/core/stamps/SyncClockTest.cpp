/*
 * Checks how the time of a new change is chosen from the stamp already held, the local clock and,
 * optionally, the seconds passed since that stamp was taken. The clock's reading is first brought
 * into a permitted range; a valid held stamp then pushes the result past its own time, by a step
 * or by the time passed. Stamps are ordered by time and then by id, so the tests choose ids that
 * would give the wrong order if the times tied.
 */
#include "core/stamps/SyncClock.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <vector>

namespace kestrova {
namespace {

TEST(SyncClock, AChangeIsStampedLaterThanTheStampHeldWhateverTheClockSays) {
    constexpr double now = 1'700'000'000;
    constexpr double fiftyYears = 50 * 365.25 * 86'400;
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // Within the last step before the first time a stamp may not hold.
    const double lastStep = SyncStamp::tooLate - 2.5 * SyncClock::step;
    struct Case {
        const char* name;
        double clock;
        std::optional<SyncStamp> held;
        double expected;
    };
    // A held time of now + 3600 beats the clock, so the change gets now + 3600 plus one step.
    // Where a whole step would leave the valid range, the next representable double is used
    // instead. A held stamp whose own time is invalid is ignored, and the clock alone decides.
    const std::vector<Case> cases{
        {"a new item", now, std::nullopt, now},
        {"held behind this clock", now, SyncStamp{now - 10, "THERE"}, now},
        {"held at this clock", now, SyncStamp{now, "THERE"}, now + SyncClock::step},
        {"held an hour ahead", now, SyncStamp{now + 3600, "THERE"}, now + 3600 + SyncClock::step},
        {"held fifty years ahead", now, SyncStamp{now + fiftyYears, "THERE"},
         now + fiftyYears + SyncClock::step},
        {"held near the end of time", now, SyncStamp{SyncStamp::tooLate - 1, "THERE"},
         SyncStamp::tooLate - 1 + SyncClock::step},
        {"held within the last step", now, SyncStamp{lastStep, "THERE"},
         std::nextafter(lastStep, SyncStamp::tooLate)},
        {"held where no change could pass it by a step", now,
         SyncStamp{SyncStamp::tooLate - 1.1 * SyncClock::step, "THERE"}, now},
        {"held at no time", now, SyncStamp{SyncStamp::tooLate, "THERE"}, now},
        {"a clock at the start of the year 9999", SyncStamp::tooLate, std::nullopt, SyncClock::latestReading},
        {"a clock past the year 10000", SyncStamp::endOfTime + 1, SyncStamp{now, "THERE"},
         SyncClock::latestReading},
        {"an infinite clock", infinity, std::nullopt, SyncClock::latestReading},
        {"a clock before 1970", -infinity, std::nullopt, 0},
        {"a clock at the end over a stamp after its reading", SyncStamp::tooLate,
         SyncStamp{SyncClock::latestReading + 1, "THERE"}, SyncClock::latestReading + 1 + SyncClock::step},
    };
    for (const Case& test : cases) {
        const double at = SyncClock::changeTime(test.held ? &*test.held : nullptr, test.clock);
        // The comparison is exact, so the expected sums must add their terms in the same order as
        // the code under test. Near 1.7 billion, neighbouring doubles are about 0.00000024 apart.
        EXPECT_EQ(at, test.expected) << test.name;
        // Every stamp a change gets leaves room for the changes after it.
        SyncStamp stamp{at, "HERE"};
        for (int change = 0; change < 3; ++change) {
            EXPECT_TRUE(SyncStamp::isTime(stamp.at)) << test.name << ", change " << change;
            // A held stamp with an invalid time, such as one at tooLate, is left behind on
            // purpose: the change falls back to the clock and compares lower.
            if (test.held && SyncStamp::isTime(test.held->at)) {
                EXPECT_GT(stamp, *test.held) << test.name << ", change " << change;
            }
            const SyncStamp next{SyncClock::changeTime(&stamp, test.clock), "A"};
            EXPECT_GT(next, stamp) << test.name << ", change " << change;
            stamp = next;
        }
    }
}

TEST(SyncClock, ChangesMadeApartAfterAStampAheadOfTheClockKeepTheOrderTheyWereMadeIn) {
    constexpr double now = 1'700'000'000;
    const SyncStamp aYearAhead{now + 365 * 86'400, "AHEAD"};
    // Both machines took it at `now`; the greater id changes first, the lesser ten seconds later.
    const SyncStamp first{SyncClock::changeTime(&aYearAhead, now + 10, 10), "Z"};
    // Without the third argument both changes would land one step after the held stamp, and "Z"
    // would then beat "A" although it was made first. With it, the times are 10 and 20 seconds
    // after the held one.
    const SyncStamp later{SyncClock::changeTime(&aYearAhead, now + 20, 20), "A"};
    EXPECT_GT(later, first);
    EXPECT_EQ(first.at, aYearAhead.at + 10);
    // Taken just now, or held behind the clock, it is the step or the clock as before.
    EXPECT_EQ(SyncClock::changeTime(&aYearAhead, now, 0), aYearAhead.at + SyncClock::step);
    const SyncStamp behind{now - 60, "THERE"};
    // Held time plus the 60 seconds passed equals the clock's own reading, so both routes lead to
    // now.
    EXPECT_EQ(SyncClock::changeTime(&behind, now, 60), now);
    // Near the end of time the time passed gives way to the step, and the stamp stays a time.
    const SyncStamp nearTheEnd{SyncStamp::tooLate - 1, "THERE"};
    const double atTheEnd = SyncClock::changeTime(&nearTheEnd, now, 3600);
    EXPECT_EQ(atTheEnd, nearTheEnd.at + SyncClock::step);
    EXPECT_TRUE(SyncStamp::isTime(atTheEnd));
}

TEST(SyncClock, OnlyTheGreatestTimeAStampMayHoldIsTiedNeverPassedIntoNoTime) {
    // This is the last double below the limit, so no later valid time exists and a further change
    // has to repeat it.
    const double greatest = std::nextafter(SyncStamp::tooLate - 2 * SyncClock::step, 0.0);
    ASSERT_TRUE(SyncStamp::isTime(greatest));
    const SyncStamp last{greatest, "THERE"};
    EXPECT_EQ(SyncClock::changeTime(&last, SyncStamp::endOfTime), greatest);
    const std::vector<SyncStamp> held{SyncStamp{SyncStamp::tooLate, "ZZZ"}, SyncStamp{1000, "THERE"},
                                      SyncStamp{1000, "HERE"}};
    // The result points into the caller's vector, so it lives only as long as that vector. The two
    // stamps at 1000 tie on time, and "THERE" wins by id.
    EXPECT_EQ(SyncClock::latest(held), &held[1]) << "a held stamp that is no time is passed over";
    EXPECT_EQ(SyncClock::latest({}), nullptr);
}

} // namespace
} // namespace kestrova
