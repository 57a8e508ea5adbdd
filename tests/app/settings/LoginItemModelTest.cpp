/*
 * Turns starting at login on and off against the rig's fake login item and checks the calls made,
 * the status that results, the message shown and the line logged. A failure of the fake must reach
 * the user as a message and the log as a line, not the caller as an exception.
 */
#include "app/settings/LoginItemModel.hpp"

#include "support/app/SettingsModelRig.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using fixtures::SettingsModelRig;
using ::testing::ElementsAre;

// Each case gets a new rig, because calls and log lines add up within one.
TEST(LoginItemModel, ChangesTheItemAndReportsFailuresWithoutThrowing) {
    using S = LoginItem::Status;
    static const struct {
        const char* name;
        bool on;
        // What the fake reports once register succeeds. The off case does not register and the
        // refused one fails, so both end at notRegistered whatever stands here.
        S afterRegister;
        std::optional<std::string> failure;
        std::vector<std::string> calls;
        S status;
        // True while approval is still pending as well, since registering worked and just the
        // user's consent in System Settings is lacking.
        bool startsAtLogin;
    } cases[] = {
        {"on", true, S::enabled, std::nullopt, {"register"}, S::enabled, true},
        {"on, waiting for approval",
         true,
         S::requiresApproval,
         std::nullopt,
         {"register", "openSettings"},
         S::requiresApproval,
         true},
        {"off", false, S::enabled, std::nullopt, {"unregister"}, S::notRegistered, false},
        {"refused", true, S::enabled, "Operation not permitted", {"register"}, S::notRegistered, false},
    };
    for (const auto& test : cases) {
        SettingsModelRig rig;
        LoginItemModel& model = *rig.make().loginItem;
        // The fake's answers must be in place before the model makes its call.
        rig.loginItem.afterRegister = test.afterRegister;
        rig.loginItem.failure = test.failure;
        model.setStartsAtLogin(test.on);
        EXPECT_EQ(rig.loginItem.calls, test.calls) << test.name;
        EXPECT_EQ(model.loginItemStatus(), test.status) << test.name;
        EXPECT_EQ(model.startsAtLogin(), test.startsAtLogin) << test.name;
        if (test.failure) {
            EXPECT_EQ(model.loginItemMessage(),
                      "Kestrova couldn’t change this. You can do it in System Settings ▸ "
                      "General ▸ Login Items. (Operation not permitted)");
            EXPECT_THAT(rig.systemLog->lines(),
                        ElementsAre("Kestrova: could not change the login item: Operation not permitted"));
            // Tries again on the same model, so a message left from the failure would show.
            rig.loginItem.failure = std::nullopt;
            model.setStartsAtLogin(true);
            EXPECT_EQ(model.loginItemMessage(), std::nullopt) << "the next change clears the message";
        } else {
            EXPECT_EQ(model.loginItemMessage(), std::nullopt) << test.name;
        }
    }
}

} // namespace
} // namespace kestrova
