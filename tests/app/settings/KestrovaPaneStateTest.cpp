/*
 * Checks the content of the Kestrova pane: the status card, footers, Accessibility line, sync
 * section and login item. Tests arrange the models and the fakes below them through a rig, then
 * build the content afresh and compare it. Time, calendar and locale are passed in, so the wording
 * doesn't depend on the machine. The last test goes the other way and sends a switch change from
 * the pane to the models.
 */
#include "app/settings/KestrovaPaneState.hpp"

#include "support/app/SettingsModelRig.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace kestrova {
namespace {

using fixtures::SettingsModelRig;
using CardStatus = KestrovaCard::Status;
using Login = KestrovaPaneState::Login;
using Sync = KestrovaPaneState::Sync;

constexpr double now = 1'750'000'000;

// The same problem is given for each Command, since the tests look at how many are off and not at
// why. The report is keyed by Command, so naming one twice would still count once.
SelfCheckReport turnedOff(std::vector<Command> commands) {
    SelfCheckReport report;
    for (const Command command : commands) {
        report.disabled.emplace(command, SelfCheckProblem::missingMenuIdentifier("Mail.menuBar.x"));
    }
    return report;
}

// Reads rig.models, so the rig's make() has to run first. Call it again after a change, because
// the content is a snapshot.
KestrovaPaneState contentOf(SettingsModelRig& rig) {
    UErrorCode status = U_ZERO_ERROR;
    // The calendar takes ownership of the time zone, and the unique_ptr owns the calendar, so
    // neither needs deleting here.
    const std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::TimeZone::createTimeZone("UTC"), icu::Locale::getUS(), status));
    return KestrovaPaneState::make(*rig.models, now, *calendar, icu::Locale::getUS());
}

const std::string notChecked = "Mail’s menus are checked when Mail opens";
const std::string approval = "Waiting for you to allow Kestrova in System Settings ▸ General ▸ Login Items.";

