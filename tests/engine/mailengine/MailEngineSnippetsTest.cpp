/*
 * Types the snippet chord into the engine over a simulated Mail, answers the picker, and compares
 * two records: the calls the scripted compose window received, in order, and the outcomes reported
 * at the end. Work runs only when the scheduler is driven, so both records are read after it goes
 * idle. Expected text, subject and caret come from SnippetExpansion::plan, so the tests pin the
 * order and delivery of the steps, not the expansion itself.
 */
#include "core/snippets/SnippetExpansion.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "platform/events/EventFlag.hpp"
#include "support/engine/PickerSessionRig.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using fixtures::MailEngineRig;
using sim::MailScenario;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The subject template brings the subject steps into play, and {cursor} stands before the last
// word so that a caret left at the end of the text would not match.
const Snippet thanksSnippet{"thanks", "Thanks", "Re: {first_name}", "Hi {first_name},{cursor} thanks!",
                            0,        {}};

/// The snippet picker over a compose window of the simulated Mail; the window the snippet goes
/// into is a script.
struct SnippetTest : ::testing::Test {
    void SetUp() override {
        session->compose.fill = ComposeFill{"Ada Byron <ada@home.example>", "Ben Ito <ben@home.example>", ""};
    }

    /// The snippet picker's chord, ⌘;.
    void askForPicker() { rig.type(41, platform::EventFlag::command); }
    void pickSnippet() {
        askForPicker();
        // A failed ASSERT leaves only this helper; the calling test goes on and its own
        // expectations then run without a pick.
        ASSERT_TRUE(rig.pickers->isOpen(PickerKind::snippets()));
        rig.pickers->choose(PickerKind::snippets(), Pick::snippet(thanksSnippet));
        rig.scheduler.runUntilIdle();
    }
    // Reads the script's fill and substitutions as they stand now, so a test that changes them has
    // to do so before it picks.
    InsertPlan plan() const {
        return SnippetExpansion::plan(thanksSnippet, session->compose.fill, "",
                                      session->compose.substitutions);
    }
    // The plan's caret counts from the start of the inserted text: with insertedAt 10 and offset 7
    // this gives "placeCaret 17". insertedAt must hold a value.
    std::string caretAt(std::size_t offset) const {
        return "placeCaret " + std::to_string(*session->compose.insertedAt + offset);
    }
    // The time is 0 to match what outcomes() returns, and the frame is taken from the recorded
    // presentation, so a picker must have been shown first.
    CommandOutcome outcome(bool succeeded, CommandSuccess success,
                           std::optional<CommandFailure> failure) const {
        return CommandOutcome{0,         "⌘;",    Command::insertSnippet, CommandContext::composeWindow,
                              succeeded, failure, frameShown(),           success,
                              {}};
    }
    std::optional<platform::AXRect> frameShown() const {
        return rig.pickers->presentations().front().mailWindowFrame;
    }
    /// The outcomes, their times left out.
    std::vector<CommandOutcome> outcomes() const {
        std::vector<CommandOutcome> outcomes = session->outcomes();
        for (CommandOutcome& outcome : outcomes) {
            outcome.time = 0;
        }
        return outcomes;
    }

    // Must stay above the two references below: members are initialised in order of declaration,
    // and both refer into this object.
    std::unique_ptr<fixtures::PickerSessionRig> session =
        std::make_unique<fixtures::PickerSessionRig>(MailScenario::defaultMail().composeWindow());
    MailEngineRig& rig = session->rig;
    fixtures::ComposeScript& compose = session->compose;
};

TEST_F(SnippetTest, TypesTheExpandedSnippetIntoTheWindowItWasPickedForAndFillsAnEmptySubject) {
    pickSnippet();
    ASSERT_EQ(rig.pickers->presentations().size(), 1U);
    EXPECT_TRUE(frameShown().has_value());
    EXPECT_THAT(rig.pickers->offers(), ElementsAre(PickerContent::snippets()));
    EXPECT_EQ(compose.pid, rig.mail.pid());
    const std::optional<sim::FakeAXNodeId> window =
        compose.expected ? rig.fake.nodeOf(*compose.expected) : std::nullopt;
    EXPECT_TRUE(window.has_value()) << "the compose window focused when the picker opened";
    const InsertPlan expected = plan();
    ASSERT_TRUE(expected.subject);
    // The window is checked and everything is read before the focus moves. The subject is looked
    // at only once the text is in, and the caret comes last, after the subject write.
    EXPECT_THAT(compose.calls, ElementsAre("isStillTheMessage", "readFill", "substitutions", "focusBody",
                                           "insert " + expected.text, "subjectIsEmpty",
                                           "writeSubject " + *expected.subject, caretAt(expected.caret)));
    EXPECT_THAT(outcomes(), ElementsAre(outcome(true, CommandSuccess::done(), std::nullopt)));
    EXPECT_FALSE(rig.engine->gate().hasPendingCommand());
}

