/*
 * Makes writes fail and checks that each refused one brings an alert while the panes go on showing
 * the stored value. The tests cover the settings record, the updater and sync switches, snippet
 * edits and iCloud choices. Each builds its models while writes still work and only then turns
 * refusal on. Where a test lifts the refusal again, the next write must go through without another
 * alert, so a past failure leaves nothing behind.
 */
#include "app/settings/SettingsWriteAlert.hpp"

#include "app/settings/EngineSnippetStore.hpp"
#include "app/settings/KestrovaPaneState.hpp"
#include "app/settings/UpdatesPaneState.hpp"
#include "support/app/RecordingUpdates.hpp"
#include "support/app/SettingsModelRig.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace kestrova {
namespace {

using fixtures::SettingsModelRig;

TEST(SettingsWriteAlertTest, EveryRefusedSettingIsToldAndNoneReachesTheListeners) {
    SettingsModelRig rig;
    SettingsModel& model = *rig.make().settings;
    int refusals = 0;
    // Counts refusals apart from the alerts, so the test can see that the callback and the alert
    // each happen once per refused write.
    rig.writes->setOnRefused([&refusals] { ++refusals; });
    rig.storage->refusing = true;

    model.setEnabled(false);
    // The model and the store must both still hold true: a model that changed itself before the
    // write was accepted would differ from the store here.
    EXPECT_TRUE(model.settings().isEnabled);
    EXPECT_TRUE(rig.store->current().isEnabled);
    ASSERT_EQ(rig.alerts->notices.size(), 1U);
    EXPECT_EQ(rig.alerts->notices[0], rig.models->writes->notice());

    model.setShowsMenuBarIcon(false);
    EXPECT_TRUE(model.settings().showsMenuBarIcon);
    EXPECT_EQ(rig.alerts->notices.size(), 2U);
    EXPECT_EQ(refusals, 2);
    // Listeners run only for accepted changes, so two refused writes leave their count at zero.
    EXPECT_EQ(rig.stored, 0) << "the store's listeners hear of no refused change";
    EXPECT_TRUE(rig.takeAnnounced().empty());

    rig.storage->refusing = false;
    // The same model accepts a change as soon as the storage does, and both counts stay at 2.
    model.setInboxZeroMode(true);
    EXPECT_TRUE(model.settings().inboxZeroMode);
    EXPECT_EQ(rig.alerts->notices.size(), 2U);
    EXPECT_EQ(refusals, 2);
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
        // The test keeps its own pointer to the updater it gives the rig, so it can switch refusal
        // on and off while the models are in use.
        auto updates = std::make_shared<fixtures::RecordingUpdates>();
        rig.updates = updates;
        rig.sync->available = true;
        SettingsPaneModels& models = rig.make();
        // Both fakes refuse in each case, since a case may write to the updater or to sync.
        updates->refusesWrites = true;
        rig.sync->refusesWrites = true;

        test.turnOn(models);
        EXPECT_FALSE(test.isOn(models)) << test.name;
        EXPECT_EQ(rig.alerts->notices.size(), 1U) << test.name;
        // A second attempt must alert again. The notices therefore go 1, 2 and, once writes are
        // accepted, stay at 2.
        test.turnOn(models);
        EXPECT_EQ(rig.alerts->notices.size(), 2U) << test.name;

        updates->refusesWrites = false;
        rig.sync->refusesWrites = false;
        test.turnOn(models);
        EXPECT_TRUE(test.isOn(models)) << test.name;
        EXPECT_EQ(rig.alerts->notices.size(), 2U) << test.name;
    }
}

