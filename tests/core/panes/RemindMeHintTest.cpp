/*
 * Checks that the Remind Me hint is chosen by the macOS major version and starts at 27.
 */
#include "core/panes/RemindMeHint.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(RemindMeHint, AppearsFromMacOS27On) {
    const std::string hint =
        "By default, Mail keeps a message in the Inbox when you set Remind Me on it, so Snooze doesn’t hide "
        "it. "
        "To hide snoozed messages until their reminder, choose Mail ▸ Settings ▸ General and set Remind Me "
        "behavior to Move to “Remind Me”. When the reminder is due, the message comes back to the top of the "
        "Inbox.";
    // 26 and 27 stand on either side of the limit, and 28 shows that a later version keeps the
    // same hint.
    const struct {
        int major;
        std::optional<std::string> text;
    } cases[] = {{15, std::nullopt}, {26, std::nullopt}, {27, hint}, {28, hint}};
    for (const auto& testCase : cases) {
        EXPECT_EQ(RemindMeHint::text(testCase.major), testCase.text) << testCase.major;
    }
}

} // namespace
} // namespace kestrova
