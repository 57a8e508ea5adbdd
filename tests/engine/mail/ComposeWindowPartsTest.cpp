/*
 * Checks how the focused Mail window is read before a snippet is inserted. A test starts a
 * simulated Mail, may add elements or move focus by hand, then calls the reader and compares the
 * facts and the elements it found. Beyond the results, the tests fix the limits of the body
 * search, the exact accessibility calls a reply costs, and the difference between an empty answer
 * and a throw. The call log and the process number are shared by the helpers, so start has to run
 * before anything else in a test.
 */
#include "engine/mail/ComposeWindowParts.hpp"

#include "core/commands/SnippetInsert.hpp"
#include "engine/accessibility/AXFailure.hpp"
#include "engine/accessibility/AXTimings.hpp"
#include "engine/mail/MailFocus.hpp"
#include "sim/mail/MailComposeText.hpp"
#include "sim/mail/SimulatedMail.hpp"
#include "sim/scheduler/SimScheduler.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace kestrova {
namespace {

using platform::AXElement;
using sim::FakeAXCallKind;
using sim::FakeAXNodeId;
using sim::MailOverlay;
using sim::MailScenario;
using sim::MailWindowFocus;

// The budget for one whole reading and the timeout handed to it for calls. The span matters to the
// tests that slow Mail down: at 0.001 s a call, 0.3 s is spent after about 300 calls.
constexpr Duration keyPathSpan = Duration::seconds(0.3);
constexpr Duration keyPathTimeout = Duration::seconds(0.05);
/// The compose window the scenarios put in front of the viewer.
constexpr const char* compose = "w2";

/// The simulated Mail read by `MailFocus::snippetFacts`, with elements added by hand where the
/// simulated layout holds none of the kind.
struct SnippetFactsTest : ::testing::Test {
    sim::SimScheduler scheduler;
    sim::FakeAX fake{scheduler};
    MailFocus focus{fake, scheduler};
    std::unique_ptr<sim::SimulatedMail> mail;
    std::unique_ptr<sim::MailComposeText> text;
    std::int32_t nextPid = 700;

    /// `editableBody`: the simulated body takes text, which makes it a body.
    void start(MailScenario scenario, bool editableBody = true) {
        // The text object was built from a reference to the simulated Mail, so it has to go before
        // the Mail it refers to.
        text.reset();
        mail.reset();
        // Each Mail a process of its own: the fake keeps the elements of the one before.
        mail = std::make_unique<sim::SimulatedMail>(fake, scenario.pid(nextPid++));
        if (editableBody) {
            text = std::make_unique<sim::MailComposeText>(*mail, fake);
        }
        // Building the simulation may leave calls in the log. Clearing it last means that a test
        // counting calls sees those of its own reading.
        fake.clearCallLog();
    }

    // A key without an element gives node 0 instead of an error, so a misspelt key shows up later,
    // as a failed expectation.
    FakeAXNodeId node(const std::string& key) const { return mail->facade().node(key).value_or(0); }
    AXElement element(const std::string& key) const { return fake.element(node(key)); }

    FakeAXNodeId add(FakeAXNodeId parent, sim::FakeAX::Attributes attributes = {{"AXRole", "AXGroup"}}) {
        return fake.addChild(parent, std::move(attributes));
    }
    /// A last child of the compose window, whose children the simulated Mail lists itself.
    FakeAXNodeId addToWindow(sim::FakeAX::Attributes attributes = {{"AXRole", "AXGroup"}}) {
        // Because the window's child list is a stored attribute, adding a node below the window is
        // not enough. The present list is read, the new element appended and the whole list
        // written back, which puts the new child last in search order. The window must already
        // list children, since the answer is used unchecked. The log is cleared afterwards, as
        // this helper's own read would otherwise count as one of the reader's.
        const FakeAXNodeId window = node(compose);
        const platform::AXValueAnswer listed = fake.copyAttributeValue(fake.element(window), "AXChildren");
        platform::AXValue::Array children = *listed.value->as<platform::AXValue::Array>();
        const FakeAXNodeId child = add(window, std::move(attributes));
        children.emplace_back(fake.element(child));
        fake.setAttribute(window, "AXChildren", children);
        fake.clearCallLog();
        return child;
    }
    // An element counts as a body when its role is AXWebArea and its AXValue can be set. The
    // setter supplies the second half: it accepts a value and reports success without storing it,
    // which is enough because these tests read and never insert.
    FakeAXNodeId addBody(FakeAXNodeId parent) {
        const FakeAXNodeId body = add(parent, {{"AXRole", "AXWebArea"}, {"AXValue", ""}});
        fake.setSetter(body, "AXValue",
                       [](const platform::AXValue&) { return platform::AXErrorCode::success; });
        return body;
    }
    /// A chain of `depth` groups below `parent`; the last one.
    FakeAXNodeId addGroups(FakeAXNodeId parent, int depth) {
        for (int level = 0; level < depth; ++level) {
            parent = add(parent);
        }
        return parent;
    }
    /// Keyboard focus goes to `focused` without Mail's model knowing.
    void focusOn(FakeAXNodeId focused) {
        fake.setAttribute(node("app"), "AXFocusedUIElement", fake.element(focused));
    }