TEST(SettingsWriteAlertTest, EachSnippetEditThatCannotBeSavedIsToldAndThePaneShowsWhatIsStored) {
    static const struct {
        const char* name;
        std::function<void(SettingsPaneModels&)> edit;
    } cases[] = {
        {"add", [](SettingsPaneModels& models) { models.snippets->add(); }},
        {"duplicate", [](SettingsPaneModels& models) { models.snippets->duplicate("S1"); }},
        {"rename", [](SettingsPaneModels& models) { models.snippets->setName("Regards"); }},
        {"subject", [](SettingsPaneModels& models) { (void)models.snippetStore->setSubject("S1", "Re"); }},
        {"body", [](SettingsPaneModels& models) { (void)models.snippetStore->setBody("S1", "Hi"); }},
        {"delete", [](SettingsPaneModels& models) { models.snippets->deleteItem("S1"); }},
    };
    for (const auto& test : cases) {
        SettingsModelRig rig;
        const SnippetLibrary stored{{Snippet{.id = "S1",
                                             .name = "Thanks",
                                             .subject = "",
                                             .body = "Thank you!",
                                             .created = 1,
                                             .stamp = {1, "Z"}}}};
        // Saved before the snippet store is made, so that the store starts out with S1 and the
        // edits have something to act on.
        rig.defaults->setValue("KestrovaSnippets", stored.propertyList());
        int ids = 0;
        // The clock pointer shares an empty owner, so it points at the rig's scheduler without
        // ever deleting it; the scheduler has to outlive any use of the clock. New snippets get
        // predictable ids, new-1 and then new-2, which cannot collide with S1.
        rig.snippetStore = std::make_shared<EngineSnippetStore>(SnippetStore::make(
            rig.storage, std::shared_ptr<platform::Clock>(std::shared_ptr<void>(), &rig.scheduler),
            rig.scheduler.mainQueue(), [&ids] { return "new-" + std::to_string(++ids); }));
        SettingsPaneModels& models = rig.make();
        // Rename acts on the selected snippet and takes no id, so S1 has to be selected first.
        models.snippets->setSelected("S1");
        rig.storage->refusing = true;

        test.edit(models);
        // The same edit is refused twice and must be told twice. Had the first attempt stayed in
        // memory, the library check below would find it.
        test.edit(models);
        EXPECT_EQ(rig.alerts->notices.size(), 2U) << test.name;
        EXPECT_EQ(models.snippets->library(), stored) << test.name;
        const std::optional<std::string>& selected = models.snippets->selected();
        // A refused edit may keep or drop the selection, but may not leave it on a snippet that
        // was never stored, such as the copy a refused duplicate would have made.
        EXPECT_TRUE(!selected || models.snippets->library().find(*selected)) << test.name;
        // The name field follows the stored snippet: after a refused rename it shows Thanks again,
        // not Regards.
        EXPECT_EQ(models.snippets->name(), selected ? "Thanks" : "") << test.name;

        rig.storage->refusing = false;
        test.edit(models);
        // The third attempt is the first to be stored, so the library finally differs while the
        // notices stay at 2.
        EXPECT_NE(models.snippets->library(), stored) << test.name;
        EXPECT_EQ(rig.alerts->notices.size(), 2U) << test.name;
    }
}

TEST(SettingsWriteAlertTest, EachICloudChoiceThatCannotBeSavedIsTold) {
    SettingsModelRig rig;
    rig.sync->available = true;
    SettingsPaneModels& models = rig.make();
    rig.sync->refusesWrites = true;
    // Empties the journal of entries made during setup, because the comparison below is exact.
    rig.journal.take();

    KestrovaPaneState::choose(models, SettingsSync::Choice::useICloud);
    KestrovaPaneState::choose(models, SettingsSync::Choice::replaceICloud);
    // Sync and alerts write to one journal, which shows the order across both: each choice is
    // tried and its refusal told before the next choice begins.
    EXPECT_EQ(rig.journal.take(),
              (std::vector<std::string>{
                  "sync.choose useICloud", "alerts.runNotice " + models.writes->notice().messageText,
                  "sync.choose replaceICloud", "alerts.runNotice " + models.writes->notice().messageText}));
}

} // namespace
} // namespace kestrova