// Each row lists the full expected content, so a change in one area that leaks into another shows
// up. An empty Login stands for a login item that is off and has nothing to report.
TEST(KestrovaPaneStateTest, FollowsTheModelsState) {
    const struct {
        const char* name;
        std::function<void(SettingsModelRig&)> arrange;
        CardStatus status;
        std::string statusLine;
        bool pausedFooter;
        std::optional<std::string> accessibility;
        std::string selfCheck;
        std::size_t unavailable;
        std::optional<Sync> sync;
        Login login;
    } cases[] = {
        {"paused and trusted",
         [](auto& rig) { rig.models->settings->setEnabled(false); },
         CardStatus::off,
         "Paused",
         true,
         "Allowed",
         notChecked,
         0,
         std::nullopt,
         {}},
        {"untrusted",
         [](auto& rig) {
             // Changing the fake alone isn't enough: the refresh makes the models ask for the
             // permission again.
             rig.fake.setTrusted(false);
             rig.models->refreshFromSystem();
         },
         CardStatus::needsAccessibility,
         "Kestrova needs Accessibility",
         false,
         std::nullopt,
         notChecked,
         0,
         std::nullopt,
         {}},
        {"no self-check yet",
         [](auto&) {},
         CardStatus::on,
         "On",
         false,
         "Allowed",
         notChecked,
         0,
         std::nullopt,
         {}},
        {"paused with Commands turned off",
         [](auto& rig) {
             // Being paused wins over the failed self-check in the card's status, but the two
             // unavailable Commands are still reported beside it.
             rig.models->settings->setEnabled(false);
             rig.models->system->setSelfCheck(turnedOff({Command::archive, Command::trash}));
         },
         CardStatus::off,
         "Paused",
         true,
         "Allowed",
         "2 Commands unavailable in Mail",
         2,
         std::nullopt,
         {}},
        {"choosing between two settings",
         [](auto& rig) {
             // The sync section appears only once sync is available. Here it is also on, and the
             // undecided status asks a question that lists both differing settings, with no status
             // line.
             rig.sync->available = true;
             rig.sync->on = true;
             rig.models->system->setSyncStatus(
                 {SyncStatus::Choosing{{SyncedSetting::setting(Setting::afterArchive),
                                        SyncedSetting::keyOverrides(BaseKeymap::gmail)}}});
         },
         CardStatus::on,
         "On",
         false,
         "Allowed",
         notChecked,
         0,
         Sync{true,
              "This Mac and iCloud have different settings: " +
                  SyncedSetting::setting(Setting::afterArchive).title() +
                  ", Gmail keys. Which do you want to keep?",
              std::nullopt},
         {}},
        {"sync off",
         [](auto& rig) { rig.sync->available = true; },
         CardStatus::on,
         "On",
         false,
         "Allowed",
         notChecked,
         0,
         Sync{false, std::nullopt, std::nullopt},
         {}},
        {"synced",
         [](auto& rig) {
             // A settled status gives a line and no question. The false beside the symbol becomes
             // true in the signed-out row, whose line calls for action.
             rig.sync->available = true;
             rig.sync->on = true;
             rig.models->system->setSyncStatus({SyncStatus::Synced{}});
         },
         CardStatus::on,
         "On",
         false,
         "Allowed",
         notChecked,
         0,
         Sync{true, std::nullopt,
              KestrovaPaneState::SyncLine{"checkmark.icloud", false,
                                          "On. Changes on your other Macs appear here."}},
         {}},
        {"signed out of iCloud",
         [](auto& rig) {
             rig.sync->available = true;
             rig.sync->on = true;
             rig.models->system->setSyncStatus({SyncStatus::SignedOut{}});
         },
         CardStatus::on,
         "On",
         false,
         "Allowed",
         notChecked,
         0,
         Sync{true, std::nullopt,
              KestrovaPaneState::SyncLine{
                  "exclamationmark.icloud", true,
                  "Sign in to iCloud in System Settings to sync. Your settings stay on this Mac meanwhile."}},
         {}},
        {"login item waiting for approval",
         [](auto& rig) {
             // A login item that waits for approval already shows as on, with a note telling the
             // user where to allow it.
             rig.loginItem.current = LoginItem::Status::requiresApproval;
             rig.models->refreshFromSystem();
         },
         CardStatus::on, "On", false, "Allowed", notChecked, 0, std::nullopt,
         Login{true, approval, std::nullopt, true}},
        {"a failed login change",
         [](auto& rig) {
             // The fake refuses the change, so the switch stays off and the system's reason is
             // added in parentheses to the advice.
             rig.loginItem.failure = "no autostart folder";
             rig.models->loginItem->setStartsAtLogin(true);
         },
         CardStatus::on, "On", false, "Allowed", notChecked, 0, std::nullopt,
         Login{false, std::nullopt,
               "Kestrova couldn’t change this. You can do it in System Settings ▸ General ▸ Login Items. (no "
               "autostart folder)",
               true}},
    };
    // A fresh rig for each row keeps one arrangement from reaching the next. The arrangement runs
    // after make() because it works on the models.
    for (const auto& each : cases) {
        SettingsModelRig rig;
        rig.make();
        each.arrange(rig);
        const KestrovaPaneState content = contentOf(rig);
        EXPECT_EQ(content.card.status, each.status) << each.name;
        EXPECT_EQ(content.card.statusLine, each.statusLine) << each.name;
        // One expected flag covers two facts: the pane is enabled exactly when there is no footer
        // about being paused.
        EXPECT_EQ(content.isEnabled, !each.pausedFooter) << each.name;
        EXPECT_EQ(content.statusFooter.has_value(), each.pausedFooter) << each.name;
        EXPECT_EQ(content.accessibility, each.accessibility) << each.name;
        EXPECT_EQ(content.card.selfCheck, each.selfCheck) << each.name;
        EXPECT_EQ(content.card.unavailableCommands.size(), each.unavailable) << each.name;
        // The footer under the Commands is expected just when at least one is unavailable, so the
        // table needs no column for it.
        EXPECT_EQ(content.commandsFooter.has_value(), each.unavailable > 0) << each.name;
        EXPECT_EQ(content.sync, each.sync) << each.name;
        EXPECT_EQ(content.login, each.login) << each.name;
    }
}

// The note must follow the user's own chord and not a fixed ⌘K.
TEST(KestrovaPaneStateTest, TheMenuBarNoteNamesTheUsersPaletteChord) {
    SettingsModelRig rig;
    rig.make();
    EXPECT_NE(contentOf(rig).menuBarNote.find("press ⌘K in Mail"), std::string::npos);

    KeyOverrides overrides;
    overrides.chords.emplace(ChordAction::commandPalette,
                             KeyChord(Modifiers{Modifiers::control, Modifiers::command}, "p"));
    // The override goes into the store under the Gmail keymap, the one in force here. The chord is
    // given with a lowercase p and shown as ⌃⌘P.
    rig.store->update(
        [&](KestrovaSettings& settings) { settings.setKeyOverrides(overrides, BaseKeymap::gmail); });

    EXPECT_NE(contentOf(rig).menuBarNote.find("press ⌃⌘P in Mail"), std::string::npos);
}

TEST(KestrovaPaneStateTest, TurningSyncOnShowsItsNewStatusInTheModelAndTheSnippetsPane) {
    SettingsModelRig rig;
    rig.make();
    rig.sync->available = true;
    // Clears what setup has logged, so that the first entry found below comes from the switch.
    rig.journal.take();

    KestrovaPaneState::setSyncOn(*rig.models, true);

    EXPECT_EQ(rig.models->system->syncStatus(), SyncStatus{SyncStatus::Synced{}});
    // Only the first entry is compared, so whatever the switch sets off afterwards may log more.
    EXPECT_EQ(rig.journal.take().front(), "sync.setOn true");
    EXPECT_EQ(contentOf(rig).sync->isOn, true);
}

} // namespace
} // namespace kestrova
