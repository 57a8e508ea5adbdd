/*
 * Checks the Updates pane's state, which is computed afresh from the updater by make() and changed
 * through static functions that write to the updater. The updater may be null, and the pane must
 * then still show the version. Writes also take a SettingsWriteAlert, and the tests check that it
 * stays silent when nothing was refused.
 */
#include "app/settings/UpdatesPaneState.hpp"

#include "support/app/RecordingAlerts.hpp"
#include "support/app/RecordingUpdates.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using fixtures::RecordingUpdates;

/// Where the switches' writes are told, with no alert expected.
struct QuietWrites {
    // The order of these members matters: alerts is built from journal and writes from alerts, and
    // members are initialized in the order they are declared.
    fixtures::Journal journal;
    std::shared_ptr<fixtures::RecordingAlerts> alerts = std::make_shared<fixtures::RecordingAlerts>(journal);
    SettingsWriteAlert writes{alerts, ""};
};

TEST(UpdatesPaneStateTest, WithoutAnUpdaterBothSwitchesReadOffChangeNothingAndNoCheckStarts) {
    QuietWrites quiet;
    // A null updater is accepted by the setters and the check alike; asking for true neither fails
    // nor raises an alert.
    UpdatesPaneState::setInstallsAutomatically(nullptr, quiet.writes, true);
    UpdatesPaneState::setReceivesBetas(nullptr, quiet.writes, true);
    UpdatesPaneState::checkForUpdates(nullptr);

    // Only the version text has content here, the program's name put before the string passed in.
    EXPECT_EQ(UpdatesPaneState::make(nullptr, "1.4 (212)"),
              (UpdatesPaneState{false, false, "Kestrova 1.4 (212)", false}));
    EXPECT_TRUE(quiet.alerts->notices.empty());
}

TEST(UpdatesPaneStateTest, TheSwitchesReadAndWriteTheUpdater) {
    RecordingUpdates updates;
    QuietWrites quiet;
    UpdatesPaneState::setInstallsAutomatically(&updates, quiet.writes, true);
    UpdatesPaneState::setReceivesBetas(&updates, quiet.writes, true);
    EXPECT_TRUE(updates.downloadsAutomatically);
    EXPECT_TRUE(updates.beta);
    EXPECT_EQ(UpdatesPaneState::make(&updates, "1.4"), (UpdatesPaneState{true, true, "Kestrova 1.4", true}));

    // Turning the switch off again shows that the value passed is written, not merely toggled or
    // set.
    UpdatesPaneState::setReceivesBetas(&updates, quiet.writes, false);
    EXPECT_FALSE(updates.beta);
    EXPECT_TRUE(quiet.alerts->notices.empty());
    EXPECT_FALSE(UpdatesPaneState::make(&updates, "1.4").receivesBetas);
}

TEST(UpdatesPaneStateTest, TheAutomaticSwitchsNoteSaysWhetherTheUpdaterChecksAtAll) {
    RecordingUpdates updates;
    EXPECT_EQ(UpdatesPaneState::make(&updates, "1.4").automaticNote, UpdatesPaneTexts::automaticNote);
    // The note depends on whether the updater checks at all, so it changes here though neither
    // switch was touched.
    updates.checksAtAll = false;
    EXPECT_EQ(UpdatesPaneState::make(&updates, "1.4").automaticNote, UpdatesPaneTexts::neverChecksNote);
}

TEST(UpdatesPaneStateTest, ACheckStartsOnlyWhileTheUpdaterCanCheck) {
    RecordingUpdates updates;
    updates.canCheck = false;
    EXPECT_FALSE(UpdatesPaneState::make(&updates, "1.4").canCheck);
    // The function asks the updater itself instead of relying on a disabled button: the count
    // stays 0 now and becomes 1 once checking is possible.
    UpdatesPaneState::checkForUpdates(&updates);
    EXPECT_EQ(updates.checks, 0);

    updates.canCheck = true;
    EXPECT_TRUE(UpdatesPaneState::make(&updates, "1.4").canCheck);
    UpdatesPaneState::checkForUpdates(&updates);
    EXPECT_EQ(updates.checks, 1);
}

} // namespace
} // namespace kestrova