TEST_F(SnippetTest, ASubjectIsWrittenOnlyIntoAnEmptyFieldAndOneThatCannotBeWrittenIsReported) {
    compose.subjectEmpty = false;
    pickSnippet();
    EXPECT_THAT(compose.calls, ::testing::Not(::testing::Contains(::testing::StartsWith("writeSubject"))));
    EXPECT_THAT(outcomes(), ElementsAre(outcome(true, CommandSuccess::done(), std::nullopt)));

    // The first pick's records go, so that the checks below see the second pick alone.
    session->rig.delegate->outcomes.clear();
    compose.calls.clear();
    compose.subjectEmpty = true;
    compose.subjectWritable = false;
    pickSnippet();
    // An unwritable subject does not fail the command: the text is in, so it succeeds with a
    // success value of its own.
    EXPECT_EQ(compose.calls.back(), caretAt(plan().caret)) << "the caret is placed all the same";
    EXPECT_THAT(outcomes(),
                ElementsAre(outcome(true, CommandSuccess::insertedWithoutSubject(), std::nullopt)));
}

TEST_F(SnippetTest, AFailedStepEndsTheInsertionWithItsReason) {
    // callsMade includes the call that fails. A missing body makes 4: isStillTheMessage, readFill,
    // substitutions and focusBody; a failed insert adds the fifth.
    const struct {
        const char* name;
        std::function<void(fixtures::ComposeScript&)> script;
        CommandFailure failure;
        std::size_t callsMade;
    } cases[] = {
        {"another window focused", [](fixtures::ComposeScript& script) { script.stillTheMessage = false; },
         CommandFailure{FailureReason::composeWindowChanged, std::nullopt, false,
                        FailureToast::snippetMessageChanged()},
         1},
        {"no body", [](fixtures::ComposeScript& script) { script.bodyFocusable = false; },
         CommandFailure{FailureReason::messageBodyNotFound}, 4},
        {"not inserted", [](fixtures::ComposeScript& script) { script.insertedAt = std::nullopt; },
         CommandFailure{FailureReason::textNotInserted}, 5},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        // Assigns through the reference, so the engine's script is reset in place, recorded calls
        // included. The fill from SetUp goes too, which is harmless here because no case compares
        // the expanded text.
        compose = fixtures::ComposeScript{};
        rig.delegate->outcomes.clear();
        example.script(compose);
        pickSnippet();
        EXPECT_EQ(compose.calls.size(), example.callsMade);
        EXPECT_THAT(outcomes(), ElementsAre(outcome(false, CommandSuccess::done(), example.failure)));
    }
}

TEST_F(SnippetTest, AResetBetweenStepsStopsTheInsertionWithoutATrace) {
    // Read on the actions queue, which never reaches into the engine.
    compose.whileReadingFill = [cancellation = rig.engine->gate().cancellation()] {
        cancellation->advance();
    };
    pickSnippet();
    // The reset comes during readFill, yet substitutions still follows; the stop shows before
    // focusBody, so the message is untouched. Neither a success nor a failure is reported.
    EXPECT_THAT(compose.calls, ElementsAre("isStillTheMessage", "readFill", "substitutions"));
    EXPECT_THAT(outcomes(), IsEmpty());
}

TEST_F(SnippetTest, ThePickerStaysShutWhileThePaletteIsOpenAndAPickAfterAResetIsDropped) {
    // The palette's chord, ⌘K, in the viewer's list; then the reply is focused again.
    rig.mail.model().bringToFront(MailScenario::viewer);
    rig.mail.model().focus(MailScenario::viewer, sim::MailWindowFocus::messageList);
    rig.type(40, platform::EventFlag::command);
    ASSERT_TRUE(rig.pickers->isOpen(PickerKind::palette()));
    // Read while the viewer is in front, because the reply is found by its place at the back of
    // the window list.
    const sim::MailWindowId reply = rig.mail.model().state().windows.back().id;
    rig.mail.model().bringToFront(reply);
    rig.mail.model().focus(reply, sim::MailWindowFocus::body);
    askForPicker();
    EXPECT_FALSE(rig.pickers->isOpen(PickerKind::snippets()));
    rig.pickers->cancel(PickerKind::palette());
    rig.scheduler.runUntilIdle();

    // The restart closes the picker; a pick still on its way arrives after it.
    askForPicker();
    ASSERT_TRUE(rig.pickers->isOpen(PickerKind::snippets()));
    rig.restart();
    // Asserted because the empty checks below would also hold if no late pick had been delivered
    // at all.
    ASSERT_TRUE(rig.pickers->answerAgain(Pick::snippet(thanksSnippet)));
    rig.scheduler.runUntilIdle();
    EXPECT_THAT(compose.calls, IsEmpty());
    EXPECT_THAT(outcomes(), IsEmpty());
}

} // namespace
} // namespace kestrova
