/*
 * Tests how the engine routes a command: which worker gets it, on which queue, with what plan and
 * undo count, and what is reported. The fixture swaps the engine's workers for ones that write a
 * line to ran and then finish with success through MailEngine::finishOnMain, so the results do not
 * depend on what a command does in Mail. Commands are picked in the palette or the snippet picker,
 * and the scheduler then runs until idle. An empty ran shows that a command was stopped before it
 * reached a worker. start() builds a new rig but keeps the notes, so a test that restarts must
 * clear ran if it expects exact lines.
 */
#include "core/mail/MailMenuIdentifier.hpp"
#include "core/reports/SelfCheck.hpp"
#include "engine/mailengine/CommandCompletion.hpp"
#include "engine/mailengine/CommandRun.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "platform/events/EventFlag.hpp"
#include "support/engine/MailEngineRig.hpp"
#include "support/engine/MailKeyCodes.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using fixtures::MailEngineRig;
using sim::MailScenario;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace key = fixtures::keyCode;

/// Mail's front window in screen coordinates with the origin at the bottom left of the default
/// 1440 × 900 screen.
platform::AXRect frontWindowShown(const sim::SimulatedMail& mail) {
    // The model measures y from the top and the result from the bottom, so the new y is the space
    // left under the window: with y 100 and height 600 it is 900 - 100 - 600 = 200.
    const sim::MailFrame frame = mail.model().state().windows.front().shownFrame();
    return {{frame.x, 900 - frame.y - frame.height}, {frame.width, frame.height}};
}

// Gives a report in which this command is the only one disabled.
SelfCheckReport turningOff(Command command, SelfCheckProblem problem) {
    SelfCheckReport report;
    report.disabled.emplace(command, std::move(problem));
    return report;
}

/// Commands run as the Command Palette runs them, chosen in the palette opened over Mail where its
/// focus is (a snippet in the snippet picker of a compose window); every route's worker is scripted
/// to note where it ran and what it was given, then to succeed.
struct MailEngineRunTest : ::testing::Test {
    // Gives each test the default Mail; a test that needs another scenario calls start() again,
    // which replaces this rig.
    MailEngineRunTest() { start(MailScenario::defaultMail()); }

    void start(const MailScenario& scenario) {
        rig = std::make_unique<MailEngineRig>(scenario);
        // The workers go in before the engine starts, so that a self-check requested during the
        // start would be noted too.
        Workers& workers = rig->engine->workers();
        workers.mail = noting("mail");
        workers.picker = noting("picker");
        workers.palettePick = noting("palette pick");
        workers.messageLink = noting("message link");
        workers.snippet = noting("snippet");
        workers.unsubscribeBlock = noting("unsubscribe");
        workers.selectModeStep = noting("select step");
        workers.scheduleSelfCheck = [this](MailEngine&, const platform::RunningApplication& mail,
                                           Duration delay, int attempt) {
            selfChecks.push_back(
                fmt::format("pid {} after {} attempt {}", mail.pid, delay.inSeconds(), attempt));
        };
        // Started with a report, so that only the self-checks a test brings about are noted.
        rig->engine->setSelfCheckReport(SelfCheckReport{});
        rig->engine->start();
        rig->scheduler.runUntilIdle();
    }

    // Makes a worker that notes a line such as "mail archive on Kestrova.actions with plan, undo
    // 1": the route, the command, the queue it was called on, the plan if the run has one, and the
    // number of undo presses. The note is taken before finishOnMain, so the queue named is the
    // worker's own and not that of the completion.
    Workers::Worker noting(std::string route) {
        return [this, route](const std::weak_ptr<MailEngine>& engine, const CommandRun& run) {
            ran.push_back(fmt::format("{} {} on {}{}, undo {}", route, rawValue(run.command),
                                      rig->scheduler.currentQueueLabel(), run.plan ? " with plan" : "",
                                      run.undoPresses));
            // The completion repeats the run's own key, command and context. It carries
            // filingSteps whatever the command is, not just for quickFile, and reads the value
            // when it is built, so a test must set it before running the command.
            MailEngine::finishOnMain(engine, run, [run, this](MailEngine&) {
                const CommandOutcome outcome{0,           run.key,      run.command,  run.context,
                                             true,        std::nullopt, std::nullopt, CommandSuccess::done(),
                                             ToastFacts{}};
                return CommandCompletion{.succeeded = true,
                                         .outcome = outcome,
                                         .settle = CommandCompletion::Settle::clear(),
                                         .quickFileUndoSteps = filingSteps};
            });
        };
    }

