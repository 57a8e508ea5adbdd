#include "core/stamps/SyncClock.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace kestrova {
namespace {

TEST(SyncClock, AChangeIsStampedLaterThanTheStampHeldWhateverTheClockSays) {
    constexpr double now = 1'700'000'000;
    constexpr double fiftyYears = 50 * 365.25 * 86'400;
    struct Case {
        const char* name;
        std::optional<SyncStamp> held;
        double expected;
    };
    const std::vector<Case> cases{
        {"a new item", std::nullopt, now},
        {"held behind this clock", SyncStamp{now - 10, "THERE"}, now},
        {"held at this clock", SyncStamp{now, "THERE"}, now + SyncClock::step},
        {"held an hour ahead", SyncStamp{now + 3600, "THERE"}, now + 3600 + SyncClock::step},
        {"held fifty years ahead", SyncStamp{now + fiftyYears, "THERE"}, now + fiftyYears + SyncClock::step},
        {"held near the end of time", SyncStamp{SyncStamp::tooLate - 1, "THERE"},
         SyncStamp::tooLate - 1 + SyncClock::step},
    };
    for (const Case& test : cases) {
        const double at = SyncClock::changeTime(test.held ? &*test.held : nullptr, now);
        EXPECT_EQ(at, test.expected) << test.name;
        EXPECT_TRUE(SyncStamp::isTime(at)) << test.name;
        if (test.held) {
            EXPECT_GT((SyncStamp{at, "HERE"}), *test.held) << test.name;
        }
    }
    const SyncStamp last{std::nextafter(SyncStamp::tooLate, 0.0), "THERE"};
    EXPECT_EQ(SyncClock::changeTime(&last, now), last.at) << "tied at the end of time, never past it";
}

} // namespace
} // namespace kestrova
