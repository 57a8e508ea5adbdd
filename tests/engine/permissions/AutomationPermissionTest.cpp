/*
 * Checks how Automation status codes become permission states, first through the bare mapping and
 * then against a simulated Mail whose answers are set beforehand.
 */
#include "engine/permissions/AutomationPermission.hpp"

#include "sim/mail/MailScenario.hpp"
#include "sim/mail/MailScripts.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

namespace status = platform::AutomationStatus;

// Only three codes have a state of their own. A target that is not running and a code outside the
// named ones, here -50, both give unknown.
TEST(AutomationPermissionTest, EachStatusOfTheCheckMapsToAState) {
    const std::vector<std::pair<std::int32_t, PermissionState>> cases{
        {status::granted, PermissionState::granted},
        {status::denied, PermissionState::denied},
        {status::undecided, PermissionState::notDetermined},
        {status::targetNotRunning, PermissionState::unknown},
        {-50, PermissionState::unknown},
    };
    for (const auto& [code, state] : cases) {
        EXPECT_EQ(AutomationPermission::state(code), state) << code;
    }
}

TEST(AutomationPermissionTest, AsksTheSimulatedMailOnlyWhenAskedTo) {
    sim::MailModel model{sim::MailScenario::defaultMail().state()};
    sim::MailScripts scripts{model};
    // The first value is what a plain check finds, the second what asking leads to. mail() thus
    // gives notDetermined without prompting, askMail() gives denied, and later checks keep that
    // answer.
    scripts.setAutomation(status::undecided, status::denied);
    EXPECT_EQ(AutomationPermission::mail(scripts), PermissionState::notDetermined);
    EXPECT_EQ(AutomationPermission::askMail(scripts), PermissionState::denied);
    EXPECT_EQ(AutomationPermission::mail(scripts), PermissionState::denied);

    // A Mail that is not running gives unknown even though a denial was already on record.
    model.change([](sim::MailState& state) { state.running = false; });
    EXPECT_EQ(AutomationPermission::mail(scripts), PermissionState::unknown);
}

} // namespace
} // namespace kestrova
