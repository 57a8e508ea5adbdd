#include "app/settings/UpdatesPaneState.hpp"

#include "support/app/RecordingUpdates.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using fixtures::RecordingUpdates;

TEST(UpdatesPaneStateTest, WithoutAnUpdaterBothSwitchesReadOffChangeNothingAndNoCheckStarts) {
    UpdatesPaneState::setInstallsAutomatically(nullptr, true);
    UpdatesPaneState::setReceivesBetas(nullptr, true);
    UpdatesPaneState::checkForUpdates(nullptr);

    EXPECT_EQ(UpdatesPaneState::make(nullptr, "1.4 (212)"),
              (UpdatesPaneState{false, false, "Kestrova 1.4 (212)", false}));
}

TEST(UpdatesPaneStateTest, TheSwitchesReadAndWriteTheUpdater) {
    RecordingUpdates updates;
    UpdatesPaneState::setInstallsAutomatically(&updates, true);
    UpdatesPaneState::setReceivesBetas(&updates, true);
    EXPECT_TRUE(updates.downloadsAutomatically);
    EXPECT_TRUE(updates.beta);
    EXPECT_EQ(UpdatesPaneState::make(&updates, "1.4"), (UpdatesPaneState{true, true, "Kestrova 1.4", true}));

    UpdatesPaneState::setReceivesBetas(&updates, false);
    EXPECT_FALSE(updates.beta);
    EXPECT_FALSE(UpdatesPaneState::make(&updates, "1.4").receivesBetas);
}

TEST(UpdatesPaneStateTest, ACheckStartsOnlyWhileTheUpdaterCanCheck) {
    RecordingUpdates updates;
    updates.canCheck = false;
    EXPECT_FALSE(UpdatesPaneState::make(&updates, "1.4").canCheck);
    UpdatesPaneState::checkForUpdates(&updates);
    EXPECT_EQ(updates.checks, 0);

    updates.canCheck = true;
    EXPECT_TRUE(UpdatesPaneState::make(&updates, "1.4").canCheck);
    UpdatesPaneState::checkForUpdates(&updates);
    EXPECT_EQ(updates.checks, 1);
}

} // namespace
} // namespace kestrova
