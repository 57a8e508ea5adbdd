/*
 * Checks the conversions between time scales first, then the two clocks that hand them out. The
 * manual clock is driven by hand, so its readings can be compared with worked figures. The system
 * clock can only be held against a lower bound, since its readings depend on when the test runs.
 */
#include "platform/clock/ManualClock.hpp"
#include "platform/clock/SystemClock.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace kestrova::platform {
namespace {

TEST(AbsoluteTime, CountsFromTwoThousandOneAndConvertsToDates) {
    EXPECT_DOUBLE_EQ(AbsoluteTime{0}.secondsSince1970(), 978307200.0);
    const AbsoluteTime time = AbsoluteTime::fromSecondsSince1970(1'800'000'000.0);
    EXPECT_DOUBLE_EQ(time.secondsSince2001, 1'800'000'000.0 - 978307200.0);
    EXPECT_DOUBLE_EQ((time + 2.5) - time, 2.5);
    EXPECT_LT(time, time + 0.001);
}

TEST(Uptime, SpansBecomeWholeNanoseconds) {
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds;
        std::uint64_t nanoseconds;
    };
    // Spans round to the nearest nanosecond: 1e-10 s is 0.1 ns and gives 0, 6e-10 s is 0.6 ns and
    // gives 1. Infinity gives 0, while 1e30, finite but too long for 64 bits, stops at the largest
    // value.
    for (const Case& c : {Case{0.1, 100'000'000}, Case{1e-10, 0}, Case{6e-10, 1}, Case{2.0, 2'000'000'000},
                          Case{0, 0}, Case{-1, 0}, Case{std::nan(""), 0}, Case{infinity, 0},
                          Case{1e30, std::numeric_limits<std::uint64_t>::max()}}) {
        EXPECT_EQ(nanosecondsIn(c.seconds), c.nanoseconds) << c.seconds;
    }
    EXPECT_DOUBLE_EQ(Uptime{1'500'000'000}.seconds(), 1.5);
}

TEST(ManualClock, SleepingAndAdvancingMoveBothClocksTogether) {
    ManualClock clock(AbsoluteTime{1000}, Uptime{5'000'000'000});
    for (int step = 0; step < 10; ++step) {
        clock.sleep(0.1);
    }
    clock.advance(0.25);
    // 5 s + 10 × 0.1 s + 0.25 s is exactly 6.25 s of uptime, in whole nanoseconds. The wall clock
    // is a double, hence the tolerances below.
    EXPECT_EQ(clock.uptime(), Uptime{6'250'000'000});
    EXPECT_NEAR(clock.now().secondsSince2001, 1001.25, 1e-9);
    EXPECT_NEAR(clock.wallDate(), 1001.25 + AbsoluteTime::secondsFrom1970To2001, 1e-6);

    // Spans that are zero, negative or not a number leave the clock where it stood.
    for (double ignored : {0.0, -3.0, std::nan("")}) {
        clock.advance(ignored);
        clock.sleep(ignored);
    }
    EXPECT_EQ(clock.uptime(), Uptime{6'250'000'000});
}

TEST(SystemClock, ReadsTheWallClockOnTheRightEpoch) {
    SystemClock clock;
    // 1 January 2024 in both epochs: a wrong epoch offset puts "now" decades off.
    EXPECT_GT(clock.now().secondsSince2001, 725'846'400.0);
    EXPECT_GT(clock.wallDate(), 1'704'067'200.0);
    clock.sleep(std::numeric_limits<double>::infinity()); // returns rather than hang
}

} // namespace
} // namespace kestrova::platform
