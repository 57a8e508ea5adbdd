/*
 * Checks which typed keys become Commands, which wait behind a running one and which go on to
 * Mail. A key passes the engine's gate, and if it becomes a Command, a fake worker notes it in
 * `ran`, lets some time pass on a serial queue and hands a completion back through finishOnMain,
 * after which the keys behind it can go on. The tests steer the moment of each key by advancing
 * the scheduler, then compare the Commands run, the delegate's outcomes and the keys Mail got. The
 * worker belongs to one engine, so a test that replaces the rig has to call start again before it
 * types.
 */
#include "core/commands/CommandSpec.hpp"
#include "core/gate/KeyGate.hpp"
#include "engine/mail/MailFocus.hpp"
#include "engine/mailengine/CommandCompletion.hpp"
#include "engine/mailengine/CommandRun.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "platform/dispatch/SerialQueue.hpp"
#include "platform/events/EventFlag.hpp"
#include "support/engine/MailEngineRig.hpp"
#include "support/engine/MailKeyCodes.hpp"

#include <fmt/format.h>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <variant>
#include <vector>

namespace kestrova {
namespace {

using fixtures::MailEngineRig;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
namespace key = fixtures::keyCode;

std::string keyDown(std::uint16_t code) {
    return std::to_string(code) + " down";
}
std::string keyUp(std::uint16_t code) {
    return std::to_string(code) + " up";
}

// Copies the key, Command and context from the run, so an outcome can be traced back to the key
// that caused it. The remaining values are fillers that these tests do not compare.
CommandOutcome succeeded(const CommandRun& run) {
    return CommandOutcome{0,           run.key,      run.command,  run.context,
                          true,        std::nullopt, std::nullopt, CommandSuccess::done(),
                          ToastFacts{}};
}

/// Keys typed into the simulated Mail with the engine started; the mail route's worker notes each
/// Command with the context it was given, acts for `actingTime` and succeeds. A focus-moving
/// Command watches the window it started from.
struct MailEngineKeysTest : ::testing::Test {
    void SetUp() override { start(); }

    // Also called by tests that put in a new rig: the worker, the queue and the MailFocus are all
    // tied to the rig they were made with.
    void start() {
        ASSERT_TRUE(rig->engine->start());
        rig->engine->workers().mail = [this](const std::weak_ptr<MailEngine>& engine, const CommandRun& run) {
            ran.push_back(fmt::format("{} in {}", rawValue(run.command), rawValue(run.context)));
            // Read before the acting begins, because afterwards focus may already have moved and
            // the watch would have nothing to compare with. A Command that moves no focus, or a
            // window that cannot be read, leaves this empty, and the run then settles with clear.
            const std::optional<platform::AXElement> before =
                movesFocus(run.command) ? focus->focusedWindow(run.pid, Duration::seconds(0.5))
                                        : std::nullopt;
            // Acting takes a while; the main thread is free meanwhile.
            acting->asyncAfter(Duration::seconds(actingTime), [engine, run, before] {
                MailEngine::finishOnMain(engine, run, [run, before](MailEngine&) {
                    return CommandCompletion{.succeeded = true,
                                             .outcome = succeeded(run),
                                             .settle =
                                                 before ? CommandCompletion::Settle::watch(*before, run.pid)
                                                        : CommandCompletion::Settle::clear()};
                });
            });
        };
        // The worker reaches `acting` and `focus` through `this` when it runs, so they must be set
        // before the first key is typed, not before the lambda is made.
        acting = rig->scheduler.makeSerialQueue("acting", platform::QualityOfService::userInteractive);
        focus = std::make_unique<MailFocus>(rig->fake, rig->scheduler);
    }

    // Gives one text for each outcome in the order the delegate got them, such as "archive 'e'
    // succeeded".
    std::vector<std::string> outcomes() const {
        std::vector<std::string> texts;
        for (const CommandOutcome& outcome : rig->delegate->outcomes) {
            texts.push_back(fmt::format("{} '{}' {}", rawValue(outcome.command), outcome.key,
                                        outcome.succeeded ? "succeeded" : "failed"));
        }
        return texts;
    }

