/*
 * Opens the palette with ⌘K over a simulated Mail and checks what a pick leads to: a command run,
 * a mailbox move, a second picker or nothing. The fixture replaces the engine's mail worker with
 * one that notes the run and ends it a little later from its own queue, while mailbox picks still
 * act on the simulated Mail. Picks go through the fake pickers, and the scheduler is run until
 * idle before the results are read. Further tests check when the palette stays shut, how it
 * closes, and what it offers when Mail's menus do not answer.
 */
#include "engine/mailengine/CommandCompletion.hpp"
#include "engine/mailengine/CommandRun.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "platform/dispatch/SerialQueue.hpp"
#include "platform/events/EventFlag.hpp"
#include "support/engine/MailKeyCodes.hpp"
#include "support/engine/PickerSessionRig.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

namespace key = fixtures::keyCode;

using fixtures::MailEngineRig;
using sim::MailScenario;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const PickerKind paletteKind = PickerKind::palette();

/// The palette over the simulated Mail; Commands of the mail route are noted and end quietly after
/// acting for `actingTime`.
struct PaletteTest : ::testing::Test {
    void SetUp() override { start(MailScenario::defaultMail()); }

    // May be called again within a test to begin afresh with another scenario; the old rig goes
    // away with its session, so nothing taken from it may be used afterwards.
    void start(const MailScenario& scenario) {
        session = std::make_unique<fixtures::PickerSessionRig>(scenario);
        rig = &session->rig;
        // Works with a weak pointer, so a run that is still waiting does not keep the engine
        // alive.
        rig->engine->workers().mail = [this](const std::weak_ptr<MailEngine>& engine, const CommandRun& run) {
            // Gives for example "archive in messageList '⌘K'": the command, the context it ran in
            // and the keys that led to it.
            ran.push_back(
                fmt::format("{} in {} '{}'", rawValue(run.command), rawValue(run.context), run.key));
            // The delay keeps the command pending for a while, which the case of a running command
            // needs. The run is ended from this other queue, hence finishOnMain.
            acting->asyncAfter(Duration::seconds(actingTime), [engine, run] {
                MailEngine::finishOnMain(engine, run, [](MailEngine&) { return CommandCompletion::quiet(); });
            });
        };
        // May be made after the worker is installed, since the worker reads `acting` only when a
        // command runs.
        acting = rig->scheduler.makeSerialQueue("acting", platform::QualityOfService::userInteractive);
        ran.clear();
    }
    void pressPaletteChord() { rig->type(key::k, platform::EventFlag::command); }
    // Counts the palettes ever presented, not those open now. After one has closed, a second press
    // makes it 2, which proves that the first session had ended.
    std::size_t palettesShown() const {
        return static_cast<std::size_t>(std::count_if(
            rig->pickers->presentations().begin(), rig->pickers->presentations().end(),
            [](const fixtures::FakePickers::Presentation& shown) { return shown.kind == paletteKind; }));
    }

    std::unique_ptr<fixtures::PickerSessionRig> session;
    // Points into `session` and is valid until the next start().
    MailEngineRig* rig = nullptr;
    std::shared_ptr<platform::SerialQueue> acting;
    std::vector<std::string> ran;
    double actingTime = 0.3;
};

// Opening the palette is not itself a pending command; the picked row becomes one, and it carries
// the chord as its keys instead of the row's own key.
TEST_F(PaletteTest, OpensOverMailWithItsMailboxesAndRunsACommandRowWithTheChordAsItsKeys) {
    pressPaletteChord();
    ASSERT_EQ(palettesShown(), 1U);
    EXPECT_TRUE(rig->pickers->presentations()[0].mailWindowFrame.has_value());
    ASSERT_EQ(rig->pickers->offers().size(), 1U);
    const auto* content = rig->pickers->offers()[0].as<PickerContent::Palette>();
    ASSERT_NE(content, nullptr);
    EXPECT_FALSE(content->goTo.empty());
    EXPECT_FALSE(content->file.empty());
    EXPECT_FALSE(rig->engine->gate().hasPendingCommand()) << "an open palette holds no ticket";

    rig->pickers->choose(paletteKind, Pick::command(Command::archive));
    rig->scheduler.runUntilIdle();
    EXPECT_THAT(ran, ElementsAre("archive in messageList '⌘K'"));
    pressPaletteChord();
    EXPECT_EQ(palettesShown(), 2U) << "the palette's session ended with its pick";
}

