/*
 * Checks how AppleScript error numbers become read outcomes: -1743 and -1744 both count as denied
 * automation, -600 as Mail not running, and the other numbers tried, 0 included, as a plain
 * failure.
 */
#include "core/links/MessageIDRead.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(MessageIDRead, MapsScriptErrorNumbers) {
    const struct {
        int number;
        MessageIDRead read;
    } cases[] = {
        {-1743, MessageIDRead::automationDenied()}, {-1744, MessageIDRead::automationDenied()},
        {-600, MessageIDRead::mailNotRunning()},    {-1742, MessageIDRead::failed()},
        {-1728, MessageIDRead::failed()},           {0, MessageIDRead::failed()},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(MessageIDRead::forAppleScriptError(testCase.number), testCase.read) << testCase.number;
    }
}

} // namespace
} // namespace kestrova
