#include "core/snooze/SnoozePresets.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "platform/events/EventFlag.hpp"
#include "support/core/snooze/SnoozeClocks.hpp"
#include "support/engine/MailKeyCodes.hpp"
#include "support/engine/UnsubscribeBlockRig.hpp"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using fixtures::UnsubscribeBlockRig;
using sim::MailScenario;
namespace key = fixtures::keyCode;

const std::string archivedFirst = "<plan-3@home.example>";
const std::string second = "<news@club.example>";
const sim::MailboxPath homeArchive{"Home", "Archive"};

/// Files into Home › Receipts with a red flag, marked read, on the 1 key.
QuickFile receiptsShortcut() {
    QuickFile shortcut;
    shortcut.id = "receipts";
    shortcut.mailbox = {"Home", "Receipts"};
    shortcut.marksRead = true;
    shortcut.flag = FlagColor::red;
    shortcut.key = KeyBinding::key("1");
    return shortcut;
}

// A person archives one message, runs a long Command on another and types z at once, so that the z
// waits behind the running Command: it takes back that Command and leaves the archive before it.
TEST(MailEngineUndoTest, AZTypedBehindALongCommandTakesBackThatCommandAlone) {
    struct Case {
        const char* name;
        /// What the person does before the key that ends the Command, which `last` types.
        std::function<void(UnsubscribeBlockRig&)> before;
        std::function<void(UnsubscribeBlockRig&)> last;
        Command command;
        /// Whether the z runs; one typed while a picker's pick is carried out in Mail waits for it.
        bool undoes;
        /// How the second message stands after the z.
        std::function<void(const sim::MailMessage&)> check;
    };
    const std::unique_ptr<icu::Calendar> calendar = testing::calendarIn("America/New_York", "en_US");
    const auto backInInbox = [](const sim::MailMessage& message) {
        EXPECT_EQ(message.mailbox, MailScenario::inbox());
    };
    const Case cases[] = {
        {"Unsubscribe & Block", [](UnsubscribeBlockRig&) {},
         [](UnsubscribeBlockRig& rig) {
             rig.events.press({key::u, platform::EventFlag::command});
         },
         Command::unsubscribeAndBlock, true, backInInbox},
        {"Send & Archive",
         [](UnsubscribeBlockRig& rig) {
             rig.type(key::r);
             // Until Mail has titled the reply and the engine tied it to its original.
             rig.scheduler.runUntil(rig.scheduler.now() + 6.0);
         },
         [](UnsubscribeBlockRig& rig) {
             rig.events.press({key::returnKey, platform::EventFlag::command | platform::EventFlag::shift});
         },
         Command::sendAndArchive, true, backInInbox},
        {"filing shortcut", [](UnsubscribeBlockRig&) {},
         [](UnsubscribeBlockRig& rig) { rig.events.press({key::one}); }, Command::quickFile, true,
         [](const sim::MailMessage& message) {
             EXPECT_EQ(message.mailbox, MailScenario::inbox());
             EXPECT_FALSE(message.flag);
             EXPECT_FALSE(message.read);
         }},
        {"snooze", [](UnsubscribeBlockRig& rig) { rig.type(key::b); },
         [&calendar](UnsubscribeBlockRig& rig) {
             const SnoozeClock clock(rig.scheduler.wallDate(), *calendar, icu::Locale("en_US"));
             ASSERT_TRUE(rig.pickers->choose(
                 PickerKind::snooze(),
                 Pick::snooze(SnoozePresets::date(SnoozePresetID::tomorrow, clock), *calendar)));
         },
         Command::snooze, true, [](const sim::MailMessage& message) { EXPECT_FALSE(message.remindAt); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        UnsubscribeBlockRig rig(MailScenario::defaultMail().mailingLists());
        rig.delegate->confirm = [](std::function<void(bool)> completion) { completion(true); };
        KestrovaSettings settings;
        settings.quickFiles = {receiptsShortcut()};
        rig.engine->setSettings(settings);
        ASSERT_TRUE(rig.engine->start());
        rig.scheduler.runUntilIdle();
        rig.type(key::e);
        ASSERT_EQ(rig.mail.model().state().message(archivedFirst)->mailbox, homeArchive);
        rig.mail.model().select(MailScenario::viewer, {second});
        rig.scheduler.runUntilIdle();
        test.before(rig);

        test.last(rig);
        rig.events.press({key::z});
        rig.scheduler.runUntilIdle();

        // What ran after the archive, by name.
        std::vector<std::string> ran;
        for (const CommandOutcome& outcome : rig.delegate->outcomes) {
            EXPECT_TRUE(outcome.succeeded) << rawValue(outcome.command) << ": "
                                           << (outcome.failure ? rawValue(outcome.failure->reason) : "");
            ran.emplace_back(rawValue(outcome.command));
        }
        std::vector<std::string> last{std::string(rawValue(test.command))};
        if (test.undoes) {
            last.emplace_back(rawValue(Command::undo));
        }
        ASSERT_GE(ran.size(), last.size());
        EXPECT_EQ(std::vector(ran.end() - static_cast<std::ptrdiff_t>(last.size()), ran.end()), last);
        const sim::MailState state = rig.mail.model().state();
        EXPECT_EQ(state.message(archivedFirst)->mailbox, homeArchive);
        test.check(*state.message(second));
    }
}

/// A person archives the newest message and selects the Chess Club's, over the default Mail.
struct ArchivedThenSelected : UnsubscribeBlockRig {
    ArchivedThenSelected() : UnsubscribeBlockRig(MailScenario::defaultMail().mailingLists()) {
        delegate->confirm = [](std::function<void(bool)> completion) { completion(true); };
        EXPECT_TRUE(engine->start());
        scheduler.runUntilIdle();
        type(key::e);
        mail.model().select(MailScenario::viewer, {second});
        scheduler.runUntilIdle();
    }

    std::vector<std::string> selection() const {
        const sim::MailState state = mail.model().state();
        return std::get<sim::MailViewer>(state.window(MailScenario::viewer)->content).selection;
    }
};

// One z takes back the one step Mail registered last: after a snooze that settled, the snooze
// alone, and the archive before it stands.
TEST(MailEngineUndoTest, AZAfterASnoozeTakesBackTheSnoozeAlone) {
    ArchivedThenSelected rig;
    const std::unique_ptr<icu::Calendar> calendar = testing::calendarIn("America/New_York", "en_US");
    rig.type(key::b);
    const SnoozeClock clock(rig.scheduler.wallDate(), *calendar, icu::Locale("en_US"));
    ASSERT_TRUE(rig.pickers->choose(
        PickerKind::snooze(), Pick::snooze(SnoozePresets::date(SnoozePresetID::tomorrow, clock), *calendar)));
    rig.scheduler.runUntilIdle();
    ASSERT_TRUE(rig.mail.model().state().message(second)->remindAt);

    rig.type(key::z);
    rig.scheduler.runUntilIdle();

    const sim::MailState state = rig.mail.model().state();
    EXPECT_FALSE(state.message(second)->remindAt);
    EXPECT_EQ(state.message(second)->mailbox, MailScenario::inbox());
    EXPECT_EQ(state.message(archivedFirst)->mailbox, homeArchive);
}

// ⌘U, z and ⇧I typed at once: Mail handles them in that order, so the z takes back the archive of
// Unsubscribe & Block and the mark made after it stays.
TEST(MailEngineUndoTest, AZTypedBetweenTwoCommandsTakesBackTheOneBeforeIt) {
    ArchivedThenSelected rig;
    rig.events.press({key::u, platform::EventFlag::command});
    rig.events.press({key::z});
    rig.events.press({key::i, platform::EventFlag::shift});
    rig.scheduler.runUntilIdle();

    std::vector<std::string> ran;
    for (const CommandOutcome& outcome : rig.delegate->outcomes) {
        ran.emplace_back(rawValue(outcome.command));
    }
    ASSERT_GE(ran.size(), 3U);
    EXPECT_EQ(std::vector(ran.end() - 3, ran.end()),
              (std::vector<std::string>{"unsubscribeAndBlock", "undo", "markRead"}));
    const sim::MailState state = rig.mail.model().state();
    EXPECT_EQ(state.message(second)->mailbox, MailScenario::inbox());
    EXPECT_EQ(state.message(archivedFirst)->mailbox, homeArchive);
    const std::vector<std::string> selected = rig.selection();
    ASSERT_EQ(selected.size(), 1U);
    EXPECT_TRUE(state.message(selected.front())->read) << selected.front();
}

// After ⌘U and z the sender's two messages are back, selected as they were when Mail archived
// them; j then selects the one message after them, as Mail's Down does.
TEST(MailEngineUndoTest, JAfterTheUndoOfUnsubscribeAndBlockMovesToOneMessage) {
    ArchivedThenSelected rig;
    // A second message of the club's, between the shop's receipt and the oldest message.
    const sim::MailState before = rig.mail.model().state();
    sim::MailMessage again = *before.message(second);
    again.messageId = "<match-2@club.example>";
    again.conversation = "match-2";
    again.date =
        (before.message("<bill@shop.example>")->date + before.message("<plan-1@home.example>")->date) / 2;
    rig.mail.model().addMessage(again);
    rig.scheduler.runUntilIdle();
    rig.events.press({key::u, platform::EventFlag::command});
    rig.scheduler.runUntilIdle();
    rig.type(key::z);
    rig.scheduler.runUntilIdle();
    ASSERT_EQ(rig.selection(), (std::vector<std::string>{second, again.messageId}));

    rig.type(key::j);
    rig.scheduler.runUntilIdle();

    EXPECT_EQ(rig.selection(), std::vector<std::string>{"<plan-1@home.example>"});
    ASSERT_FALSE(rig.delegate->outcomes.empty());
    EXPECT_EQ(rig.delegate->outcomes.back().command, Command::next);
    EXPECT_TRUE(rig.delegate->outcomes.back().succeeded);
}

} // namespace
} // namespace kestrova
