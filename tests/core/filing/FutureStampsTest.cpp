/*
 * Checks how stamps dated ahead of the local clock are handled, both when a local change has to
 * outrank a held stamp and when a stamp is read under a key. changeTime needs no object, while
 * bounded remembers what it saw under a key, so the second test is one ordered story on a single
 * object. The current time is passed in as an argument, so the results don't depend on when the
 * tests run.
 */
#include "core/filing/FutureStamps.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrova {
namespace {

constexpr double now = 1'700'000'000;
// This makes fifty years because maxAhead is one day in seconds, the limit the "exactly a day
// ahead" case relies on.
constexpr double fiftyYears = 50 * 365.25 * FutureStamps::maxAhead;

TEST(FutureStamps, AChangeIsStampedLaterThanTheStampHeld) {
    struct Case {
        const char* name;
        std::optional<SyncStamp> held;
        double expected;
    };
    const std::vector<Case> cases{
        {"a new item", std::nullopt, now},
        {"held behind this clock", SyncStamp{now - 10, "THERE"}, now},
        {"held an hour ahead", SyncStamp{now + 3600, "THERE"}, now + 3600 + FutureStamps::step},
        {"held exactly a day ahead", SyncStamp{now + FutureStamps::maxAhead, "THERE"},
         now + FutureStamps::maxAhead + FutureStamps::step},
        {"held fifty years ahead: taken as now", SyncStamp{now + fiftyYears, "THERE"},
         now + FutureStamps::step},
    };
    for (const Case& test : cases) {
        // A null pointer stands for an item without a stamp. Up to and including now + maxAhead
        // the held time is exceeded by one step, so now + 3600 gives now + 3600 + step. Beyond
        // that it counts as now, giving now + step.
        EXPECT_EQ(FutureStamps::changeTime(test.held ? &*test.held : nullptr, now), test.expected)
            << test.name;
    }
}

TEST(FutureStamps, AFarStampIsTakenAsMadeWhenFirstReadUnderItsKey) {
    FutureStamps future;
    const SyncStamp near{now + 3600, "THERE"};
    EXPECT_EQ(future.bounded("keymap", near, now).stamp, near);
    EXPECT_FALSE(future.bounded("keymap", near, now).firstSeen);

    const SyncStamp far{now + fiftyYears, "THERE"};
    const FutureStamps::Bounded first = future.bounded("keymap", far, now);
    EXPECT_EQ(first.stamp, (SyncStamp{now, "THERE"}));
    EXPECT_TRUE(first.firstSeen);
    // Read a minute later, the far stamp still gets now, not now + 60. Otherwise it would look
    // newer at every reading.
    const FutureStamps::Bounded again = future.bounded("keymap", far, now + 60);
    EXPECT_EQ(again.stamp, first.stamp) << "read again, it is no newer";
    EXPECT_FALSE(again.firstSeen);
    EXPECT_EQ(future.bounded("snippet.A", far, now + 60).stamp, (SyncStamp{now + 60, "THERE"}))
        << "each key by itself";

    // A different far stamp under the same key doesn't inherit the remembered time; it gets its
    // own, now + 120.
    const SyncStamp otherFar{now + 2 * fiftyYears, "ELSEWHERE"};
    EXPECT_EQ(future.bounded("keymap", otherFar, now + 120).stamp, (SyncStamp{now + 120, "ELSEWHERE"}));
    // Forgetting makes the very same stamp count as new: it gets now + 180 instead of the
    // remembered now + 120.
    future.forget("keymap");
    const FutureStamps::Bounded afterWrite = future.bounded("keymap", otherFar, now + 180);
    EXPECT_EQ(afterWrite.stamp, (SyncStamp{now + 180, "ELSEWHERE"})) << "written over here, then back";
    EXPECT_TRUE(afterWrite.firstSeen);
}

} // namespace
} // namespace kestrova
