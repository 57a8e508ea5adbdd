/*
 * Exercises the settings panes' models together, as one set built by the rig, to check that they
 * stay independent yet refresh and reset as a group. Fakes stand in for mail reads, the system and
 * the login item, and they either hold a read until the test answers it or answer at once. The rig
 * collects announced properties, and takeAnnounced() empties that list, so tests call it after
 * their setup to see only what follows.
 */
#include "app/settings/SettingsPaneModels.hpp"

#include "support/app/QuickFileFixtures.hpp"
#include "support/app/SettingsModelRig.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using fixtures::entry;
using fixtures::SettingsModelRig;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(SettingsPaneModels, AnswersAfterTheModelsAreGoneDoNothing) {
    SettingsModelRig rig;
    rig.make().archiveMailbox->readMailboxes();
    rig.models->system->readFlagNames();
    // Both reads must really be waiting here, or answering them later would prove nothing.
    ASSERT_EQ(rig.reads->pendingMailboxes.size(), 1u);
    ASSERT_EQ(rig.reads->pendingFlags.size(), 1u);
    rig.takeAnnounced();
    const int storedBefore = rig.stored;
    // Destroys the models while their two reads are still unanswered, so the answers below arrive
    // for receivers that no longer exist.
    rig.models.reset();
    fixtures::FakeMailReads::answer(rig.reads->pendingMailboxes,
                                    SettingsMailReads::Mailboxes(std::vector{entry({"Inbox"})}));
    fixtures::FakeMailReads::answer(rig.reads->pendingFlags, SettingsMailReads::FlagNames());
    // Runs the queue for a further second, so that work the late answers may have posted gets its
    // chance to run before the checks.
    rig.scheduler.runUntil(rig.scheduler.now() + 1);
    EXPECT_TRUE(rig.takeAnnounced().empty());
    EXPECT_EQ(rig.stored, storedBefore);
}

TEST(SettingsPaneModels, RefreshPublishesOnlyWhatChanged) {
    SettingsModelRig rig;
    SettingsPaneModels& models = rig.make();
    models.refreshFromSystem();
    // Nothing has changed since the models were built, so a refresh that announced without
    // comparing would fail here.
    EXPECT_THAT(rig.takeAnnounced(), IsEmpty());
    rig.fake.setTrusted(false);
    rig.loginItem.current = LoginItem::Status::requiresApproval;
    models.refreshFromSystem();
    // ElementsAre also fixes the order: the accessibility state is announced before the login
    // item's status.
    EXPECT_THAT(rig.takeAnnounced(), ElementsAre(SystemStateModel::Property::accessibilityTrusted,
                                                 LoginItemModel::Property::loginItemStatus));
    EXPECT_EQ(card(*models.settings, *models.system).status, KestrovaCard::Status::needsAccessibility);
}

TEST(SettingsPaneModels, ClosingTheWindowResetsExactlyTheWindowsOwnState) {
    SettingsModelRig rig;
    SettingsPaneModels& models = rig.make();
    // With answers given at once, the lists and flag names are in place before the window closes,
    // so the checks below can tell what was kept from what was cleared.
    rig.reads->answerAtOnce = true;
    rig.reads->atOnce = std::vector{entry({"Receipts"})};
    rig.reads->flagNames = std::map<FlagColor, std::string>{{FlagColor::red, "Red"}};
    models.settings->setPane(SettingsPaneID::diagnostics);
    models.system->startContextLine();
    models.archiveMailbox->readMailboxes();
    models.quickFiles->readFilingMailboxes(QuickFileChoice::add());
    models.system->readFlagNames();
    // Leaves a notice in the keymap pane and then an open recording, two pieces of state that
    // closing must clear separately.
    models.keymap->resetAll();
    models.keymap->startRecording(KeymapRecording::Target::newKey(Command::archive));
    models.settings->setInboxZeroMode(true);

    models.windowClosed();
    EXPECT_EQ(models.settings->pane(), SettingsPaneID::kestrova);
    EXPECT_EQ(models.keymap->recording(), std::nullopt);
    // Clearing the recording is not enough: its key monitor must be gone too, or keys would still
    // be caught after the window closed.
    EXPECT_FALSE(rig.keyMonitor.activeMonitors());
    EXPECT_EQ(models.archiveMailbox->mailboxes(), std::nullopt);
    EXPECT_EQ(models.quickFiles->quickFileChoice(), std::nullopt);
    EXPECT_EQ(models.keymap->notice(), std::nullopt);
    EXPECT_TRUE(models.settings->settings().inboxZeroMode) << "the settings stay";
    EXPECT_TRUE(models.quickFiles->filingMailboxes()) << "the filing list stays";
    EXPECT_FALSE(models.system->flagNames().empty()) << "the flag names stay";

    // A timer still running would read this new label within two seconds, as it ticks once a
    // second. The line must instead stay empty, which shows both that closing cleared it and that
    // no tick refilled it.
    rig.reads->contextLabel = "changed";
    rig.scheduler.runUntil(rig.scheduler.now() + 2);
    EXPECT_EQ(models.system->contextLine(), "") << "the context timer stopped";
}