    std::unique_ptr<MailEngineRig> rig = std::make_unique<MailEngineRig>();
    std::unique_ptr<MailFocus> focus;
    std::shared_ptr<platform::SerialQueue> acting;
    // Commands in the order the worker received them, such as "archive in messageList". start does
    // not empty it, so a test that goes through several rigs clears it itself.
    std::vector<std::string> ran;
    // Seconds between the worker's call and its completion. It is read at each run, so a test may
    // change it after start.
    double actingTime = 0.3;
};

TEST_F(MailEngineKeysTest, ACommandKeyInTheListIsSwallowedWithItsKeyUpRunsAndReachesTheDelegate) {
    rig->type(key::e);
    EXPECT_THAT(ran, ElementsAre("archive in messageList"));
    EXPECT_THAT(outcomes(), ElementsAre("archive 'e' succeeded"));
    // Covers the key up as well: a swallowed down whose up slipped through would be listed here.
    EXPECT_THAT(rig->keysMailGot(), IsEmpty());
    // The completion has to release the gate, or the next key would wait behind a Command that is
    // already over.
    EXPECT_FALSE(rig->engine->gate().hasPendingCommand());
}

TEST_F(MailEngineKeysTest, ALetterTypedIntoAComposeBodyReachesMail) {
    rig = std::make_unique<MailEngineRig>(sim::MailScenario::defaultMail().composeWindow());
    start();
    rig->type(key::e);
    EXPECT_THAT(rig->keysMailGot(), ElementsAre(keyDown(key::e), keyUp(key::e)));
    EXPECT_THAT(ran, IsEmpty());
    EXPECT_THAT(outcomes(), IsEmpty());
}

// The archive acts for 0.3 s, so the focus change at 0.1 s falls inside it. j and k were typed in
// the list but must run in the reading pane, which shows that a waiting key gets its context when
// its turn comes.
TEST_F(MailEngineKeysTest, KeysTypedBehindARunningArchiveRunInTurnWithTheirContextReadAnew) {
    rig->typeAhead(key::e);
    rig->typeAhead(key::j);
    rig->typeAhead(key::k);
    // While the archive acts, focus moves to the reading pane; the queued keys run there.
    rig->scheduler.runUntil(rig->scheduler.now() + 0.1);
    rig->mail.model().focus(sim::MailScenario::viewer, sim::MailWindowFocus::message);
    rig->scheduler.runUntilIdle();
    EXPECT_THAT(ran, ElementsAre("archive in messageList", "next in readingPane", "previous in readingPane"));
    EXPECT_THAT(outcomes(),
                ElementsAre("archive 'e' succeeded", "next 'j' succeeded", "previous 'k' succeeded"));
    EXPECT_THAT(rig->keysMailGot(), IsEmpty());
}

TEST_F(MailEngineKeysTest, KeysTypedBehindARunningArchiveEndQuietlyWhenMailLostFocus) {
    rig->typeAhead(key::e);
    rig->typeAhead(key::j);
    rig->typeAhead(key::j);
    rig->scheduler.runUntil(rig->scheduler.now() + 0.1);
    // Comes at 0.1 s, while the archive still has about 0.2 s to act. The archive finishes and is
    // reported; the two waiting j keys are dropped without a run or a failed outcome.
    rig->life.bringToFront({777, "org.example.editor", "", false});
    rig->scheduler.runUntilIdle();
    EXPECT_THAT(ran, ElementsAre("archive in messageList"));
    EXPECT_THAT(outcomes(), ElementsAre("archive 'e' succeeded"));
    EXPECT_FALSE(rig->engine->gate().hasPendingCommand());
}

TEST_F(MailEngineKeysTest, KeysTypedWhileAFocusMovingCommandRunsOrMailSettlesReachMail) {
    actingTime = 0.2;
    rig->typeAhead(key::r);
    rig->scheduler.runUntil(rig->scheduler.now() + 0.05);
    rig->typeAhead(key::j); // while Reply runs
    // Reply ends at about 0.2 s and this stops at 0.35 s. No window has opened in the simulated
    // Mail, so the settle watch is still on when k comes.
    rig->scheduler.runUntil(rig->scheduler.now() + 0.3);
    rig->typeAhead(key::k); // after it, while Mail has not moved focus yet
    rig->scheduler.runUntil(rig->scheduler.now() + 0.05);
    EXPECT_THAT(ran, ElementsAre("reply in messageList"));
    EXPECT_THAT(rig->keysMailGot(),
                ElementsAre(keyDown(key::j), keyUp(key::j), keyDown(key::k), keyUp(key::k)));
}

TEST_F(MailEngineKeysTest, TheSettleWatchEndsWhenMailsFocusedWindowChanges) {
    // With no acting time Reply ends at once, which leaves the waits below to the settle watch
    // alone.
    actingTime = 0;
    rig->typeAhead(key::r);
    // Mail opens the reply's window 0.2 s later; until then the watch sends keys on to Mail, and it
    // sees the window within one poll.
    rig->scheduler.runUntil(rig->scheduler.now() + 0.2);
    rig->typeAhead(key::k);
    rig->scheduler.runUntil(rig->scheduler.now() + 0.01);
    ASSERT_THAT(rig->keysMailGot(), ElementsAre(keyDown(key::k), keyUp(key::k)));
    rig->mail.model().openWindow(sim::MailWindow{0, sim::MailCompose{}, sim::MailWindowFocus::body});
    // Long enough for one poll of the watch. If the new window went unseen here, the watch would
    // still be on and j would go to Mail.
    rig->scheduler.runUntil(rig->scheduler.now() + 0.11);
    // Back in the window the reply started from: a key is a Command again only if the watch ended.
    rig->mail.model().closeWindow(rig->mail.model().state().windows.front().id);
    rig->type(key::j);
    EXPECT_THAT(ran, ElementsAre("reply in messageList", "next in messageList"));
    EXPECT_THAT(rig->keysMailGot(), ElementsAre(keyDown(key::k), keyUp(key::k)));
}

TEST_F(MailEngineKeysTest, AKeyTypedWhileSendClosesItsWindowWaitsAndRunsWhereTheKeyboardGoes) {
    rig = std::make_unique<MailEngineRig>(sim::MailScenario::defaultMail().composeWindow());
    start();
    // The start's self-check learns Mail's strings, and without them the send chord stays Mail's
    // own key and no Send runs.
    rig->scheduler.runUntilIdle();
    rig->events.press({key::returnKey, platform::EventFlag::command});
    rig->scheduler.runUntil(rig->scheduler.now() + 0.05);
    rig->typeAhead(key::j); // while Send runs
    // Send ends at about 0.3 s, and this stops at 0.45 s with its window still open. Unlike a key
    // typed behind Reply, j neither reaches Mail nor runs yet.
    rig->scheduler.runUntil(rig->scheduler.now() + 0.4);
    EXPECT_THAT(ran, ElementsAre("send in composeWindow"));
    EXPECT_THAT(rig->keysMailGot(), IsEmpty()) << "j waits while the sent window is still there";
    // A copy of the state, because closeWindow changes the model's windows while the loop goes
    // through them.
    const sim::MailState state = rig->mail.model().state();
    for (const sim::MailWindow& window : state.windows) {
        if (std::holds_alternative<sim::MailCompose>(window.content)) {
            rig->mail.model().closeWindow(window.id);
        }
    }
    rig->scheduler.runUntilIdle();
    EXPECT_THAT(ran, ElementsAre("send in composeWindow", "next in messageList"));
    EXPECT_THAT(rig->keysMailGot(), IsEmpty());
}

// What keys held for the keyboard wait no longer for: a window that shows and closes within a few
// milliseconds, between two of the engine's looks at Mail's focused window, or, for Escape, a
// Command that never ends. Each case types and acts up to a moment from which every key it typed
// must have gone where it is for within `within` seconds, far short of the cap each would
// otherwise wait for.
TEST_F(MailEngineKeysTest, HeldKeysGoOnOnceWhatTheyWaitForCannotCome) {
    constexpr std::uint16_t cLetter = 8;
    constexpr std::uint16_t escape = 53;
    // Keeps a compose window open for 5 ms only, so that a look before it and a look after it both
    // find the old window focused.
    const auto showAndClose = [this] {
        const sim::MailWindowId shown =
            rig->mail.model().openWindow(sim::MailWindow{0, sim::MailCompose{}, sim::MailWindowFocus::body});
        rig->scheduler.runUntil(rig->scheduler.now() + 0.005);
        rig->mail.model().closeWindow(shown);
    };
    const auto wait = [this](double seconds) { rig->scheduler.runUntil(rig->scheduler.now() + seconds); };
    const auto sendChord = [this] { rig->events.press({key::returnKey, platform::EventFlag::command}); };
    struct Case {
        std::string name;
        double actingTime;
        /// Returns at the moment from which the keys may wait no longer.
        std::function<void()> typeAndAct;
        // Seconds allowed after typeAndAct returns until all expected runs and keys have to be
        // there.
        double within;
        std::vector<std::string> ran;
        std::vector<std::string> mailGot;
    };
    const std::vector<Case> cases{
        {"a key typed once the new message's window closed",
         0.1,
         [&] {
             // Compose ends at about 0.1 s, the window is there from 0.25 to 0.255 s and j comes
             // at 0.265 s. It must run in the list and not wait for a window that has come and
             // gone.
             rig->typeAhead(cLetter);
             wait(0.25);
             showAndClose();
             wait(0.01);
             rig->typeAhead(key::j);
         },
         0.2,
         {"compose in messageList", "next in messageList"},
         {}},
        {"a chord and a key held for the window, which closes as it shows",
         0.3,
         [&] {
             // The chord and j are held from 0.05 s, Compose ends at about 0.3 s and the window is
             // there from 0.475 to 0.48 s. The chord then goes on to Mail as typed, while j runs
             // as a Command in the list.
             rig->typeAhead(cLetter);
             wait(0.05);
             sendChord();
             rig->typeAhead(key::j);
             wait(0.425);
             showAndClose();
         },
         0.2,
         {"compose in messageList", "next in messageList"},
         {keyDown(key::returnKey), keyUp(key::returnKey)}},
        {"a key typed after the window showed and closed while the Command ran",
         0.3,
         [&] {
             // The window is gone by 0.105 s, before Compose ends at about 0.3 s, so a watch begun
             // at that end has no change left to see. j, typed at 0.405 s, must run all the same.
             rig->typeAhead(cLetter);
             wait(0.1);
             showAndClose();
             wait(0.3);
             rig->typeAhead(key::j);
         },
         0.2,
         {"compose in messageList", "next in messageList"},
         {}},
        {"Escape held behind a Command that never ends",
         60,
         [&] {
             // No completion comes in time to release the keys, so the bound is the gate's own cap
             // for Compose plus 0.2 s. The chord and Escape then reach Mail in the order typed,
             // and no second Command runs.
             rig->typeAhead(cLetter);
             wait(0.05);
             sendChord();
             wait(0.05);
             rig->typeAhead(escape);
         },
         KeyGate::settleCap(Command::compose) + 0.2,
         {"compose in messageList"},
         {keyDown(key::returnKey), keyUp(key::returnKey), keyDown(escape), keyUp(escape)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig = std::make_unique<MailEngineRig>();
        // `ran` belongs to the fixture and outlives the rig, so the last case's Commands would
        // otherwise be compared again.
        ran.clear();
        actingTime = c.actingTime;
        start();
        rig->scheduler.runUntilIdle();
        c.typeAndAct();
        wait(c.within);
        EXPECT_THAT(ran, ElementsAreArray(c.ran));
        EXPECT_THAT(rig->keysMailGot(), ElementsAreArray(c.mailGot));
    }
}

TEST_F(MailEngineKeysTest, ASelectModeStepWaitingBehindItsSessionsEndEndsQuietly) {
    constexpr std::uint16_t x = 7;
    struct Case {
        // The session's state that the start step reports when it completes: `on` keeps it going,
        // `off` ends it while j is still waiting.
        SelectModeUpdate startEnds;
        std::vector<std::string> steps;
        std::vector<std::string> outcomes;
    };
    const SelectMode mode{0, std::nullopt, {0}, 5};
    const std::vector<Case> cases{
        {SelectModeUpdate::on(mode),
         {"start with no state", "ring +1 from row 0"},
         {"toggleSelect 'x' succeeded", "next 'j' succeeded"}},
        {SelectModeUpdate::off(), {"start with no state"}, {"toggleSelect 'x' succeeded"}},
    };
    for (const Case& c : cases) {
        rig = std::make_unique<MailEngineRig>();
        start();
        std::vector<std::string> steps;
        // Steps of select mode go to this worker and not to the mail one, so they are noted in
        // `steps` while `ran` stays untouched.
        rig->engine->workers().selectModeStep = [&](const std::weak_ptr<MailEngine>& engine,
                                                    const CommandRun& run) {
            // Relies on each run sent to this worker carrying a step; an empty optional here would
            // be undefined behaviour.
            const SelectModeStep& step = *run.ticket.selectModeStep;
            // The sign is always printed, so a step of 1 from ring 0 reads "ring +1 from row 0". A
            // run without a state would show row -1, which no case expects.
            steps.push_back(step.isStart()
                                ? "start with no state"
                                : fmt::format("ring {:+} from row {}", step.ringStep().value_or(0),
                                              run.selectModeState ? run.selectModeState->ring : -1));
            const SelectModeUpdate update = step.isStart() ? c.startEnds : SelectModeUpdate::on(mode);
            acting->asyncAfter(Duration::seconds(0.1), [engine, run, update] {
                MailEngine::finishOnMain(engine, run, [run, update](MailEngine&) {
                    return CommandCompletion{
                        .succeeded = true, .outcome = succeeded(run), .selectMode = update};
                });
            });
        };
        // x and j are typed with no time between them, so j is waiting when x's step completes 0.1
        // s later. If the session goes on, j moves the ring from row 0; if it ended, j leaves
        // neither a step nor an outcome.
        rig->typeAhead(x);
        rig->typeAhead(key::j);
        // The worker refers to `steps` and `c`, which last for one pass of the loop, so its work
        // has to be finished before the pass ends.
        rig->scheduler.runUntilIdle();
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(outcomes(), c.outcomes);
        // A step dropped quietly must not stay behind as pending, which the outcomes alone would
        // not show.
        EXPECT_FALSE(rig->engine->gate().hasPendingCommand());
    }
}

} // namespace
} // namespace kestrova
