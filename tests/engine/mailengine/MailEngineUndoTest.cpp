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
        /// Whether the z runs: one typed while a picker's pick is carried out in Mail is held back.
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
         Command::snooze, false, [](const sim::MailMessage& message) { EXPECT_TRUE(message.remindAt); }},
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

} // namespace
} // namespace kestrova
