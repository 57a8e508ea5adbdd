/*
 * Drives two commands whose end depends on an answer from elsewhere: copying message links, which
 * the application does and reports through a completion, and Unsubscribe & Block, which reads
 * Mail, may ask the user and then acts. The fixture starts an engine with q bound to the copying
 * and with scripted work for the reading and acting. A test sets the answers, types the key and
 * looks at the outcomes and the calls recorded. Quiet ends count as much as reported ones: several
 * cases expect no outcome and a gate without a pending command.
 */
#include "core/links/MessageLinkCopy.hpp"
#include "engine/actions/ActionResult.hpp"
#include "engine/actions/MailActions.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "engine/mailengine/UnsubscribeBlockWork.hpp"
#include "platform/dispatch/SerialQueue.hpp"
#include "platform/events/EventFlag.hpp"
#include "support/engine/MailEngineRig.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using fixtures::MailEngineRig;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using UnsubscribeBlock::Plan;

constexpr std::uint16_t keyQ = 12;
constexpr std::uint16_t keyU = 32;
// Held together with keyU, it starts Unsubscribe & Block.
constexpr platform::EventFlags command = platform::EventFlag::command;

/// One run of Unsubscribe & Block whose reading and steps the test sets; each takes a second of
/// Mail's time, as a script does.
class ScriptedUnsubscribeBlock final : public UnsubscribeBlockWork {
public:
    // `duringRead` is run inside each reading, which lets a test change Mail while the engine
    // waits for the answer.
    ScriptedUnsubscribeBlock(platform::Clock& clock, std::function<void()> duringRead)
        : clock_(clock), duringRead_(std::move(duringRead)) {}

    std::variant<Reading, ActionFailure> read() override {
        calls.push_back("read");
        // Comes before the second passes and before the answer returns, so a change made here
        // falls in the middle of the command.
        duringRead_();
        clock_.sleep(1.0);
        return answer;
    }
    // Notes the number of groups, so "perform 1" shows that the plan's one group came through. The
    // other arguments are not used.
    ActionResult perform(const std::vector<UnsubscribeBlock::SenderGroup>& groups, std::int32_t, MailActions&,
                         const std::function<bool()>&) override {
        calls.push_back("perform " + std::to_string(groups.size()));
        clock_.sleep(1.0);
        return performed;
    }

    // Unless a test sets another answer, the plan goes ahead with no senders.
    std::variant<Reading, ActionFailure> answer = Reading{Plan::go({})};
    ActionResult performed = ActionResult::ok();
    // The order is part of the check: "read" alone means that no step in Mail was taken.
    std::vector<std::string> calls;

private:
    // Not owned. The fixture declares its rig before the work, so the scheduler is destroyed after
    // the fixture's pointer to the work.
    platform::Clock& clock_;
    std::function<void()> duringRead_;
};

// One group with one sender, so a run that reaches the steps notes "perform 1".
std::vector<UnsubscribeBlock::SenderGroup> oneSender() {
    return {{UnsubscribeBlock::Sender("news@club.example", std::nullopt), 0}};
}

struct MailEngineLinksTest : ::testing::Test {
    void SetUp() override {
        // Starts from the engine's current settings, so that only the one binding changes.
        KestrovaSettings settings = rig.engine->settings();
        settings.keyOverrides[BaseKeymap::gmail].bindings[Command::copyMessageLink] = {
            *KeyBinding::fromText("q")};
        rig.engine->setSettings(settings);
        // Looks up the member when it is called, so a test may put other work in its place after
        // SetUp.
        rig.engine->setUnsubscribeBlockWork([this] { return work; });
        ASSERT_TRUE(rig.engine->start());
        rig.scheduler.runUntilIdle();
    }
    /// Mail's focused window as the application places toasts over it.
    platform::AXRect windowOnScreen() const {
        // The model counts y from the top and the toast from the bottom of a 900 point screen. A
        // window at y 100 and 600 high, for example, gives 900 - 100 - 600 = 200.
        const sim::MailFrame frame = rig.mail.model().state().windows.front().shownFrame();
        return {{frame.x, 900 - frame.y - frame.height}, {frame.width, frame.height}};
    }
    // Asks the workspace which process is in front, not the engine.
    bool mailIsInFront() { return rig.workspace.frontmostApplication()->pid == rig.mail.pid(); }

    MailEngineRig rig;
    /// Where the application answers from.
    std::shared_ptr<platform::SerialQueue> applicationQueue =
        rig.scheduler.makeSerialQueue("application", platform::QualityOfService::utility);
    std::shared_ptr<ScriptedUnsubscribeBlock> work =
        std::make_shared<ScriptedUnsubscribeBlock>(rig.scheduler, [] {});
};

struct CopyCase {
    std::string name;
    // Empty when the application copied nothing and has nothing to report; the command then ends
    // without an outcome.
    std::optional<MessageLinkCopy> copy;
    std::optional<CommandOutcome> outcome;
};

