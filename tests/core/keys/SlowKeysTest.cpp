/*
 * Checks that a delay in milliseconds becomes seconds held between 0 and 5: 300 gives 0.3, 9000
 * gives 5.0, and an absent or negative value gives 0.
 */
#include "core/keys/SlowKeys.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(SlowKeys, DelayIsSecondsCappedAtFive) {
    const struct {
        std::optional<int> milliseconds;
        double seconds;
    } cases[] = {{std::nullopt, 0}, {-5, 0}, {0, 0}, {300, 0.3}, {5000, 5.0}, {9000, 5.0}};
    for (const auto& testCase : cases) {
        EXPECT_DOUBLE_EQ(SlowKeys::delay(testCase.milliseconds), testCase.seconds)
            << testCase.milliseconds.value_or(-1);
    }
}

} // namespace
} // namespace kestrova