    // A new budget starts at the scheduler's present time with each call, so time spent by an
    // earlier reading or by the setup does not shorten the next one.
    AXBudget keyPathBudget() const {
        return AXBudget::starting(scheduler, keyPathSpan, keyPathTimeout, AXTimings::callFloor);
    }
    std::optional<MailFocus::SnippetWindow> read() {
        return focus.snippetFacts(mail->pid(), keyPathBudget());
    }
};

// The role and subrole are those of an ordinary window, which the cases share; the arguments are
// the four facts that vary. The last one expects true only where there is one body and nothing
// modal is open.
ComposeWindowFacts windowFacts(bool modal, bool subject, int bodies, bool inMessage) {
    ComposeWindowFacts facts;
    facts.windowRole = "AXWindow";
    facts.windowSubrole = "AXStandardWindow";
    facts.modalUIOpen = modal;
    facts.hasSubjectField = subject;
    facts.editableBodies = bodies;
    facts.focusInMessage = inMessage;
    return facts;
}

// The cases differ from the plain reply in one respect at a time. For the depth limit, count
// levels below the window: the added child is level 1, six groups reach level 7 and the body sits
// at level 8, where it is still found. With seven groups it sits at level 9 and is missed. In the
// cases with a body added by hand, focus stays in the simulated body, so the focus fact is false
// even when one editable body is found.
TEST_F(SnippetFactsTest, TellsWhetherTheFocusedWindowTakesASnippet) {
    const auto reply = [](MailWindowFocus focus = MailWindowFocus::body) {
        return MailScenario::defaultMail().composeWindow(focus);
    };
    const struct {
        const char* name;
        MailScenario scenario;
        bool editableBody;
        std::function<void(SnippetFactsTest&)> change;
        ComposeWindowFacts facts;
    } cases[] = {
        {"focus in the body", reply(), true, {}, windowFacts(false, true, 1, true)},
        {"focus on the Subject field",
         reply(MailWindowFocus::subjectField),
         true,
         {},
         windowFacts(false, true, 1, true)},
        {"focus on the To field",
         reply(MailWindowFocus::toField),
         true,
         {},
         windowFacts(false, true, 1, true)},
        {"focus on a recipient inside the Cc field", reply(), true,
         [](SnippetFactsTest& test) { test.focusOn(test.node("w2/cc/token0")); },
         windowFacts(false, true, 1, true)},
        {"focus nested inside the body", reply(), true,
         [](SnippetFactsTest& test) {
             const FakeAXNodeId inside = test.add(test.node("w2/body"), {{"AXRole", "AXStaticText"}});
             // Looked up at each read: an element stored in its own subtree would keep itself alive.
             test.fake.setGetter(inside, "AXHighestEditableAncestor", [&test] {
                 return platform::AXValueAnswer{platform::AXErrorCode::success, test.element("w2/body")};
             });
             test.focusOn(inside);
         },
         windowFacts(false, true, 1, true)},
        {"focus on the From pop-up", reply(), true,
         [](SnippetFactsTest& test) {
             // The From address goes into the model before w2/from is looked up, because node
             // answers 0 for an element that does not exist. Focus on this pop-up counts as
             // outside the message, unlike focus on To, Cc or Subject.
             test.mail->model().change([](sim::MailState& state) {
                 std::get<sim::MailCompose>(state.windows.front().content).from =
                     "Ben Ito <ben@home.example>";
             });
             test.focusOn(test.node("w2/from"));
         },
         windowFacts(false, true, 1, false)},
        {"a sheet on the window",
         reply().overlay(MailOverlay::sheet),
         true,
         {},
         windowFacts(true, true, 1, false)},
        {"a popover on the window",
         reply().overlay(MailOverlay::popover),
         true,
         {},
         windowFacts(true, true, 1, false)},
        {"a menu open",
         reply().openMenu("Mail.menuBar.messageMenu"),
         true,
         {},
         windowFacts(true, true, 1, false)},
        {"focus in another window", reply(), true,
         [](SnippetFactsTest& test) {
             // The compose window w2 stays in front while the focused element is placed in window
             // 1. The reader reports that disagreement as a modal UI being open, so no snippet
             // goes into a window that does not hold the keyboard.
             test.mail->model().change([](sim::MailState& state) { state.focusedElementWindow = 1; });
         },
         windowFacts(true, true, 1, false)},
        {"a viewer in front", MailScenario::defaultMail(), true, {}, windowFacts(false, false, 0, false)},
        {"no editable body", reply(), false, {}, windowFacts(false, true, 0, false)},
        {"two bodies", reply(), true,
         [](SnippetFactsTest& test) { test.addBody(test.addGroups(test.addToWindow(), 1)); },
         windowFacts(false, true, 2, false)},
        {"a body at the depth limit", reply(), false,
         [](SnippetFactsTest& test) { test.addBody(test.addGroups(test.addToWindow(), 6)); },
         windowFacts(false, true, 1, false)},
        {"a body below the depth limit", reply(), false,
         [](SnippetFactsTest& test) { test.addBody(test.addGroups(test.addToWindow(), 7)); },
         windowFacts(false, true, 0, false)},
        {"a body within the elements searched", reply(), false,
         [](SnippetFactsTest& test) {
             // The body's parent comes after this wide group, so 200 leaves are met before the
             // body and it is still found. The next case puts two such groups, 400 leaves, in
             // front of it and the search stops first. The limit on elements therefore lies
             // between the two.
             const FakeAXNodeId wide = test.addToWindow();
             for (int child = 0; child < 200; ++child) {
                 test.add(wide);
             }
             test.addBody(test.addToWindow());
         },
         windowFacts(false, true, 1, false)},
        {"a body met after the elements searched", reply(), false,
         [](SnippetFactsTest& test) {
             for (int group = 0; group < 2; ++group) {
                 const FakeAXNodeId wide = test.addToWindow();
                 for (int child = 0; child < 200; ++child) {
                     test.add(wide);
                 }
             }
             test.addBody(test.addToWindow());
         },
         windowFacts(false, true, 0, false)},
        {"a body below a table", reply(), false,
         [](SnippetFactsTest& test) {
             // The body is only two levels down, well within the depth limit, so the table alone
             // keeps it from being found: the search does not go below one.
             test.addBody(test.addToWindow({{"AXRole", "AXTable"}}));
         },
         windowFacts(false, true, 0, false)},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        // Each case gets a new simulated Mail, so elements added or focus moved by one case cannot
        // reach the next.
        start(example.scenario, example.editableBody);
        if (example.change) {
            example.change(*this);
        }
        // The new variable hides the method of the same name from here on, hence the call through
        // this.
        const std::optional<MailFocus::SnippetWindow> read = this->read();
        ASSERT_TRUE(read);
        EXPECT_EQ(read->facts, example.facts);
    }
}

// The duplicate Subject field is appended after the simulated one and must lose to it. Of the
// bodies, w2/body is a direct child of the window while the added one sits a level deeper behind
// it, so it comes second.
TEST_F(SnippetFactsTest, KeepsTheFirstChildOfAnIdentifierAndTheBodiesInTheOrderMet) {
    start(MailScenario::defaultMail().composeWindow());
    const FakeAXNodeId second =
        addToWindow({{"AXRole", "AXTextField"}, {"AXIdentifier", "Mail.subjectField"}});
    const FakeAXNodeId deeper = addBody(addToWindow());
    const std::optional<MailFocus::SnippetWindow> read = this->read();
    ASSERT_TRUE(read);
    const ComposeWindowParts& parts = read->parts;
    EXPECT_EQ(fake.nodeOf(parts.fields.at("Mail.subjectField")), node("w2/subject"));
    EXPECT_NE(fake.nodeOf(parts.fields.at("Mail.subjectField")), second);
    EXPECT_EQ(parts.fields.size(), 3U) << "To, Cc and Subject";
    ASSERT_EQ(parts.bodies.size(), 2U);
    EXPECT_EQ(fake.nodeOf(parts.bodies[0]), node("w2/body"));
    EXPECT_EQ(fake.nodeOf(parts.bodies[1]), deeper);
    EXPECT_TRUE(parts.window == element(compose));
}

TEST_F(SnippetFactsTest, OnTheKeyPathAReplyCostsOneCallPerElementAndTwoForFocus) {
    start(MailScenario::defaultMail().composeWindow());
    ASSERT_TRUE(read());
    std::vector<std::string> calls;
    for (const sim::FakeAXCall& call : fake.callLog()) {
        // Setting a timeout and creating the application element are left out, since neither reads
        // anything from the window. What remains is compared as one ordered list, so an extra,
        // missing or reordered call fails the test.
        if (call.call != FakeAXCallKind::setMessagingTimeout &&
            call.call != FakeAXCallKind::createApplication) {
            calls.push_back(call.attribute);
        }
    }
    // The focused window, the window, its four children in one read each, then each child's role
    // (and the body's settable value), and last the focused element.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "AXFocusedWindow", "AXRole,AXSubrole", "AXChildren", "AXRole,AXIdentifier",
                         "AXRole,AXIdentifier", "AXRole,AXIdentifier", "AXRole,AXIdentifier", "AXRole",
                         "AXRole", "AXRole", "AXRole", "AXValue", "AXFocusedUIElement", "AXRole,AXWindow"}));
}