// The palette's row already names the mailbox, so the move acts at once and the palette stays the
// only picker presented.
TEST_F(PaletteTest, AMailboxRowActsOnTheMailboxWithoutShowingTheMailboxPicker) {
    pressPaletteChord();
    const std::optional<MailboxEntry> receipts = session->offered({"Home", "Receipts"});
    ASSERT_TRUE(receipts);
    rig->pickers->choose(paletteKind, Pick::mailbox(*receipts, MailboxPickerMode::moveTo));
    rig->scheduler.runUntilIdle();
    EXPECT_EQ(rig->pickers->presentations().size(), 1U);
    ASSERT_EQ(session->outcomes().size(), 1U);
    const CommandOutcome& outcome = session->outcomes()[0];
    EXPECT_EQ(outcome.command, Command::moveTo);
    EXPECT_EQ(outcome.key, "⌘K");
    EXPECT_EQ(outcome.success, CommandSuccess::moved(*receipts));
    // The toast's frame is the one the palette opened with.
    EXPECT_EQ(outcome.mailWindowFrame, rig->pickers->presentations()[0].mailWindowFrame);
    // Looks in the simulated Mail itself, so the message was really moved and not merely reported
    // so.
    EXPECT_EQ(session->mailboxOf("<plan-3@home.example>"), (std::vector<std::string>{"Home", "Receipts"}));
}

TEST_F(PaletteTest, TheListIsSnapshotBeforeAPaletteMoveActs) {
    // Replaces the rig made in SetUp with one that has two conversations selected.
    start(MailScenario::defaultMail().selection(2));
    pressPaletteChord();
    const std::optional<MailboxEntry> receipts = session->offered({"Home", "Receipts"});
    ASSERT_TRUE(receipts);
    rig->pickers->choose(paletteKind, Pick::mailbox(*receipts, MailboxPickerMode::moveTo));
    rig->scheduler.runUntilIdle();
    ASSERT_EQ(session->outcomes().size(), 1U);
    EXPECT_EQ(session->outcomes()[0].facts.selection, (SelectionCount{2, SelectionUnit::conversations}))
        << "counted as selected before the move";
}

// goToMailbox needs a mailbox first, so its row leads to a second picker. A picked send ends
// without running and leaves nothing pending.
TEST_F(PaletteTest, ACommandRowThatOpensAPickerOpensItAndSendIsNeverRun) {
    pressPaletteChord();
    rig->pickers->choose(paletteKind, Pick::command(Command::goToMailbox));
    rig->scheduler.runUntilIdle();
    ASSERT_EQ(rig->pickers->presentations().size(), 2U);
    EXPECT_EQ(rig->pickers->presentations()[1].kind, PickerKind::mailbox(MailboxPickerMode::goTo));
    // Ends the second session, so that the next chord can open a palette again.
    rig->pickers->cancel(PickerKind::mailbox(MailboxPickerMode::goTo));
    rig->scheduler.runUntilIdle();

    pressPaletteChord();
    rig->pickers->choose(paletteKind, Pick::command(Command::send));
    rig->scheduler.runUntilIdle();
    EXPECT_THAT(ran, IsEmpty());
    EXPECT_FALSE(rig->engine->gate().hasPendingCommand());
}

// With a single message there is no step within a conversation, so the picked nextInConversation
// runs as next; with a conversation of three it keeps its name. Both run in the message list.
TEST_F(PaletteTest, AnInConversationStepRunsInTheListUnlessTheReadingPaneShowsAConversation) {
    const struct {
        const char* name;
        std::string selected;
        std::string ran;
    } cases[] = {
        {"a conversation of three", "<plan-3@home.example>", "nextInConversation in messageList '⌘K'"},
        {"a single message", "<bill@shop.example>", "next in messageList '⌘K'"},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        // A new rig clears `ran`, so each case finds just its own run there.
        start(MailScenario::defaultMail());
        rig->mail.model().select(MailScenario::viewer, {example.selected});
        pressPaletteChord();
        rig->pickers->choose(paletteKind, Pick::command(Command::nextInConversation));
        rig->scheduler.runUntilIdle();
        EXPECT_THAT(ran, ElementsAre(example.ran));
    }
}

