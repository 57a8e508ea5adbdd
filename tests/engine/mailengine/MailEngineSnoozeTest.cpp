/*
 * Follows one snooze from the key press through the picker to the simulated Mail's reminder, the
 * reported outcome and the toast text. A single clock, built from the rig's own wall date, serves
 * the preset, the pick and the toast, so the expected times do not depend on the day the test
 * runs.
 */
#include "core/feedback/Toast.hpp"
#include "core/snooze/SnoozePresets.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "support/core/snooze/SnoozeClocks.hpp"
#include "support/engine/MailEngineRig.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

/// The snooze key of the Gmail keymap.
constexpr std::uint16_t snoozeKey = 11;
const std::string selectedMessage = "<plan-3@home.example>";

struct MailEngineSnoozeTest : ::testing::Test {
    void SetUp() override {
        rig = std::make_unique<fixtures::MailEngineRig>();
        rig->engine->start();
        rig->scheduler.runUntilIdle();
    }

    std::unique_ptr<fixtures::MailEngineRig> rig;
};

TEST_F(MailEngineSnoozeTest, TomorrowPickedAfterTheSnoozeKeyBringsTheSelectedMessageBackTomorrowAtEight) {
    const std::unique_ptr<icu::Calendar> calendar = testing::calendarIn("America/New_York", "en_US");
    const SnoozeClock clock(rig->scheduler.wallDate(), *calendar, icu::Locale("en_US"));
    const std::optional<double> tomorrow = SnoozePresets::date(SnoozePresetID::tomorrow, clock);
    // Pins the preset to a literal time first; the later checks compare against this same value
    // and could not notice a wrong one.
    ASSERT_EQ(testing::wallText(tomorrow, clock), "2026-05-10 08:00");

    rig->type(snoozeKey);
    EXPECT_THAT(rig->pickers->offers(), ::testing::ElementsAre(PickerContent::snooze()));
    ASSERT_TRUE(rig->pickers->choose(PickerKind::snooze(), Pick::snooze(tomorrow, *calendar)));
    rig->scheduler.runUntilIdle();

    EXPECT_EQ(rig->mail.model().state().message(selectedMessage)->remindAt, tomorrow);
    EXPECT_FALSE(rig->mail.model().state().windows.front().overlay);
    // Guards the index below.
    ASSERT_EQ(rig->delegate->outcomes.size(), 1U);
    const CommandOutcome& outcome = rig->delegate->outcomes[0];
    EXPECT_EQ(outcome.command, Command::snooze);
    EXPECT_TRUE(outcome.succeeded) << (outcome.failure ? rawValue(outcome.failure->reason) : "");
    EXPECT_EQ(outcome.success, CommandSuccess::snoozed(*tomorrow));
    const std::optional<Toast> toast =
        CommandFeedback::toast(outcome.command, outcome.success, outcome.facts, clock);
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->text, "Snoozed until Sun 8:00\u202FAM");
}

} // namespace
} // namespace kestrova
