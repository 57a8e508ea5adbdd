/*
 * Tests the insertion of a snippet into a compose window of the simulated Mail, from the chord to
 * the finished text. The engine notes the compose window when the picker opens, and after the pick
 * it checks that this window is still in front with its message focused. It then fills the
 * placeholders, inserts the text at the selection, places the caret and fills the subject if that
 * is blank. Tests interfere between chord and picker, or between picker and pick. Trouble before
 * the text goes in is a failure that leaves the body alone, while a misplaced caret or an altered
 * subject still counts as success.
 */
#include "core/snippets/Snippet.hpp"
#include "engine/mail/MailComposeWindow.hpp"
#include "engine/mailengine/PickerServices.hpp"
#include "platform/events/EventFlag.hpp"
#include "support/engine/MailEngineRig.hpp"
#include "support/engine/MailKeyCodes.hpp"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>

namespace kestrova {
namespace {

namespace key = fixtures::keyCode;

using fixtures::MailEngineRig;
using platform::AXRange;
using sim::FakeAXCallKind;
using sim::MailComposeTextQuirks;
using sim::MailScenario;

namespace code = platform::AXErrorCode;

/// The reply the scenarios put in front of the viewer.
constexpr sim::MailWindowId reply = 2;

// Only the body and the subject vary between these tests; the remaining fields get fixed values.
Snippet snippet(std::string body, std::string subject = "") {
    return {"s", "S", std::move(subject), std::move(body), 0, {}};
}

// With Ada as the recipient this becomes "Hi Ada, thanks!", 15 long, with {cursor} at 7, right
// after the comma. Behind the 12 characters of "Sounds good." the caret belongs at 12 + 7 = 19,
// the value many checks below expect.
const Snippet thanks = snippet("Hi {first_name},{cursor} thanks!", "Re: {first_name}");

/// The engine over the simulated Mail, inserting snippets into its compose windows through
/// Accessibility; the user opens and answers the snippet picker through the fake picker hub.
struct InsertionTest : ::testing::Test {
    std::unique_ptr<MailEngineRig> rig;

    void start(const MailScenario& scenario = MailScenario::defaultMail().composeWindow()) {
        rig = std::make_unique<MailEngineRig>(scenario);
        // The maker works on the rig's fake Accessibility, scheduler and system, so the insertion
        // code under test acts on the simulated Mail.
        rig->engine->setPickerServices(
            {nullptr, MailComposeWindow::maker({rig->fake, rig->scheduler, rig->system})});
        rig->engine->start();
        rig->scheduler.runUntilIdle();
    }

    /// The snippet picker's chord; `beforeOpening` runs once the chord is taken, before the picker
    /// opens on the main queue's next turn.
    void openPicker(const std::function<void()>& beforeOpening = [] {}) {
        rig->events.press({key::semicolon, platform::EventFlag::command});
        // A single step handles the chord and leaves the opening queued. Running until idle here
        // would open the picker before beforeOpening could change anything.
        rig->scheduler.step();
        beforeOpening();
        rig->scheduler.runUntilIdle();
    }
    // With run set to false the pick stays queued, which lets a test step in before or during the
    // insertion.
    void choose(const Snippet& chosen, bool run = true) {
        ASSERT_TRUE(rig->pickers->isOpen(PickerKind::snippets()));
        rig->pickers->choose(PickerKind::snippets(), Pick::snippet(chosen));
        if (run) {
            rig->scheduler.runUntilIdle();
        }
    }