// What the application answers decides the end: links give a success with their count, a failure
// gives linkNotCopied with the application's own toast, and no answer value gives no outcome.
TEST_F(MailEngineLinksTest, CopyMessageLinkEndsAsTheApplicationAnswers) {
    // The leading 0 is the time, which the test also sets to zero in the outcome it got before
    // comparing the two.
    const auto outcome = [](bool succeeded, std::optional<CommandFailure> failure, CommandSuccess success) {
        return CommandOutcome{0,
                              "q",
                              Command::copyMessageLink,
                              CommandContext::messageList,
                              succeeded,
                              std::move(failure),
                              std::nullopt,
                              std::move(success),
                              ToastFacts{}};
    };
    const std::vector<CopyCase> cases{
        {"nothing copied", std::nullopt, std::nullopt},
        {"two links", MessageLinkCopy::copy("a\nb", 2),
         outcome(true, std::nullopt, CommandSuccess::copiedLinks(2))},
        {"Mail not running", MessageLinkCopy::failed(FailureToast::openMailFirst()),
         outcome(
             false,
             CommandFailure{FailureReason::linkNotCopied, std::nullopt, false, FailureToast::openMailFirst()},
             CommandSuccess::done())},
    };
    for (const CopyCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        // The cases share one rig, so the outcome of the last case has to go first.
        rig.delegate->outcomes.clear();
        // The application answers later, from a queue of its own.
        rig.delegate->copyLink = [&](std::function<void(std::optional<MessageLinkCopy>)> completion) {
            // The answer comes 0.3 s later and off the main queue, so the engine has to cope with
            // a completion called from a foreign queue. The copy is captured by value for that
            // later call.
            applicationQueue->asyncAfter(Duration::seconds(0.3),
                                         [completion, copy = entry.copy] { completion(copy); });
        };
        // Typing lets the scheduler run until the late answer has been handled, so the gate can be
        // checked straight away.
        rig.type(keyQ);
        EXPECT_FALSE(rig.engine->gate().hasPendingCommand());
        if (!entry.outcome) {
            EXPECT_THAT(rig.delegate->outcomes, IsEmpty());
            continue;
        }
        ASSERT_EQ(rig.delegate->outcomes.size(), 1u);
        CommandOutcome got = rig.delegate->outcomes.front();
        // The time depends on the scheduler's clock and is left out of the comparison.
        got.time = 0;
        EXPECT_EQ(got, *entry.outcome);
    }
}

// With nobody to do the copying, the command must still end and give its place in the gate back.
TEST_F(MailEngineLinksTest, CopyMessageLinkWithoutADelegateEndsQuietly) {
    rig.engine->setDelegate({});
    rig.type(keyQ);
    EXPECT_FALSE(rig.engine->gate().hasPendingCommand());
    EXPECT_THAT(rig.delegate->outcomes, IsEmpty());
}

struct UnsubscribeCase {
    std::string name;
    std::variant<UnsubscribeBlockWork::Reading, ActionFailure> answer;
    /// How the user answers the question, when one is asked.
    std::optional<bool> confirms;
    std::vector<std::string> calls;
    // Empty when no outcome may be told, as after a declined question.
    std::optional<ActionResult> result;
    // What the work answers to the steps; it matters only for a plan that gets that far.
    ActionResult performed = ActionResult::ok();
};

