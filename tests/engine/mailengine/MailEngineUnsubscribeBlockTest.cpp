/*
 * Runs the unsubscribe-and-block command from a typed key to the outcome the delegate receives,
 * over a simulated Mail. Both tests select messages by id in the model, answer the confirmation
 * through the delegate, then start the engine and drain the scheduler before typing, so start-up
 * work is over when the command begins. One test reads the report, the blocked senders and the
 * inbox afterwards; the other types Undo straight after the command and checks that the message
 * returns.
 */
#include "engine/mailengine/MailEngine.hpp"
#include "platform/events/EventFlag.hpp"
#include "support/engine/UnsubscribeBlockRig.hpp"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using fixtures::UnsubscribeBlockRig;
using sim::MailScenario;
using ::testing::Contains;

constexpr std::uint16_t blockKeyU = 32;
constexpr platform::EventFlags blockCommandFlag = platform::EventFlag::command;

TEST(MailEngineUnsubscribeBlockTest, TypedInMailItBlocksTheSendersAndTheirMessagesLeaveTheList) {
    UnsubscribeBlockRig rig(MailScenario::defaultMail().mailingLists());
    const std::vector<std::string> chosen{"<bill@shop.example>", "<news@club.example>"};
    rig.mail.model().select(MailScenario::viewer, chosen);
    // The answer is given inside the confirmation call itself, so the command carries on without a
    // further step from the test.
    rig.delegate->confirm = [](std::function<void(bool)> completion) { completion(true); };
    ASSERT_TRUE(rig.engine->start());
    rig.scheduler.runUntilIdle();

    rig.type(blockKeyU, blockCommandFlag);

    EXPECT_THAT(rig.delegate->events, Contains("confirm Unsubscribe and block 2 senders?"));
    ASSERT_EQ(rig.delegate->outcomes.size(), 1u);
    const CommandOutcome& outcome = rig.delegate->outcomes.front();
    EXPECT_EQ(outcome.command, Command::unsubscribeAndBlock);
    ASSERT_TRUE(outcome.succeeded) << (outcome.failure ? rawValue(outcome.failure->reason) : "");
    // A success of another kind makes this pointer null, so the assertion below has to come before
    // the report is read.
    const auto* done = std::get_if<CommandSuccess::UnsubscribedAndBlocked>(&outcome.success.value);
    ASSERT_TRUE(done);
    EXPECT_EQ(UnsubscribeBlock::toast(done->report, false),
              "2 senders: unsubscribed 2, blocked 2, archived 2");
    const sim::MailState state = rig.mail.model().state();
    EXPECT_EQ(state.blocking.blockedSenders,
              (std::vector<std::string>{"offers@shop.example", "news@chess.example"}));
    for (const sim::MailMessage* message : state.messagesIn(MailScenario::inbox())) {
        EXPECT_EQ(std::ranges::count(chosen, message->messageId), 0) << message->messageId;
    }
}

TEST(MailEngineUnsubscribeBlockTest, AnUndoTypedAsSoonAsItEndedBringsTheArchivedMessagesBack) {
    constexpr std::uint16_t undoKeyZ = 6;
    UnsubscribeBlockRig rig(MailScenario::defaultMail().mailingLists());
    const std::vector<std::string> chosen{"<bill@shop.example>"};
    rig.mail.model().select(MailScenario::viewer, chosen);
    rig.delegate->confirm = [](std::function<void(bool)> completion) { completion(true); };
    ASSERT_TRUE(rig.engine->start());
    rig.scheduler.runUntilIdle();

    // A person types on as soon as the toast shows, before Mail has enabled Undo for the archive.
    const auto typeOn = [&rig](const sim::FakeEventServices::Key& stroke) {
        const std::size_t before = rig.delegate->outcomes.size();
        rig.events.press(stroke);
        // Stops at the first new outcome, because draining the scheduler would give Mail the time
        // to enable Undo and lose the case under test. When no work is left, step() returns false,
        // so a missing outcome fails the expectation below instead of looping for good.
        while (rig.delegate->outcomes.size() == before && rig.scheduler.step()) {
        }
        EXPECT_EQ(rig.delegate->outcomes.size(), before + 1);
        return rig.delegate->outcomes.back();
    };
    ASSERT_TRUE(typeOn({blockKeyU, blockCommandFlag}).succeeded);
    const CommandOutcome undone = typeOn({undoKeyZ});
    EXPECT_EQ(undone.command, Command::undo);
    EXPECT_TRUE(undone.succeeded) << (undone.failure ? rawValue(undone.failure->reason) : "");
    // Whatever the undo left on the scheduler runs first, so the mailbox is read in its final
    // state.
    rig.scheduler.runUntilIdle();
    EXPECT_EQ(rig.mail.model().state().message(chosen.front())->mailbox, MailScenario::inbox());
}

} // namespace
} // namespace kestrova
