/*
 * Checks how the identifiers and dates of Mail's selected messages are read, first as the bare
 * decoding of a reply, then as whole reads from a simulated Mail. The decoding cases hand built
 * descriptors to the static `read` and need no Mail. The other cases call `start`, which puts a
 * simulated Mail, its running state, its script answers and the source on one fake accessibility
 * layer and one scheduler. A case then changes that state and calls `readSelection`, whose answer
 * pairs the script's messages with a row count.
 */
#include "engine/mail/MessageIDSource.hpp"

#include "sim/mail/MailLife.hpp"
#include "sim/mail/MailScripts.hpp"
#include "sim/mail/SimulatedMail.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "sim/workspace/FakeWorkspace.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using platform::AppleEventDescriptor;
using sim::MailScenario;
namespace status = platform::AutomationStatus;

struct DecodeCase {
    std::string name;
    AppleEventDescriptor reply;
    MessageIDRead read;
};

// Takes the type code as it is given, so a case can name "TEXT" or "utf8" instead of the type that
// `D::text` picks.
AppleEventDescriptor text(std::string type, std::string value) {
    return {std::move(type), std::move(value)};
}

TEST(MessageIDSourceTest, DecodesOnlyAListOfMessagesWithATextIdentifierFirst) {
    using D = AppleEventDescriptor;
    // One malformed message fails the whole reply, even after a well-formed one: the list holding
    // "a" and then a bare text gives no messages. An unusable date costs only the date, so "b"
    // with the text "yesterday" still counts as a message. The type code alone is not enough
    // either, as "utxt" and "list" fail when their content does not match.
    const std::vector<DecodeCase> cases{
        {"an empty selection", D::list({}), MessageIDRead::messages({})},
        {"identifier and date",
         D::list({D::list({D::text("<a@x>"), D::date(100)}), D::list({text("TEXT", "b@x"), D::date(50)})}),
         MessageIDRead::messages({{"<a@x>", 100.0}, {"b@x", 50.0}})},
        {"every text type and no usable date",
         D::list({D::list({text("utf8", "a")}), D::list({D::text("b"), D::text("yesterday")}),
                  D::list({D::text("c"), D{"ldt ", std::string("not a date")}})}),
         MessageIDRead::messages({{"a"}, {"b"}, {"c"}})},
        {"a reply that is not a list", D::text("<a@x>"), MessageIDRead::failed()},
        {"a list type without list content", D{"list", std::string("x")}, MessageIDRead::failed()},
        {"a message that is not a list", D::list({D::list({D::text("a")}), D::text("b")}),
         MessageIDRead::failed()},
        {"a message without items", D::list({D::list({})}), MessageIDRead::failed()},
        {"an identifier that is not text", D::list({D::list({D::date(1), D::text("a")})}),
         MessageIDRead::failed()},
        {"a text type without a string", D::list({D::list({D{"utxt", platform::AppleEventDate{1}}})}),
         MessageIDRead::failed()},
    };
    for (const DecodeCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(AppleScriptMessageIDSource::read(entry.reply), entry.read);
    }
}

/// The simulated Mail, running in the fake workspace, with its script answers.
struct MessageIDSourceMailTest : ::testing::Test {
    sim::SimScheduler scheduler;
    sim::FakeAX fake{scheduler};
    sim::FakeWorkspace workspace;
    // Members are destroyed from the last one up, so the source goes before the scripts, the life
    // and the Mail it was made from.
    std::unique_ptr<sim::SimulatedMail> mail;
    std::unique_ptr<sim::MailLife> life;
    std::unique_ptr<sim::MailScripts> scripts;
    std::unique_ptr<AppleScriptMessageIDSource> source;

    // May run several times in one test: each object is replaced by one for the new scenario,
    // while the scheduler, fake and workspace carry on.
    void start(const MailScenario& scenario) {
        mail = std::make_unique<sim::SimulatedMail>(fake, scenario);
        life = std::make_unique<sim::MailLife>(*mail, workspace);
        scripts = std::make_unique<sim::MailScripts>(mail->model());
        source = std::make_unique<AppleScriptMessageIDSource>(fake, scheduler, workspace, *scripts);
        fake.clearCallLog();
    }
    // Takes the date from the model, so the expected values follow the scenario. The identifier
    // has to be in the model, as the lookup's result is dereferenced.
    SelectedMessage selected(const std::string& messageId) const {
        return {messageId, mail->model().state().message(messageId)->date};
    }
};

TEST_F(MessageIDSourceMailTest, ReadsTheSelectionInMailsOrderWithDatesAndTheRowCount) {
    start(MailScenario::defaultMail().selection(3));
    EXPECT_EQ(source->readSelection(),
              (MessageSelectionRead{
                  MessageIDRead::messages({selected("<plan-3@home.example>"), selected("<news@club.example>"),
                                           selected("<plan-2@home.example>")}),
                  3}));
}

TEST_F(MessageIDSourceMailTest, AnswersForEachStateOfMail) {
    struct Case {
        std::string name;
        // Both steps are functions given the fixture, because the Mail they work on is only made
        // by `start` inside the loop.
        std::function<void(MessageIDSourceMailTest&)> arrange;
        std::function<MessageSelectionRead(MessageIDSourceMailTest&)> expected;
    };
    const std::vector<Case> cases{
        {"an empty selection",
         [](MessageIDSourceMailTest& test) { test.mail->model().select(MailScenario::viewer, {}); },
         [](MessageIDSourceMailTest&) {
             // Nothing selected is a known count of 0, not an unknown one.
             return MessageSelectionRead{MessageIDRead::messages({}), 0};
         }},
        {"automation refused",
         [](MessageIDSourceMailTest& test) { test.scripts->setAutomation(status::denied); },
         [](MessageIDSourceMailTest&) {
             // The count stays 1 although the script is refused, so it does not depend on the
             // script's answer.
             return MessageSelectionRead{MessageIDRead::automationDenied(), 1};
         }},
        {"automation undecided",
         [](MessageIDSourceMailTest& test) { test.scripts->setAutomation(status::undecided); },
         [](MessageIDSourceMailTest&) {
             return MessageSelectionRead{MessageIDRead::automationDenied(), 1};
         }},
        {"Mail too slow", [](MessageIDSourceMailTest& test) { test.scripts->setTimesOut(true); },
         [](MessageIDSourceMailTest&) {
             return MessageSelectionRead{MessageIDRead::failed(), 1};
         }},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        start(MailScenario::defaultMail());
        entry.arrange(*this);
        EXPECT_EQ(source->readSelection(), entry.expected(*this));
    }
}

TEST_F(MessageIDSourceMailTest, AComposeWindowInFrontLeavesTheCountUnknownButTheScriptReads) {
    start(MailScenario::defaultMail().composeWindow());
    EXPECT_EQ(
        source->readSelection(),
        (MessageSelectionRead{MessageIDRead::messages({selected("<plan-3@home.example>")}), std::nullopt}));
}

TEST_F(MessageIDSourceMailTest, MailNotRunningAsksNeitherAccessibilityNorTheScript) {
    start(MailScenario::defaultMail());
    life->quit();
    // Cleared again after the quit, so the empty log below speaks for `readSelection` alone.
    fake.clearCallLog();
    EXPECT_EQ(source->readSelection(), (MessageSelectionRead{MessageIDRead::mailNotRunning(), std::nullopt}));
    EXPECT_TRUE(fake.callLog().empty());
}

} // namespace
} // namespace kestrova
