/*
 * Checks what the system model keeps between readings: flag names survive an answer without
 * content, and the context line is refreshed by a timer until it is stopped.
 */
#include "app/settings/SystemStateModel.hpp"

#include "support/app/SettingsModelRig.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using fixtures::SettingsModelRig;

TEST(SystemStateModel, FlagNamesKeepTheirTitlesOnAnEmptyAnswer) {
    SettingsModelRig rig;
    SystemStateModel& model = *rig.make().system;
    rig.reads->answerAtOnce = true;
    rig.reads->flagNames = std::map<FlagColor, std::string>{{FlagColor::red, "Rot"}};
    model.readFlagNames();
    // An empty map and, after it, nullopt must both leave the earlier title in place.
    rig.reads->flagNames = std::map<FlagColor, std::string>{};
    model.readFlagNames();
    rig.reads->flagNames = std::nullopt;
    model.readFlagNames();
    EXPECT_EQ(model.flagNames(), (std::map<FlagColor, std::string>{{FlagColor::red, "Rot"}}));
}

TEST(SystemStateModelContextLine, FollowsTheFocusEverySecondUntilStopped) {
    SettingsModelRig rig;
    SystemStateModel& model = *rig.make().system;
    rig.reads->contextLabel = "Message list";
    model.startContextLine();
    // Starting reads the label at once, without waiting for the first tick.
    EXPECT_EQ(model.contextLine(), "Message list");
    rig.reads->contextLabel = "Reading pane";
    rig.scheduler.runUntil(rig.scheduler.now() + 0.5);
    EXPECT_EQ(model.contextLine(), "Message list");
    // Brings the total to 1.1 seconds, just past the first tick; at 0.5 the old label still stood.
    rig.scheduler.runUntil(rig.scheduler.now() + 0.6);
    EXPECT_EQ(model.contextLine(), "Reading pane");

    model.stopContextLine();
    rig.reads->contextLabel = "Compose";
    // Three seconds would cover several ticks, so the unchanged line shows that the timer has
    // stopped.
    rig.scheduler.runUntil(rig.scheduler.now() + 3);
    EXPECT_EQ(model.contextLine(), "Reading pane");
}

} // namespace
} // namespace kestrova