// Follows one run along its branches: a failed reading or a failing plan ends it with that
// failure, a plan that goes ahead leads to the steps, and a plan that asks leads there only after
// a yes.
TEST_F(MailEngineLinksTest, UnsubscribeAndBlockEndsAsItsReadingPlanAndQuestionSay) {
    const ActionResult denied{false,
                              CommandFailure{FailureReason::automationDenied, std::nullopt, false,
                                             FailureToast::automationDenied()},
                              CommandSuccess::done(), std::nullopt};
    // The plan gives only a reason and a toast; this is the complete result the engine should
    // build from them.
    const ActionResult nothingSelected{false,
                                       CommandFailure{FailureReason::nothingSelected, std::nullopt, false,
                                                      FailureToast::selectMessageFirst()},
                                       CommandSuccess::done(), std::nullopt};
    const UnsubscribeBlock::Confirmation question{"Unsubscribe and block 1 sender?", "",
                                                  "Unsubscribe & Block"};
    using Reading = UnsubscribeBlockWork::Reading;
    const std::vector<UnsubscribeCase> cases{
        {"Automation refused", ActionFailure{denied}, std::nullopt, {"read"}, denied},
        {"the plan fails",
         Reading{Plan::fail(FailureReason::nothingSelected, FailureToast::selectMessageFirst())},
         std::nullopt,
         {"read"},
         nothingSelected},
        {"the plan goes ahead",
         Reading{Plan::go(oneSender())},
         std::nullopt,
         {"read", "perform 1"},
         ActionResult::ok()},
        {"the user confirms",
         Reading{Plan::ask(question, oneSender())},
         true,
         {"read", "perform 1"},
         ActionResult::ok()},
        {"the user declines", Reading{Plan::ask(question, oneSender())}, false, {"read"}, std::nullopt},
        {"the steps in Mail fail",
         Reading{Plan::go(oneSender())},
         std::nullopt,
         {"read", "perform 1"},
         ActionResult::fails(FailureReason::selectionNotSettable),
         ActionResult::fails(FailureReason::selectionNotSettable)},
    };
    for (const UnsubscribeCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Work, delegate and rig are shared by the cases, so their records are cleared before each
        // run.
        work->calls.clear();
        work->answer = entry.answer;
        work->performed = entry.performed;
        rig.delegate->outcomes.clear();
        rig.delegate->events.clear();
        rig.delegate->confirm = [&](std::function<void(bool)> completion) {
            // The question takes the focus from Mail.
            rig.life.bringToFront({777, "org.example.kestrova", "", false});
            // Only the cases whose plan asks get here, and these have an answer set.
            completion(*entry.confirms);
        };
        rig.type(keyU, command);
        EXPECT_EQ(work->calls, entry.calls);
        EXPECT_EQ(rig.delegate->events.size(), entry.confirms ? 1u : 0u) << "asked only when the plan asks";
        EXPECT_FALSE(rig.engine->gate().hasPendingCommand());
        if (entry.confirms) {
            EXPECT_EQ(mailIsInFront(), *entry.confirms) << "Mail comes forward only for a yes";
            // After a no the other application is still in front; this brings Mail back for the
            // next case.
            rig.life.activate();
        }
        if (!entry.result) {
            EXPECT_THAT(rig.delegate->outcomes, IsEmpty());
            continue;
        }
        ASSERT_EQ(rig.delegate->outcomes.size(), 1u);
        const CommandOutcome& outcome = rig.delegate->outcomes.front();
        EXPECT_EQ(outcome.command, Command::unsubscribeAndBlock);
        EXPECT_EQ(outcome.succeeded, entry.result->succeeded);
        EXPECT_EQ(outcome.failure, entry.result->failure);
        EXPECT_EQ(outcome.mailWindowFrame, windowOnScreen());
    }
}

// Without a delegate nobody can say yes, so the run must stop after the reading and not go on to
// the steps.
TEST_F(MailEngineLinksTest, AQuestionWithoutADelegateEndsQuietly) {
    work->answer = UnsubscribeBlockWork::Reading{Plan::ask({"?", "", "Go"}, oneSender())};
    rig.engine->setDelegate({});
    rig.type(keyU, command);
    EXPECT_EQ(work->calls, (std::vector<std::string>{"read"}));
    EXPECT_FALSE(rig.engine->gate().hasPendingCommand());
}

TEST_F(MailEngineLinksTest, AnAnswerAfterTheGateWasResetDoesNothing) {
    work->answer = UnsubscribeBlockWork::Reading{Plan::ask({"?", "", "Go"}, oneSender())};
    std::function<void(bool)> answer;
    // Keeps the completion without calling it, so the command is still waiting when the engine is
    // restarted.
    rig.delegate->confirm = [&](std::function<void(bool)> completion) { answer = std::move(completion); };
    rig.type(keyU, command);
    ASSERT_TRUE(answer);
    // With another application in front, a late answer that still brought Mail forward would be
    // noticed.
    rig.life.bringToFront({777, "org.example.kestrova", "", false});
    rig.restart();
    // A yes is the telling answer, since before the restart it would have led to the steps.
    answer(true);
    rig.scheduler.runUntilIdle();
    EXPECT_EQ(work->calls, (std::vector<std::string>{"read"}));
    EXPECT_FALSE(mailIsInFront());
    EXPECT_THAT(rig.delegate->outcomes, IsEmpty());
}

TEST_F(MailEngineLinksTest, TheToastGoesOverTheWindowFocusedBeforeTheScriptRan) {
    // Taken before the key, because the reading moves the window.
    const platform::AXRect before = windowOnScreen();
    // Replaces the fixture's work; the factory set in SetUp hands out this one from now on. The
    // window moves 200 to the right during the reading.
    work = std::make_shared<ScriptedUnsubscribeBlock>(rig.scheduler, [this] {
        rig.mail.model().change([](sim::MailState& state) {
            sim::MailFrame frame = state.windows.front().shownFrame();
            frame.x += 200;
            state.windows.front().frame = frame;
        });
    });
    // A failing plan ends right after the reading, so the outcome comes without any steps in Mail.
    work->answer = UnsubscribeBlockWork::Reading{
        Plan::fail(FailureReason::nothingSelected, FailureToast::selectMessageFirst())};
    rig.type(keyU, command);
    ASSERT_EQ(rig.delegate->outcomes.size(), 1u);
    // Makes sure the window did move; otherwise the next line could not tell the old frame from
    // the new one.
    EXPECT_NE(windowOnScreen(), before);
    EXPECT_EQ(rig.delegate->outcomes.front().mailWindowFrame, before);
}

} // namespace
} // namespace kestrova