/// Which model announced a property.
template <typename Property> std::size_t modelOf() {
    // Only the alternative's index matters, so a value-initialized Property serves as a sample
    // whatever enumerator it equals.
    return SettingsModelRig::Announced(Property{}).index();
}

TEST(SettingsPaneModels, AnActionInOnePanePublishesNothingOfAnother) {
    static const struct {
        const char* name;
        std::function<void(SettingsPaneModels&)> act;
        /// Besides the settings record, which every pane shares.
        std::size_t model;
    } cases[] = {
        {"a key recording",
         [](SettingsPaneModels& models) {
             models.keymap->startRecording(KeymapRecording::Target::newKey(Command::archive));
         },
         modelOf<KeymapPaneModel::Property>()},
        {"an undone key edit", [](SettingsPaneModels& models) { models.keymap->undoNotice(); },
         modelOf<KeymapPaneModel::Property>()},
        {"the Quick Filing chooser",
         [](SettingsPaneModels& models) { models.quickFiles->readFilingMailboxes(QuickFileChoice::add()); },
         modelOf<QuickFilesPaneModel::Property>()},
        {"a filing-shortcut recording",
         [](SettingsPaneModels& models) {
             models.quickFiles->startQuickFileRecording(
                 QuickFileRecording::Target::newShortcut(entry({"Receipts"})));
         },
         modelOf<QuickFilesPaneModel::Property>()},
        {"the Go to Archive chooser",
         [](SettingsPaneModels& models) { models.archiveMailbox->readMailboxes(); },
         modelOf<ArchiveMailboxModel::Property>()},
        {"Start at login", [](SettingsPaneModels& models) { models.loginItem->setStartsAtLogin(true); },
         modelOf<LoginItemModel::Property>()},
        {"the context line", [](SettingsPaneModels& models) { models.system->startContextLine(); },
         modelOf<SystemStateModel::Property>()},
    };
    for (const auto& test : cases) {
        SettingsModelRig rig;
        rig.reads->answerAtOnce = true;
        rig.reads->atOnce = std::vector{entry({"Receipts"})};
        rig.reads->contextLabel = "Message list";
        SettingsPaneModels& models = rig.make();
        // A notice and a chooser of each pane that another pane could wrongly close.
        models.keymap->resetAll();
        models.archiveMailbox->readMailboxes();
        models.quickFiles->readFilingMailboxes(QuickFileChoice::add());
        // Drops what the setup announced, which comes from several models and would otherwise be
        // blamed on the action under test.
        rig.takeAnnounced();

        // The undo case depends on the notice that resetAll() left above; without it there would
        // be nothing to undo.
        test.act(models);
        const std::vector<SettingsModelRig::Announced> announced = rig.takeAnnounced();
        // An action that announced nothing would pass the loop below without a single check.
        EXPECT_FALSE(announced.empty()) << test.name;
        for (const SettingsModelRig::Announced& property : announced) {
            // Two models may speak: the one the case names and the shared settings model. Starting
            // a key recording, for example, must not announce a property of the Quick Filing or
            // archive pane, even though both have open choosers.
            EXPECT_TRUE(property.index() == test.model ||
                        property.index() == modelOf<SettingsModel::Property>())
                << test.name << " announced a property of model " << property.index();
        }
    }
}

} // namespace
} // namespace kestrova