    sim::MailCompose shown(sim::MailWindowId id = reply) const {
        const sim::MailState state = rig->mail.model().state();
        const sim::MailWindow* window = state.window(id);
        // A window that is gone gives an empty compose, so a test that removed Mail's windows can
        // still read the body. For a window that holds no compose, std::get throws.
        return window ? std::get<sim::MailCompose>(window->content) : sim::MailCompose{};
    }
    void editReply(const std::function<void(sim::MailCompose&)>& edit) {
        rig->mail.model().change([&](sim::MailState& state) {
            for (sim::MailWindow& window : state.windows) {
                if (window.id == reply) {
                    edit(std::get<sim::MailCompose>(window.content));
                }
            }
        });
    }
    // Nodes are named by window and element: "w2/body" is the body of the reply, whose window id
    // is 2, and "app" is Mail itself. An unknown name gives 0.
    sim::FakeAXNodeId node(const std::string& key) const { return rig->mail.facade().node(key).value_or(0); }
    void fail(const std::string& key, sim::FakeAXFault fault) { rig->fake.injectFault(node(key), fault); }
};

TEST_F(InsertionTest, TheChordInAReplyOpensThePickerAndThePickLandsInTheBody) {
    start();
    rig->type(key::semicolon, platform::EventFlag::command);
    ASSERT_TRUE(rig->pickers->isOpen(PickerKind::snippets()));
    choose(thanks);
    EXPECT_EQ(shown().body, "Sounds good.Hi Ada, thanks!");
    EXPECT_EQ(shown().subject, "Re: Holiday plans") << "a subject the user wrote stays";
    // A range is a location and a length, so length 0 means a bare caret.
    EXPECT_EQ(rig->composeText.selection(reply), (AXRange{19, 0}));
    ASSERT_EQ(rig->delegate->outcomes.size(), 1U);
    EXPECT_TRUE(rig->delegate->outcomes.front().succeeded);
    EXPECT_EQ(rig->delegate->outcomes.front().success, CommandSuccess::done());
}

// With a sheet over the compose window the engine may not act on the chord. It has to let the keys
// through to Mail, not just refrain from opening the picker.
TEST_F(InsertionTest, TheChordPassesToMailOutsideTheMessage) {
    start(MailScenario::defaultMail().composeWindow().overlay(sim::MailOverlay::sheet));
    rig->type(key::semicolon, platform::EventFlag::command);
    EXPECT_FALSE(rig->pickers->isOpen(PickerKind::snippets()));
    EXPECT_EQ(rig->keysMailGot().size(), 2U) << "the key went on to Mail";
}

// Each row prepares Mail before the picker opens and then expects the exact body, subject and
// caret. The rows about a missing selection, focus elsewhere and an unplaceable caret show what
// the engine makes up for without reporting a failure.
TEST_F(InsertionTest, TheTextSubjectAndCaretFollowThePlan) {
    const struct {
        const char* name;
        Snippet chosen;
        std::function<void(InsertionTest&)> before;
        std::string body;
        std::string subject;
        AXRange caret;
    } cases[] = {
        {"non-ASCII text and emoji replace a selection after an emoji",
         snippet("Grüße 🎉 {first_name}{cursor}!"),
         [](InsertionTest& test) {
             test.editReply([](sim::MailCompose& compose) { compose.body = "😀 Sounds good."; });
             // Ranges count UTF-16 units, in which each of these emoji takes two. "😀 " is 3 long,
             // so {3, 6} covers "Sounds". Up to the cursor the new text has 6 + 2 + 1 + 3 = 12
             // units ("Grüße ", 🎉, a space, "Ada"), which puts the caret at 15.
             test.rig->composeText.select(reply, AXRange{3, 6});
         },
         "😀 Grüße 🎉 Ada! good.",
         "Re: Holiday plans",
         {15, 0}},
        {"a subject of spaces counts as empty",
         thanks,
         [](InsertionTest& test) {
             test.editReply([](sim::MailCompose& compose) { compose.subject = "   "; });
         },
         "Sounds good.Hi Ada, thanks!",
         "Re: Ada",
         {19, 0}},
        {"a recipient's name goes in as it is",
         snippet("Hi {first_name}{cursor}!"),
         [](InsertionTest& test) {
             // The recipient's name looks like a placeholder and must go in literally; only the
             // snippet's own {cursor} sets the caret. That gives 12 for the old text, 3 for "Hi "
             // and 8 for the name, 23 in total.
             test.editReply([](sim::MailCompose& compose) { compose.to = {"{cursor} <a@b.c>"}; });
         },
         "Sounds good.Hi {cursor}!",
         "Re: Holiday plans",
         {23, 0}},
        {"Mail's substitutions with the user's quotes",
         snippet("\"Hi\" -- {cursor}"),
         [](InsertionTest& test) {
             // The first pair of the array replaces the double quotes. «Hi» has 4 units and the
             // dash with its spaces 3, so the caret is at 12 + 7 = 19. The next row keeps the two
             // hyphens and therefore ends at 20.
             test.rig->system.preferences[{".GlobalPreferences", "NSUserQuotesArray"}] =
                 PropertyList::Array{"«", "»", "‹", "›"};
         },
         "Sounds good.«Hi» — ",
         "Re: Holiday plans",
         {19, 0}},
        {"no substitutions while Mail's are off",
         snippet("\"Hi\" -- {cursor}"),
         [](InsertionTest& test) {
             test.rig->mail.model().change([](sim::MailState& state) {
                 state.smartQuotes = false;
                 state.smartDashes = false;
             });
         },
         "Sounds good.\"Hi\" -- ",
         "Re: Holiday plans",
         {20, 0}},
        {"a body that takes focus without a caret gets one at its start",
         thanks,
         [](InsertionTest& test) { test.rig->composeText.setQuirks({.noSelectionAfterFocus = true}); },
         "Hi Ada, thanks!Sounds good.",
         "Re: Holiday plans",
         {7, 0}},
        {"focus on the To field",
         thanks,
         [](InsertionTest& test) { test.rig->mail.model().focus(reply, sim::MailWindowFocus::toField); },
         "Sounds good.Hi Ada, thanks!",
         "Re: Holiday plans",
         {19, 0}},
        {"a caret that cannot be placed stays after the text",
         thanks,
         [](InsertionTest& test) {
             // Only turning an index into a marker fails, and that is needed after the text is in.
             // The caret then stays at the end of the insertion, 12 + 15 = 27, and the command
             // still succeeds.
             test.fail("w2/body", {FakeAXCallKind::copyParameterizedAttributeValue, "AXTextMarkerForIndex"});
         },
         "Sounds good.Hi Ada, thanks!",
         "Re: Holiday plans",
         {27, 0}},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        start();
        example.before(*this);
        openPicker();
        choose(example.chosen);
        EXPECT_EQ(shown().body, example.body);
        EXPECT_EQ(shown().subject, example.subject);
        EXPECT_EQ(rig->composeText.selection(reply), example.caret);
        ASSERT_EQ(rig->delegate->outcomes.size(), 1U);
        EXPECT_TRUE(rig->delegate->outcomes.front().succeeded);
        EXPECT_EQ(rig->delegate->outcomes.front().success, CommandSuccess::done());
    }
}

// The column before acts while the picker is about to open, and meanwhile while it is open. The
// expected reason tells the stages apart: composeWindowChanged for the window check,
// messageBodyNotFound for focusing the body and textNotInserted for the insertion itself.
TEST_F(InsertionTest, EachFailureEndsAsItsRowSays) {
    const CommandFailure changed{FailureReason::composeWindowChanged, std::nullopt, false,
                                 FailureToast::snippetMessageChanged()};
    const CommandFailure noBody{FailureReason::messageBodyNotFound};
    const CommandFailure notInserted{FailureReason::textNotInserted};
    const auto nothing = [](InsertionTest&) {};
    const struct {
        const char* name;
        /// Before the picker opens, and once it is open.
        std::function<void(InsertionTest&)> before;
        std::function<void(InsertionTest&)> meanwhile;
        std::optional<CommandFailure> failure;
    } cases[] = {
        {"no window recorded when the picker opened",
         [](InsertionTest& test) {
             // The fault is there only while the picker opens and is gone at the pick. The reply
             // is then in front again, but with no window noted there is nothing to compare it
             // with, so the insertion must still be refused.
             test.fail("app", {FakeAXCallKind::copyAttributeValue, "AXFocusedWindow"});
         },
         [](InsertionTest& test) { test.rig->fake.clearFaults(test.node("app")); }, changed},
        {"Mail has no focused window", nothing,
         [](InsertionTest& test) {
             test.rig->mail.model().change([](sim::MailState& state) { state.windows.clear(); });
         },
         changed},
        {"the viewer came to the front", nothing,
         [](InsertionTest& test) { test.rig->mail.model().bringToFront(MailScenario::viewer); }, changed},
        {"another compose window came to the front", nothing,
         [](InsertionTest& test) {
             test.rig->mail.model().openWindow(
                 {.content = sim::MailCompose{.subject = "Other"}, .focus = sim::MailWindowFocus::body});
         },
         changed},
        {"a sheet opened", nothing,
         [](InsertionTest& test) { test.rig->mail.model().setOverlay(reply, sim::MailOverlay::sheet); },
         changed},
        {"a menu opened", nothing,
         [](InsertionTest& test) { test.rig->mail.model().openMenu("Mail.menuBar.editMenu"); }, changed},
        {"a second body appeared", nothing,
         [](InsertionTest& test) {
             // The window lists its children itself, so the new one joins the list.
             const sim::FakeAXNodeId window = test.node("w2");
             const sim::FakeAXNodeId body = test.rig->fake.addChild(window, {{"AXRole", "AXWebArea"}});
             // Reads the current list so that it can be written back with one more element; the
             // children already there have to stay in it.
             const platform::AXValueAnswer listed =
                 test.rig->fake.copyAttributeValue(test.rig->fake.element(window), "AXChildren");
             platform::AXValue::Array children = *listed.value->as<platform::AXValue::Array>();
             children.emplace_back(test.rig->fake.element(body));
             test.rig->fake.setAttribute(window, "AXChildren", children);
             test.rig->fake.setSetter(body, "AXValue",
                                      [](const platform::AXValue&) { return code::success; });
         },
         changed},
        {"focus left the message", nothing,
         [](InsertionTest& test) {
             test.editReply([](sim::MailCompose& compose) { compose.from = "Ben Ito <ben@home.example>"; });
             test.rig->fake.setAttribute(test.node("app"), "AXFocusedUIElement",
                                         test.rig->fake.element(test.node("w2/from")));
         },
         changed},
        {"focus went to another window", nothing,
         [](InsertionTest& test) {
             // The reply remains the front window and only the focused element lies in another
             // one, so looking at the front window alone would not notice the change.
             test.rig->mail.model().change(
                 [](sim::MailState& state) { state.focusedElementWindow = MailScenario::viewer; });
         },
         changed},
        {"the window check runs out of time", nothing,
         [](InsertionTest& test) { test.rig->fake.setLatency(test.rig->mail.pid(), 0.3); }, changed},
        {"an unexpected Accessibility error", nothing,
         [](InsertionTest& test) {
             // Reading the window's children returns an error, which must count as a changed
             // window and not as permission to go on.
             test.fail("w2", {FakeAXCallKind::copyAttributeValues, "AXChildren", code::failure});
         },
         changed},
        {"the body does not take focus", nothing,
         [](InsertionTest& test) {
             test.fail("w2/body", {FakeAXCallKind::setAttributeValue, "AXFocused"});
         },
         noBody},
        {"the body has no selection after focusing", nothing,
         [](InsertionTest& test) {
             // The quirk alone is harmless, as the test above shows: the caret then goes to the
             // start of the body. Here the start marker cannot be read either, so that way out is
             // closed and the body counts as not found.
             test.rig->composeText.setQuirks({.noSelectionAfterFocus = true});
             test.fail("w2/body", {FakeAXCallKind::copyAttributeValue, "AXStartTextMarker"});
         },
         noBody},
        {"the selection has no index", nothing,
         [](InsertionTest& test) {
             // The opposite conversion to the one that fails in the test above. Without an index
             // for the selection the engine does not know where to insert, so this ends the
             // command before any text is typed.
             test.fail("w2/body", {FakeAXCallKind::copyParameterizedAttributeValue, "AXIndexForTextMarker"});
         },
         notInserted},
        {"Mail refuses the text operation", nothing,
         [](InsertionTest& test) { test.rig->composeText.setQuirks({.refusesTextOperation = true}); },
         notInserted},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        start();
        // The row's first change runs inside openPicker(), after the chord and before the opening;
        // the second follows once the picker is open.
        openPicker([&] { example.before(*this); });
        example.meanwhile(*this);
        choose(thanks);
        // Holds for the row without windows too, because shown() then gives an empty compose.
        EXPECT_THAT(shown().body, ::testing::Not(::testing::HasSubstr("thanks"))) << "nothing typed";
        ASSERT_EQ(rig->delegate->outcomes.size(), 1U);
        EXPECT_FALSE(rig->delegate->outcomes.front().succeeded);
        EXPECT_EQ(rig->delegate->outcomes.front().failure, example.failure);
    }
}

TEST_F(InsertionTest, ASubjectThatReadsBackDifferentIsReportedAfterTheText) {
    start();
    // Emptied because a subject the user wrote would be left alone, and nothing would be written
    // to read back.
    editReply([](sim::MailCompose& compose) { compose.subject = ""; });
    rig->composeText.setQuirks({.subjectAltersWrites = true});
    openPicker();
    choose(thanks);
    EXPECT_EQ(shown().body, "Sounds good.Hi Ada, thanks!");
    // The snippet asks for "Re: Ada" but the field keeps one letter less. The inserted text stays,
    // and the outcome is a success that mentions the missing subject.
    EXPECT_EQ(shown().subject, "Re: Ad");
    EXPECT_EQ(rig->composeText.selection(reply), (AXRange{19, 0}));
    ASSERT_EQ(rig->delegate->outcomes.size(), 1U);
    EXPECT_TRUE(rig->delegate->outcomes.front().succeeded);
    EXPECT_EQ(rig->delegate->outcomes.front().success, CommandSuccess::insertedWithoutSubject());
}

// Advancing the gate's cancellation makes the ticket of the running command stale. The engine must
// then stop without typing and without an outcome, whether it has not begun or is already reading
// what the placeholders need.
TEST_F(InsertionTest, ACancelledTicketTypesNothingAndReportsNothing) {
    const struct {
        const char* name;
        std::function<void(InsertionTest&)> cancel;
    } cases[] = {
        {"before the work starts",
         [](InsertionTest& test) {
             // The pick reaches the engine on the main queue, which hands the work on.
             while (!test.rig->engine->gate().hasPendingCommand() && test.rig->scheduler.step()) {
             }
             // The loop above ends once the gate holds the command, that is, after the pick has
             // been taken but before its work has run.
             test.rig->engine->gate().cancellation()->advance();
         }},
        {"while the fill is read",
         [](InsertionTest& test) {
             // The getter runs on the actions queue, which never reaches into the engine.
             test.rig->fake.setGetter(test.node("w2/from"), "AXValue",
                                      [cancellation = test.rig->engine->gate().cancellation()] {
                                          // Cancels in the middle of the read and still returns an
                                          // ordinary value, so it is the stale ticket and not a
                                          // failed read that stops the insertion.
                                          cancellation->advance();
                                          return platform::AXValueAnswer{
                                              code::success, platform::AXValue("Ben Ito <ben@home.example>")};
                                      });
         }},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        start();
        // The second row hangs its getter on the reply's From field, so a sender is set before the
        // picker opens.
        editReply([](sim::MailCompose& compose) { compose.from = "Ben Ito <ben@home.example>"; });
        openPicker();
        // Left queued, because running until idle here would finish the insertion before the row
        // could cancel it.
        choose(thanks, false);
        example.cancel(*this);
        rig->scheduler.runUntilIdle();
        EXPECT_EQ(shown().body, "Sounds good.");
        EXPECT_TRUE(rig->delegate->outcomes.empty());
    }
}

} // namespace
} // namespace kestrova
