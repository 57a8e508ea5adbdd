/*
 * Runs Mail's scripts against a simulated model and checks the replies, the automation permission
 * and the senders read for Unsubscribe & Block. A MailModel is made from a scenario's state and a
 * MailScripts is attached to it; tests then change the model or the scripts' settings and run a
 * script, which answers from the state at that moment. Expected replies are worked out from the
 * same model state, so dates need not be repeated in the tests.
 */
#include "sim/mail/MailScripts.hpp"

#include "core/mail/MessageIdScript.hpp"
#include "engine/workflows/UnsubscribeBlockScript.hpp"
#include "sim/mail/MailScenario.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace kestrova::sim {
namespace {

using platform::AppleEventDescriptor;
using platform::AppleScriptError;
namespace status = platform::AutomationStatus;

// One entry of the script's reply: the message ID as text, then its date, in that order. The
// message must exist in the state, as the lookup is used without a check.
AppleEventDescriptor message(const MailState& state, const std::string& messageId) {
    return AppleEventDescriptor::list(
        {AppleEventDescriptor::text(messageId), AppleEventDescriptor::date(state.message(messageId)->date)});
}

// The scenario is a function, so a row's model is built only when the row runs. After that setUp
// changes the model or the scripts, the source is run, and the reply is worked out from the
// resulting state.
struct ScriptCase {
    std::string name;
    std::function<MailScenario()> scenario;
    std::function<void(MailModel&, MailScripts&)> setUp;
    std::string source;
    /// The reply, given the state it reads.
    std::function<platform::AppleScriptReply(const MailState&)> reply;
};

TEST(MailScriptsTest, AnswersTheMessageIdScriptByStateAndFailsEveryOtherScript) {
    const std::string script = MessageIdScript::source();
    const auto none = [](MailModel&, MailScripts&) {};
    // Builds an expected failure from its number alone, with an empty message; the state is not
    // needed for it.
    const auto failsWith = [](std::int64_t number) {
        return [number](const MailState&) -> platform::AppleScriptReply { return AppleScriptError{number}; };
    };
    // The compose and message window rows expect the same single message as the viewer's own
    // selection, so a window in front must not empty the reply. An empty selection is a reply with
    // an empty list, not an error. In the last row one added line is enough to make the script
    // unknown.
    const std::vector<ScriptCase> cases{
        {"the selection in list order", [] { return MailScenario::defaultMail().selection(3); }, none, script,
         [](const MailState& state) -> platform::AppleScriptReply {
             return AppleEventDescriptor::list({message(state, "<plan-3@home.example>"),
                                                message(state, "<news@club.example>"),
                                                message(state, "<plan-2@home.example>")});
         }},
        {"an empty selection", MailScenario::defaultMail,
         [](MailModel& model, MailScripts&) { model.select(MailScenario::viewer, {}); }, script,
         [](const MailState&) -> platform::AppleScriptReply { return AppleEventDescriptor::list({}); }},
        {"the viewer behind a compose window", [] { return MailScenario::defaultMail().composeWindow(); },
         none, script,
         [](const MailState& state) -> platform::AppleScriptReply {
             return AppleEventDescriptor::list({message(state, "<plan-3@home.example>")});
         }},
        {"a message window", [] { return MailScenario::defaultMail().messageWindow(); }, none, script,
         [](const MailState& state) -> platform::AppleScriptReply {
             return AppleEventDescriptor::list({message(state, "<plan-3@home.example>")});
         }},
        {"Mail not running", MailScenario::defaultMail,
         [](MailModel& model, MailScripts&) {
             // Done after the scripts were attached, so the reply has to follow the model's
             // present state and not the one it started with.
             model.change([](MailState& state) { state.running = false; });
         },
         script, failsWith(status::targetNotRunning)},
        {"automation refused", MailScenario::defaultMail,
         [](MailModel&, MailScripts& scripts) { scripts.setAutomation(status::denied); }, script,
         failsWith(status::denied)},
        {"automation undecided", MailScenario::defaultMail,
         [](MailModel&, MailScripts& scripts) { scripts.setAutomation(status::undecided); }, script,
         failsWith(status::undecided)},
        {"Mail too slow to answer", MailScenario::defaultMail,
         [](MailModel&, MailScripts& scripts) { scripts.setTimesOut(true); }, script,
         failsWith(MailScripts::timedOut)},
        {"any other text", MailScenario::defaultMail, none, script + "\nbeep",
         failsWith(MailScripts::unknownScript)},
    };
    for (const ScriptCase& row : cases) {
        SCOPED_TRACE(row.name);
        MailModel model{row.scenario().state()};
        MailScripts scripts{model};
        row.setUp(model, scripts);
        // Kept in a variable that can be changed, because an error's message is cleared before the
        // comparison.
        auto answer = scripts.run(row.source);
        if (auto* error = std::get_if<AppleScriptError>(&answer)) {
            // The wording of an error is not part of what is checked. The expected error has an
            // empty message, so without this the comparison would depend on the text.
            error->message.clear();
        }
        // The state is read after the run, which includes whatever setUp changed.
        EXPECT_EQ(answer, row.reply(model.state()));
    }
}

TEST(MailScriptsTest, AutomationPermissionAnswersByStateAndAsksOnlyWhenUndecided) {
    MailModel model{MailScenario::defaultMail().state()};
    MailScripts scripts{model};
    const std::string mail(MessageIdScript::mailBundleIdentifier);
    // The second value is the answer that will be given once the user is asked. Until then the
    // permission reads as the first.
    scripts.setAutomation(status::undecided, status::denied);
    // Passing false only looks: the state stays undecided. Passing true below asks, and the
    // prepared denied comes back.
    EXPECT_EQ(scripts.determine(mail, false), status::undecided);
    EXPECT_EQ(scripts.determine(mail, true), status::denied);
    EXPECT_EQ(scripts.determine(mail, true), status::denied);
    // Another bundle identifier finds no target, whatever has been decided for Mail.
    EXPECT_EQ(scripts.determine("com.example.other", false), status::targetNotRunning);
    model.change([](MailState& state) { state.running = false; });
    // Denied was the answer a moment ago, but a Mail that has quit comes before any decision about
    // it.
    EXPECT_EQ(scripts.determine(mail, false), status::targetNotRunning);
}

// Unsubscribe & Block reads who sent the selected messages through Mail's script, and leaves out
// the user's own: every other sender must read as one it can act on.
TEST(MailScriptsTest, EverySenderOfTheSampleMailReadsWithANameAndAnAddress) {
    MailModel model{MailScenario::desktopMail().mailingLists().state()};
    MailScripts scripts{model};
    std::vector<std::string> everyMessage;
    // Every sender is put into one of two sets by the mailbox of the message: Sent and Drafts hold
    // the user's own mail, anything else counts as mail from others.
    std::set<std::string> others;
    std::set<std::string> own;
    for (const MailMessage& message : model.state().messages) {
        // The IDs are collected for all messages, own ones included, so the script itself has to
        // tell the two kinds apart. Only the last part of the mailbox path decides, so the account
        // in front of it does not matter.
        everyMessage.push_back(message.messageId);
        (message.mailbox.back() == "Sent" || message.mailbox.back() == "Drafts" ? own : others)
            .insert(message.sender);
    }
    // Keeps the final comparison from passing on too little mail: there must be a good spread of
    // senders, and some own mail to be left out.
    ASSERT_GE(others.size(), 16u);
    ASSERT_FALSE(own.empty());
    model.select(MailScenario::viewer, everyMessage);
    UnsubscribeBlockScript script{scripts};
    const auto read = script.readSelection();
    ASSERT_TRUE(std::holds_alternative<UnsubscribeBlockScript::Selection>(read));
    const auto& selection = std::get<UnsubscribeBlockScript::Selection>(read);
    // No message may be dropped or merged while reading. Grouping by sender comes only afterwards.
    EXPECT_EQ(selection.messages.size(), everyMessage.size());
    std::set<std::string> grouped;
    // Grouping is given the user's own addresses and leaves those senders out. What remains must
    // be the others set exactly, so both a lost sender and an own one that slipped through would
    // show.
    for (const UnsubscribeBlock::SenderGroup& group :
         UnsubscribeBlock::senders(selection.messages, selection.ownAddresses)) {
        // The display name has to equal the sender text stored in the model, which shows that name
        // and address were split and put together again without loss.
        grouped.insert(group.sender.displayName());
    }
    EXPECT_EQ(grouped, others);

    // A message whose sender Mail cannot read fails the whole read, as Mail's script does.
    model.change([](MailState& state) { state.messages.front().address.clear(); });
    // The selection is unchanged and the same script object is used again, so it has to read
    // afresh and cannot repeat its earlier success. One bad message gives no partial result, and
    // the list of senders fails in the same way.
    EXPECT_EQ(script.readSelection(), (UnsubscribeBlockScript::Result<UnsubscribeBlockScript::Selection>{
                                          UnsubscribeBlockScript::Failure::failed}));
    EXPECT_EQ(script.selectedSenders(), (UnsubscribeBlockScript::Result<std::vector<std::string>>{
                                            UnsubscribeBlockScript::Failure::failed}));
}

} // namespace
} // namespace kestrova::sim
