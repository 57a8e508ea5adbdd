#include "app/settings/SettingsWriteAlert.hpp"

#include "app/settings/KestrovaPaneState.hpp"
#include "app/settings/UpdatesPaneState.hpp"
#include "support/app/RecordingUpdates.hpp"
#include "support/app/SettingsModelRig.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using fixtures::SettingsModelRig;

TEST(SettingsWriteAlertTest, ARefusedSettingIsUndoneAndToldOnceUntilAWriteIsSavedAgain) {
    SettingsModelRig rig;
    SettingsModel& model = *rig.make().settings;
    rig.storage->refusing = true;

    model.setEnabled(false);
    EXPECT_TRUE(model.settings().isEnabled);
    EXPECT_TRUE(rig.store->current().isEnabled);
    ASSERT_EQ(rig.alerts->notices.size(), 1U);
    EXPECT_EQ(rig.alerts->notices[0], rig.models->writes->notice());

    model.setShowsMenuBarIcon(false);
    EXPECT_TRUE(model.settings().showsMenuBarIcon);
    EXPECT_EQ(rig.alerts->notices.size(), 1U);

    rig.storage->refusing = false;
    model.setInboxZeroMode(true);
    EXPECT_TRUE(model.settings().inboxZeroMode);
    rig.storage->refusing = true;
    model.setEnabled(false);
    EXPECT_TRUE(model.settings().isEnabled);
    EXPECT_EQ(rig.alerts->notices.size(), 2U);
}

TEST(SettingsWriteAlertTest, TheUpdatesAndSyncSwitchesTellARefusedWriteAndKeepTheirValue) {
    static const struct {
        const char* name;
        std::function<void(SettingsPaneModels&)> turnOn;
        std::function<bool(const SettingsPaneModels&)> isOn;
    } cases[] = {
        {"install updates automatically",
         [](SettingsPaneModels& models) {
             UpdatesPaneState::setInstallsAutomatically(models.updates.get(), *models.writes, true);
         },
         [](const SettingsPaneModels& models) {
             return UpdatesPaneState::make(models.updates.get(), "1.4").installsAutomatically;
         }},
        {"beta versions",
         [](SettingsPaneModels& models) {
             UpdatesPaneState::setReceivesBetas(models.updates.get(), *models.writes, true);
         },
         [](const SettingsPaneModels& models) {
             return UpdatesPaneState::make(models.updates.get(), "1.4").receivesBetas;
         }},
        {"iCloud sync", [](SettingsPaneModels& models) { KestrovaPaneState::setSyncOn(models, true); },
         [](const SettingsPaneModels& models) { return models.sync->isOn(); }},
    };
    for (const auto& test : cases) {
        SettingsModelRig rig;
        auto updates = std::make_shared<fixtures::RecordingUpdates>();
        rig.updates = updates;
        rig.sync->available = true;
        SettingsPaneModels& models = rig.make();
        updates->refusesWrites = true;
        rig.sync->refusesWrites = true;

        test.turnOn(models);
        EXPECT_FALSE(test.isOn(models)) << test.name;
        EXPECT_EQ(rig.alerts->notices.size(), 1U) << test.name;
        test.turnOn(models);
        EXPECT_EQ(rig.alerts->notices.size(), 1U) << test.name;

        updates->refusesWrites = false;
        rig.sync->refusesWrites = false;
        test.turnOn(models);
        EXPECT_TRUE(test.isOn(models)) << test.name;
        EXPECT_EQ(rig.alerts->notices.size(), 1U) << test.name;
    }
}

} // namespace
} // namespace kestrova