    /// Chooses `pick` in the Command Palette and lets its Command finish.
    void choose(Pick pick) {
        rig->type(key::k, platform::EventFlag::command);
        // A failed assertion leaves only this helper and not the test, which is why callers check
        // that an outcome exists before they read it.
        ASSERT_TRUE(rig->pickers->choose(PickerKind::palette(), std::move(pick)));
        rig->scheduler.runUntilIdle();
    }
    void run(Command command) { choose(Pick::command(command)); }
    /// Picks a snippet in the snippet picker and lets its insertion finish.
    void insertSnippet() {
        rig->type(key::semicolon, platform::EventFlag::command);
        ASSERT_TRUE(rig->pickers->choose(PickerKind::snippets(), Pick::snippet(Snippet{})));
        rig->scheduler.runUntilIdle();
    }

    // Needs at least one outcome, because back() on an empty vector is undefined.
    const CommandOutcome& lastOutcome() const { return rig->delegate->outcomes.back(); }

    std::unique_ptr<MailEngineRig> rig;
    std::vector<std::string> ran;
    std::vector<std::string> selfChecks;
    // The undo steps that the noting workers report; nullopt reports none.
    std::optional<int> filingSteps;
};

// Each row expects one exact line. Archive appears twice because its plan depends on the place: it
// has one in the message list and none in a message window. The queue matters as well, as picker,
// palette pick and message link run on main and the other routes here on the actions queue.
TEST_F(MailEngineRunTest, EachRouteReachesItsWorkerOnItsQueueWithWhatItNeeds) {
    // A mailbox picked directly in the palette also runs as moveTo, but through the palettePick
    // worker, while the moveTo command itself goes to the picker worker.
    const Pick garden = Pick::mailbox(MailboxEntry({"Home", "Garden"}, {0, 6}), MailboxPickerMode::moveTo);
    struct Case {
        MailScenario scenario;
        /// Nothing: a snippet.
        std::optional<Pick> pick;
        std::string ran;
    };
    const std::vector<Case> cases{
        {MailScenario::defaultMail(), Pick::command(Command::archive),
         "mail archive on Kestrova.actions with plan, undo 1"},
        {MailScenario::defaultMail().messageWindow(), Pick::command(Command::archive),
         "mail archive on Kestrova.actions, undo 1"},
        {MailScenario::defaultMail(), Pick::command(Command::next), "mail next on Kestrova.actions, undo 1"},
        {MailScenario::defaultMail(), Pick::command(Command::moveTo),
         "picker moveTo on main with plan, undo 1"},
        {MailScenario::defaultMail(), garden, "palette pick moveTo on main with plan, undo 1"},
        {MailScenario::defaultMail().focus(sim::MailWindowFocus::message), Pick::command(Command::snooze),
         "picker snooze on main with plan, undo 1"},
        {MailScenario::defaultMail(), Pick::command(Command::copyMessageLink),
         "message link copyMessageLink on main, undo 1"},
        {MailScenario::defaultMail().composeWindow(), std::nullopt,
         "snippet insertSnippet on Kestrova.actions, undo 1"},
        {MailScenario::defaultMail(), Pick::command(Command::unsubscribeAndBlock),
         "unsubscribe unsubscribeAndBlock on Kestrova.actions, undo 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ran);
        start(c.scenario);
        // start() keeps the notes, and ElementsAre below accepts exactly one line.
        ran.clear();
        if (c.pick) {
            choose(*c.pick);
        } else {
            insertSnippet();
        }
        EXPECT_THAT(ran, ElementsAre(c.ran));
        ASSERT_FALSE(rig->delegate->outcomes.empty());
        EXPECT_TRUE(lastOutcome().succeeded);
        EXPECT_FALSE(rig->engine->gate().hasPendingCommand());
    }
}

// Chosen in the palette, toggleSelect finds no select mode to act in and insertSnippet arrives
// without a snippet. Both fail before their workers, and with no window frame, unlike the vetoes
// in the next test.
TEST_F(MailEngineRunTest, ARouteWithoutWhatItNeedsFailsWithoutAWindowFrame) {
    struct Case {
        Command command;
        FailureReason reason;
    };
    const std::vector<Case> cases{
        {Command::toggleSelect, FailureReason::selectModeEnded},
        {Command::insertSnippet, FailureReason::handledByApp},
    };
    for (const Case& c : cases) {
        run(c.command);
        ASSERT_FALSE(rig->delegate->outcomes.empty());
        // Both rows use the same rig, so this also shows that the newest outcome belongs to the
        // present row.
        EXPECT_EQ(lastOutcome().command, c.command);
        EXPECT_FALSE(lastOutcome().succeeded);
        EXPECT_EQ(lastOutcome().failure, (CommandFailure{c.reason})) << rawValue(c.command);
        EXPECT_EQ(lastOutcome().mailWindowFrame, std::nullopt);
    }
    EXPECT_THAT(ran, IsEmpty());
}

// A veto comes from the self-check report or from the context, and the failure names which. In the
// last row both apply, and the report's reason has to win over notInMessageWindow.
TEST_F(MailEngineRunTest, VetoesFailWithTheirReasonAndToastOverMailsWindowBeforeAnyWorker) {
    const std::string archiveItem = std::string(MailMenuIdentifier::archive);
    struct Case {
        std::string name;
        std::optional<SelfCheckReport> report;
        Command command;
        CommandContext context;
        CommandFailure failure;
    };
    const auto focusedIn = [](CommandContext context) {
        // Puts Mail in the state that gives a palette command the wanted context; the default
        // scenario serves for the message list.
        switch (context) {
        case CommandContext::readingPane:
            return MailScenario::defaultMail().focus(sim::MailWindowFocus::message);
        case CommandContext::messageWindow:
            return MailScenario::defaultMail().messageWindow();
        default:
            return MailScenario::defaultMail();
        }
    };
    const std::vector<Case> cases{
        {"turned off", turningOff(Command::archive, SelfCheckProblem::missingMenuIdentifier(archiveItem)),
         Command::archive, CommandContext::messageList,
         CommandFailure{FailureReason::menuItemMissing, archiveItem, false, std::nullopt}},
        {"unknown language", turningOff(Command::markRead, SelfCheckProblem::unknownMailLanguage()),
         Command::markRead, CommandContext::readingPane, CommandFailure{FailureReason::mailLanguageUnknown}},
        {"not in a message window", std::nullopt, Command::next, CommandContext::messageWindow,
         CommandFailure{FailureReason::notInMessageWindow, std::nullopt, false,
                        FailureToast::notInMessageWindow()}},
        {"turned off comes first in a message window",
         turningOff(Command::next, SelfCheckProblem::unrecognizedTitle("Mail.menuBar.goMenu.next")),
         Command::next, CommandContext::messageWindow,
         CommandFailure{FailureReason::unrecognizedMenuTitle, "Mail.menuBar.goMenu.next", false,
                        std::nullopt}},
    };
    for (const Case& c : cases) {
        start(focusedIn(c.context));
        // Must follow start(), which sets an empty report. A row with nullopt leaves the engine
        // without a report, so its veto can only come from the context.
        rig->engine->setSelfCheckReport(c.report);
        run(c.command);
        ASSERT_FALSE(rig->delegate->outcomes.empty()) << c.name;
        EXPECT_FALSE(lastOutcome().succeeded) << c.name;
        EXPECT_EQ(lastOutcome().failure, c.failure) << c.name;
        EXPECT_EQ(lastOutcome().mailWindowFrame, frontWindowShown(rig->mail)) << c.name;
        EXPECT_EQ(lastOutcome().context, c.context) << c.name;
    }
    // Nothing in this test clears ran, so the check covers the rows together.
    EXPECT_THAT(ran, IsEmpty());
}

// Of the six tries, those at 0 and 30 seconds ask for a check. 1 and 29 fall within 30 seconds of
// the first, 31 and 59 within 30 seconds of the second, and exactly 30 is already late enough.
// Each try still reports its own failure, hence six outcomes.
TEST_F(MailEngineRunTest, ATurnedOffCommandAsksForAFreshSelfCheckAtMostOnceIn30Seconds) {
    rig->engine->setSelfCheckReport(
        turningOff(Command::archive, SelfCheckProblem::missingMenuIdentifier("x")));
    const platform::AbsoluteTime began = rig->scheduler.now();
    for (const double at : {0.0, 1.0, 29.0, 30.0, 31.0, 59.0}) {
        rig->scheduler.runUntil(began + at);
        run(Command::archive);
    }
    const std::string check = fmt::format("pid {} after 0 attempt 1", rig->mail.pid());
    EXPECT_THAT(selfChecks, ElementsAre(check, check));
    EXPECT_EQ(rig->delegate->outcomes.size(), 6u);
}

// A filing that took 3 steps needs 3 undo presses. Commands that change nothing in Mail, such as
// next and selectAll, keep that count, while archive in between brings it back to 1, since undo
// then concerns the archiving. A filing without a count also gives 1.
TEST_F(MailEngineRunTest, UndoPressesAsOftenAsTheLastFilingNeedsWhileTheCommandsBetweenLeaveMailAlone) {
    struct Case {
        std::optional<int> filingSteps;
        std::vector<Command> between;
        std::string undo;
    };
    const std::vector<Case> cases{
        {3, {}, "mail undo on Kestrova.actions, undo 3"},
        {3, {Command::next, Command::selectAll}, "mail undo on Kestrova.actions, undo 3"},
        {3, {Command::next, Command::archive}, "mail undo on Kestrova.actions, undo 1"},
        {1, {}, "mail undo on Kestrova.actions, undo 1"},
        {std::nullopt, {}, "mail undo on Kestrova.actions, undo 1"},
    };
    for (const Case& c : cases) {
        filingSteps = c.filingSteps;
        run(Command::quickFile);
        for (const Command command : c.between) {
            run(command);
        }
        ran.clear();
        run(Command::undo);
        // Expects 1 in each row. The first undo has used up the count, and the filingSteps in its
        // own completion must not bring it back.
        run(Command::undo);
        EXPECT_THAT(ran, ElementsAre(c.undo, "mail undo on Kestrova.actions, undo 1"))
            << "the steps serve once";
    }
}

TEST_F(MailEngineRunTest, ACompletionAfterAKeyStateResetIsDroppedWhole) {
    // The worker holds on to its run and finishes only when the test says.
    std::vector<std::pair<std::weak_ptr<MailEngine>, CommandRun>> started;
    rig->engine->workers().mail = [&started](const std::weak_ptr<MailEngine>& engine, const CommandRun& run) {
        started.emplace_back(engine, run);
    };
    rig->typeAhead(key::e);
    rig->typeAhead(key::j);
    // A short stretch instead of runUntilIdle(), so that hardly any simulated time passes while
    // the command is still open.
    rig->scheduler.runUntil(rig->scheduler.now() + 0.01);
    // Only the command for e has reached the worker; j was typed behind it and has to wait.
    ASSERT_EQ(started.size(), 1u);
    rig->restart();
    const auto& [engine, run] = started.front();
    // Hands in the run from before the restart with a completion that would otherwise count as a
    // success. It may not produce an outcome, leave a pending command or set off the waiting j, so
    // started must still hold one entry.
    MailEngine::finishOnMain(engine, run, [](MailEngine&) {
        const CommandOutcome outcome{0,           "e",          Command::archive, CommandContext::messageList,
                                     true,        std::nullopt, std::nullopt,     CommandSuccess::done(),
                                     ToastFacts{}};
        return CommandCompletion{
            .succeeded = true, .outcome = outcome, .settle = CommandCompletion::Settle::clear()};
    });
    rig->scheduler.runUntilIdle();
    EXPECT_EQ(started.size(), 1u);
    EXPECT_THAT(rig->delegate->outcomes, IsEmpty());
    EXPECT_FALSE(rig->engine->gate().hasPendingCommand());
}

} // namespace
} // namespace kestrova
