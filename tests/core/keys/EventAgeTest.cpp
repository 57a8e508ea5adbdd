/*
 * Checks how old an input event is judged to be, and how long a key sequence waits for its second
 * key. EventAge::seconds takes a timestamp, the current time and a time base, and returns an age
 * in seconds or nothing when the age can't be known. Keymap::prefixTimeout turns accessibility
 * settings into a wait in seconds. Both are plain calculations fed from tables, with no clock
 * involved.
 */
#include "core/keys/EventAge.hpp"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace kestrova {
namespace {

constexpr std::uint64_t second = 1'000'000'000;
constexpr std::uint64_t millisecond = 1'000'000;
constexpr std::uint64_t now = 5'000 * second;
constexpr std::uint64_t maxTimestamp = std::numeric_limits<std::uint64_t>::max();

// One call of EventAge::seconds and its result. An empty age means the event's age is unknown,
// which differs from 0.0, the answer for an event slightly ahead of now.
struct AgeCase {
    const char* name;
    std::uint64_t timestamp;
    std::uint64_t now;
    std::uint32_t numer;
    std::uint32_t denom;
    std::optional<double> age;
};

class EventAgeSeconds : public ::testing::TestWithParam<AgeCase> {};

// Timestamps may be absolute-time units or already nanoseconds. One second old in units is 4999 s
// * 3/125 = 119.976 s raw, and times 125/3 it is 4999 s again, so the age is 1. A raw 4989 s times
// 125/3 would land far past now, so it is read as nanoseconds and gives 11.
TEST_P(EventAgeSeconds, GivesTheAgeOrNothing) {
    const AgeCase& c = GetParam();
    const auto age = EventAge::seconds(c.timestamp, c.now, c.numer, c.denom);
    // Must be an ASSERT: going on with an empty result would dereference an empty optional below.
    ASSERT_EQ(age.has_value(), c.age.has_value());
    if (c.age) {
        EXPECT_NEAR(*age, *c.age, 1e-9);
    }
}

// With a time base of 125/3 one absolute-time unit is 41.67 ns.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventAgeSeconds,
    ::testing::Values(AgeCase{"noTimestamp", 0, now, 1, 1, std::nullopt},
                      AgeCase{"slightlyAhead", now + 5 * millisecond, now, 1, 1, 0.0},
                      AgeCase{"exactlyToleranceAhead", now + 10 * millisecond, now, 1, 1, 0.0},
                      AgeCase{"farAhead", now + 20 * millisecond, now, 1, 1, std::nullopt},
                      AgeCase{"sameInstant", now, now, 1, 1, 0.0},
                      AgeCase{"threeSecondsOld", now - 3 * second, now, 1, 1, 3.0},
                      AgeCase{"tenSecondsOld", now - 10 * second, now, 1, 1, 10.0},
                      AgeCase{"absoluteUnitsOneSecondOld", (now - second) * 3 / 125, now, 125, 3, 1.0},
                      AgeCase{"absoluteUnitsSlightlyAhead", (now + 5 * millisecond) * 3 / 125, now, 125, 3,
                              0.0},
                      AgeCase{"elevenSecondsOldWithUnitBase", now - 11 * second, now, 1, 1, 11.0},
                      AgeCase{"elevenSecondsOldConvertingPastNow", now - 11 * second, now, 125, 3, 11.0},
                      AgeCase{"zeroDenominator", now - 11 * second, now, 125, 0, 11.0},
                      AgeCase{"conversionWouldOverflow", maxTimestamp / 2, maxTimestamp - 1, 125, 3,
                              static_cast<double>(maxTimestamp - 1 - maxTimestamp / 2) / second}),
    [](const ::testing::TestParamInfo<AgeCase>& info) { return std::string(info.param.name); });

// In unsigned arithmetic 1 - maxTimestamp wraps to 2, which would pass for an age of two
// nanoseconds. The order of the two times has to be settled before subtracting.
TEST(EventAge, HugeTimestampAheadOfNowIsUnknownWithoutUnderflow) {
    EXPECT_EQ(EventAge::seconds(maxTimestamp, 1, 1, 1), std::nullopt);
}

struct TimeoutCase {
    double slowKeysDelay;
    bool voiceOverRunning;
    double timeout;
};

TEST(PrefixTimeout, GrowsWithSlowKeysAndVoiceOver) {
    const TimeoutCase cases[] = {
        {0, false, 1.0},    {0, true, 2.5},   {0.5, false, 2.0},
        {0.5, true, 3.5},   {-1, false, 1.0}, {std::nan(""), false, 1.0},
        {5.0, false, 11.0},
    };
    for (const TimeoutCase& c : cases) {
        EXPECT_DOUBLE_EQ(Keymap::prefixTimeout(c.slowKeysDelay, c.voiceOverRunning), c.timeout)
            << "delay " << c.slowKeysDelay << " voiceOver " << c.voiceOverRunning;
    }
    // Leaving out the VoiceOver argument must equal passing false.
    EXPECT_DOUBLE_EQ(Keymap::prefixTimeout(0.5), 2.0);
}

} // namespace
} // namespace kestrova