// Without a Subject field the window is no compose window, so the reader can stop early: it
// neither tests whether a value can be set, which is how bodies are recognised, nor asks where
// focus is.
TEST_F(SnippetFactsTest, AWindowWithoutSubjectFieldCostsOneReadPerChildAndNoFocusRead) {
    start(MailScenario::defaultMail());
    ASSERT_TRUE(read());
    for (const sim::FakeAXCall& call : fake.callLog()) {
        EXPECT_NE(call.attribute, "AXFocusedUIElement");
        EXPECT_NE(call.call, FakeAXCallKind::isAttributeSettable);
    }
}

TEST_F(SnippetFactsTest, NothingWithoutAFocusedWindowAndAThrowInsteadOfAPartialReading) {
    start(MailScenario::defaultMail().composeWindow());
    // Having no window is a valid state and gives an empty answer. The two failures below throw
    // instead, so a caller cannot take an unfinished search for a window with no bodies.
    mail->model().change([](sim::MailState& state) { state.windows.clear(); });
    EXPECT_FALSE(read());

    start(MailScenario::defaultMail().composeWindow());
    for (int group = 0; group < 2; ++group) {
        const FakeAXNodeId wide = addToWindow();
        for (int child = 0; child < 200; ++child) {
            add(wide);
        }
    }
    // The two groups hold 400 leaves, more than the roughly 300 calls that fit into the budget at
    // this latency. Without the latency the same tree is read to the search limit and gives an
    // answer, as the table of cases shows.
    fake.setLatency(mail->pid(), 0.001);
    EXPECT_THROW(read(), AXBudget::OutOfTime) << "the budget runs out inside the body search";

    start(MailScenario::defaultMail().composeWindow());
    // The new start brought a new process number, so the latency set for the previous Mail does
    // not apply and the injected error is what ends this reading.
    fake.injectFault(node("w2/body"),
                     {FakeAXCallKind::isAttributeSettable, "AXValue", platform::AXErrorCode::cannotComplete});
    EXPECT_THROW(read(), AXFailure);
}

} // namespace
} // namespace kestrova