// Two cases open a picker before the chord. The other three act between the chord and the panel,
// which must therefore check again at its turn whether it may still open.
TEST_F(PaletteTest, StaysShutWhileSomethingElseHoldsTheKeyboardOrATicket) {
    enum class Before { commandRunning, pickerOpen, paletteOpen, turnedOff, restarted };
    const struct {
        const char* name;
        Before before;
    } cases[] = {
        {"a Command still running", Before::commandRunning},
        {"a picker session open", Before::pickerOpen},
        {"the palette open", Before::paletteOpen},
        {"turned off before the panel opened", Before::turnedOff},
        {"restarted before the panel opened", Before::restarted},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        start(MailScenario::defaultMail());
        // Counts the palettes shown in the whole case: 1 where one was open before the chord,
        // otherwise 0.
        std::size_t expectedPalettes = 0;
        switch (example.before) {
        case Before::commandRunning:
            break;
        case Before::pickerOpen:
            // Opens the move picker, as the next line makes sure.
            rig->type(9);
            ASSERT_TRUE(rig->pickers->isOpen(PickerKind::mailbox(MailboxPickerMode::moveTo)));
            break;
        case Before::paletteOpen:
            pressPaletteChord();
            expectedPalettes = 1;
            break;
        case Before::turnedOff:
        case Before::restarted:
            break;
        }
        // The chord's key-down is taken; the panel would open on the main queue's next turn.
        rig->events.press({key::k, platform::EventFlag::command});
        if (example.before == Before::commandRunning) {
            // Typed right behind the chord: its Command starts before the panel's turn comes.
            rig->typeAhead(key::e);
        }
        // A single step instead of running until idle, so that the switch-off or the restart below
        // comes before the panel opens.
        rig->scheduler.step();
        if (example.before == Before::turnedOff) {
            KestrovaSettings off = rig->engine->settings();
            off.isEnabled = false;
            rig->engine->setSettings(off);
        }
        if (example.before == Before::restarted) {
            rig->restart();
        }
        rig->scheduler.runUntilIdle();
        EXPECT_EQ(palettesShown(), expectedPalettes);
        // The typed command is not lost: it runs with its own key 'e', and only the palette gives
        // way.
        if (example.before == Before::commandRunning) {
            EXPECT_THAT(ran, ElementsAre("archive in messageList 'e'"));
        }
    }
}

// Closing by hand ends the session, so the chord works again. Closing by a restart must also make
// a pick that comes afterwards go nowhere.
TEST_F(PaletteTest, ClosingThePaletteOrPickingAfterAResetRunsNothing) {
    pressPaletteChord();
    rig->pickers->cancel(paletteKind);
    rig->scheduler.runUntilIdle();
    pressPaletteChord();
    ASSERT_EQ(palettesShown(), 2U) << "the palette's session ended with its panel";
    rig->pickers->cancel(paletteKind);
    rig->scheduler.runUntilIdle();

    // The restart closes the palette; a pick still on its way arrives after it.
    pressPaletteChord();
    ASSERT_TRUE(rig->pickers->isOpen(paletteKind));
    rig->restart();
    // Sends a pick to the palette that is already closed; true means there was still a completion
    // to call.
    ASSERT_TRUE(rig->pickers->answerAgain(Pick::command(Command::archive)));
    rig->scheduler.runUntilIdle();

    // Holds for the whole test: neither the two cancels nor the late pick ran a command.
    EXPECT_THAT(ran, IsEmpty());
    EXPECT_THAT(session->outcomes(), IsEmpty());
    EXPECT_FALSE(rig->engine->gate().hasPendingCommand());
}

// Failing menus cost the palette its filing rows but not its opening, and no failure is told.
TEST_F(PaletteTest, MenusThatDoNotAnswerLeaveThePaletteWithoutFilingRows) {
    const std::optional<sim::FakeAXNodeId> menuBar = rig->mail.facade().node("menubar");
    ASSERT_TRUE(menuBar);
    // Set before the chord, because the mailboxes are read when the palette opens.
    rig->fake.injectFault(*menuBar, {std::nullopt, std::nullopt, platform::AXErrorCode::cannotComplete});
    pressPaletteChord();
    EXPECT_TRUE(rig->pickers->isOpen(paletteKind));
    ASSERT_EQ(rig->pickers->offers().size(), 1U);
    const auto* content = rig->pickers->offers()[0].as<PickerContent::Palette>();
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(content->file.empty());
    EXPECT_THAT(session->outcomes(), IsEmpty());
}

} // namespace
} // namespace kestrova
