/*
 * Tests the AppleScript used to question Mail, and the calls to it, from the text up: first the
 * source, then the events that call its handlers and the decoding of replies, and last whole calls
 * against a simulated Mail. In the middle part RecordingScripts takes the place of the script
 * engine: a test queues compile results and replies, makes its calls, then reads what was
 * recorded. Calls return a Result that is either a value or a Failure, so an empty answer and a
 * failed one stay apart.
 */
#include "engine/workflows/UnsubscribeBlockScript.hpp"

#include "sim/mail/MailScenario.hpp"
#include "sim/mail/MailScripts.hpp"
#include "sim/scheduler/SimScheduler.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using platform::AppleEvent;
using platform::AppleEventDescriptor;
using platform::AppleScriptError;
using D = AppleEventDescriptor;
using Failure = UnsubscribeBlockScript::Failure;
namespace status = platform::AutomationStatus;

// Written out apart from the code that builds it: the script is what Mail runs, so a stray space
// in it is a fault.
constexpr std::string_view expectedSource = R"(on readSelection()
    if application id "com.apple.mail" is not running then error number -600
    with timeout of 5 seconds
        tell application id "com.apple.mail"
            set v to front message viewer
            set picked to selected messages of v
            set senders to {}
            repeat with m in picked
                set end of senders to (sender of m)
            end repeat
            set mine to email addresses of every account
            set boxes to count of (get selected mailboxes of v)
            return {senders, mine, boxes}
        end tell
    end timeout
end readSelection

on correspondents(wanted)
    with timeout of 3 seconds
        tell application id "com.apple.mail"
            set cutoff to (current date) - (730 * days)
            set recent to a reference to (messages of sent mailbox whose date sent > cutoff)
            set tos to address of every to recipient of recent
            set ccs to address of every cc recipient of recent
        end tell
    end timeout
    set found to {}
    repeat with addrs in (tos & ccs)
        repeat with a in addrs
            set s to a as text
            if wanted contains {s} and found does not contain {s} then set end of found to s
        end repeat
    end repeat
    return found
end correspondents

on selectedSenders()
    with timeout of 3 seconds
        tell application id "com.apple.mail"
            set senders to {}
            repeat with m in (get selected messages of front message viewer)
                set end of senders to (sender of m)
            end repeat
            return senders
        end tell
    end timeout
end selectedSenders)";

TEST(UnsubscribeBlockScriptTest, SourceIsTheFixtureByteForByte) {
    const std::string& source = UnsubscribeBlockScript::source();
    // The order of the first steps matters: telling an application that is not running would start
    // it, so the text raises -600 before the tell block. That number comes back as mailNotRunning.
    EXPECT_EQ(source, expectedSource);
    // The text has 47 lines counting the two blank ones, and the last has no line break, which
    // leaves 46.
    EXPECT_EQ(std::ranges::count(source, '\n'), 46);
    EXPECT_NE(source.back(), '\n');
}

/// A script object that records what it is asked and answers from a queue of replies.
struct RecordingScripts final : platform::AppleScript {
    struct Object final : platform::ScriptObject {
        explicit Object(RecordingScripts& owner) : owner(owner) {}
        bool compile() override {
            ++owner.compiles;
            return owner.compileResults.empty() ? true : pop(owner.compileResults);
        }
        platform::AppleScriptReply execute(const AppleEvent& event) override {
            owner.events.push_back(event);
            // The default answer suits selectedSenders, which reads it as no senders, but not
            // readSelection, which needs three items.
            return owner.replies.empty() ? platform::AppleScriptReply{D::list({})} : pop(owner.replies);
        }
        // Callers check for an empty queue first, as front needs an element. The value is copied
        // into a T before the erase because a vector of bool hands out a proxy that would go
        // stale.
        template <typename T> static T pop(std::vector<T>& queue) {
            T first = queue.front();
            queue.erase(queue.begin());
            return first;
        }
        RecordingScripts& owner;
    };

    platform::AppleScriptReply run(const std::string&) override { return AppleScriptError{}; }
    std::unique_ptr<platform::ScriptObject> makeScript(const std::string& text) override {
        sources.push_back(text);
        return refuses ? nullptr : std::make_unique<Object>(*this);
    }

    bool refuses = false;
    std::vector<std::string> sources;
    int compiles = 0;
    std::vector<bool> compileResults;
    std::vector<platform::AppleScriptReply> replies;
    std::vector<AppleEvent> events;
};

// Builds the event that calls a handler in a script, with its name under snam and its arguments as
// one list. A handler that takes a list therefore gets a list within a list: correspondents with
// two addresses is called with one argument, not two.
AppleEvent call(std::string handler, D::List arguments) {
    return {"ascr",
            "psbr",
            -1,
            0,
            {{"snam", D::text(std::move(handler))}, {"----", D::list(std::move(arguments))}}};
}

TEST(UnsubscribeBlockScriptTest, CallsEachHandlerByItsLowerCasedNameWithArgumentsAsOneListAndCompilesOnce) {
    RecordingScripts scripts;
    UnsubscribeBlockScript script(scripts);
    (void)script.readSelection();
    (void)script.correspondents({"Ann@Example.com", "bob@x"});
    (void)script.selectedSenders();
    // Three calls on one object ask for the script object once and compile it once; the handlers
    // share it.
    EXPECT_EQ(scripts.sources, std::vector<std::string>{UnsubscribeBlockScript::source()});
    EXPECT_EQ(scripts.compiles, 1);
    EXPECT_EQ(scripts.events,
              (std::vector<AppleEvent>{
                  call("readselection", {}),
                  call("correspondents", {D::list({D::text("Ann@Example.com"), D::text("bob@x")})}),
                  call("selectedsenders", {})}));
}

TEST(UnsubscribeBlockScriptTest, AFailedCompileFailsThatCallAndTheNextCallCompilesAgain) {
    RecordingScripts scripts;
    // The first call meets the failure, the second compiles again and succeeds, and the third
    // reuses that script, which makes 2 compiles and not 3.
    scripts.compileResults = {false, true};
    UnsubscribeBlockScript script(scripts);
    EXPECT_EQ(script.selectedSenders(),
              (UnsubscribeBlockScript::Result<std::vector<std::string>>{Failure::failed}));
    EXPECT_TRUE(scripts.events.empty());
    EXPECT_EQ(script.selectedSenders(),
              (UnsubscribeBlockScript::Result<std::vector<std::string>>{std::vector<std::string>{}}));
    (void)script.selectedSenders();
    EXPECT_EQ(scripts.compiles, 2);

    RecordingScripts refusing;
    refusing.refuses = true;
    UnsubscribeBlockScript refused(refusing);
    EXPECT_EQ(refused.readSelection(),
              (UnsubscribeBlockScript::Result<UnsubscribeBlockScript::Selection>{Failure::failed}));
    EXPECT_EQ(refusing.compiles, 0);
}

TEST(UnsubscribeBlockScriptTest, MapsScriptErrorsByTheirNumbers) {
    // Both numbers for automation not being allowed, refused or not yet agreed to, end in the same
    // failure. A timeout inside the script arrives as -1712. An unlisted number, 0 and a missing
    // number fall through to failed.
    const struct {
        std::optional<std::int64_t> number;
        Failure failure;
    } cases[] = {
        {-1743, Failure::automationDenied}, {-1744, Failure::automationDenied}, {-1712, Failure::timedOut},
        {-600, Failure::mailNotRunning},    {-1728, Failure::failed},           {0, Failure::failed},
        {std::nullopt, Failure::failed},
    };
    for (const auto& entry : cases) {
        // Only a label for the trace; 1 stands for a missing number, as it is not in the table.
        SCOPED_TRACE(entry.number.value_or(1));
        EXPECT_EQ(UnsubscribeBlockScript::failure(AppleScriptError{entry.number}), entry.failure);
        RecordingScripts scripts;
        scripts.replies = {AppleScriptError{entry.number}};
        UnsubscribeBlockScript script(scripts);
        EXPECT_EQ(script.correspondents({"a@b"}),
                  (UnsubscribeBlockScript::Result<std::set<std::string>>{entry.failure}));
    }
}

TEST(UnsubscribeBlockScriptTest, DecodesTheSelectionOnlyFromThreeItemsOfTheRightKinds) {
    using Selection = UnsubscribeBlockScript::Selection;
    // Places are counted before unusable items are dropped: the number at 2 and the empty text at
    // 4 are skipped, and the others keep 1, 3 and 5. Both text types are accepted.
    const D senders = D::list({D::text("Ann <ann@x>"), D::integer(7), D{"utf8", std::string("bob@y")},
                               D{"TEXT", std::monostate{}}, D{"TEXT", std::string("Cy <cy@z>")}});
    const D mine =
        D::list({D::list({D::text("me@home"), D::text("me@work")}), D::list({D::text("alias@x")})});
    // The outer shape is strict and the senders inside are not: a wrong number of items or a wrong
    // kind in one of the three places gives no selection, while an odd sender is just left out.
    // Own addresses may also be one plain text.
    const struct {
        std::string name;
        D answer;
        std::optional<Selection> selection;
    } cases[] = {
        {"senders numbered by their place, own addresses flattened", D::list({senders, mine, D::integer(2)}),
         Selection{
             {{1, "Ann <ann@x>"}, {3, "bob@y"}, {5, "Cy <cy@z>"}}, {"me@home", "me@work", "alias@x"}, 2}},
        {"nothing selected, no accounts", D::list({D::list({}), D::list({}), D::integer(0)}), Selection{}},
        {"own addresses that are one text", D::list({D::list({}), D::text("me@home"), D::integer(1)}),
         Selection{{}, {"me@home"}, 1}},
        {"two items", D::list({senders, mine}), std::nullopt},
        {"four items", D::list({senders, mine, D::integer(1), D::integer(1)}), std::nullopt},
        {"senders that are no list", D::list({D::text("Ann <ann@x>"), mine, D::integer(1)}), std::nullopt},
        {"a count that is text", D::list({senders, mine, D::text("1")}), std::nullopt},
        {"a list type holding text", D{"list", std::string("x")}, std::nullopt},
        {"no list at all", D::text("x"), std::nullopt},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(UnsubscribeBlockScript::selection(entry.answer), entry.selection);
    }
}

/// The simulated Mail with the user's addresses, Ada's address written with capitals, and mail the user sent:
/// to Ben with Dana in Cc yesterday, and to Eli longer than two years ago.
struct UnsubscribeBlockScriptMailTest : ::testing::Test {
    // Built in this order: the scripts need the scheduler and the model, and the script needs the
    // scripts.
    sim::SimScheduler scheduler;
    sim::MailModel model{sim::MailScenario::defaultMail().state()};
    sim::MailScripts scripts{model, &scheduler};
    UnsubscribeBlockScript script{scripts};

    void SetUp() override {
        // The dates below count back from the simulated clock, so they stay on their side of the
        // script's cutoff whatever the real date is.
        const double now = scheduler.now().secondsSince1970();
        model.change([&](sim::MailState& state) {
            state.accounts[0].addresses = {"me@home.example", "Me@Alias.example"};
            state.accounts[1].addresses = {"me@work.example"};
            for (sim::MailMessage& message : state.messages) {
                if (message.sender == "Ada Byron") {
                    message.address = "Ada@Home.example";
                }
            }
            state.messages.push_back({.messageId = "<s1@x>",
                                      .sender = "Me",
                                      .subject = "Re: plans",
                                      .date = now - 86400,
                                      .mailbox = {"Home", "Sent"},
                                      .to = {"ben@ito.example"},
                                      .cc = {"Dana@Work.example"}});
            // 800 days is past the script's limit of 730, so this recipient must not be found.
            state.messages.push_back({.messageId = "<s2@x>",
                                      .sender = "Me",
                                      .subject = "Re: plans",
                                      .date = now - 800 * 86400.0,
                                      .mailbox = {"Work", "Sent"},
                                      .to = {"eli@work.example"}});
        });
    }
};

TEST_F(UnsubscribeBlockScriptMailTest, ReadsTheSelectionWithEveryOwnAddressInOneList) {
    model.select(sim::MailScenario::viewer, {"<plan-3@home.example>", "<plan-2@home.example>"});
    // Numbering begins at 1 in the order of the selected messages. Addresses of both accounts end
    // up in one list with their capitals kept, and the last 1 is the number of selected mailboxes.
    EXPECT_EQ(
        script.readSelection(),
        (UnsubscribeBlockScript::Result<UnsubscribeBlockScript::Selection>{UnsubscribeBlockScript::Selection{
            {{1, "Ada Byron <Ada@Home.example>"}, {2, "Ben Ito <Ben@Ito.example>"}},
            {"me@home.example", "Me@Alias.example", "me@work.example"},
            1}}));
    EXPECT_EQ(script.selectedSenders(),
              (UnsubscribeBlockScript::Result<std::vector<std::string>>{
                  std::vector<std::string>{"Ada Byron <Ada@Home.example>", "Ben Ito <Ben@Ito.example>"}}));
}

TEST_F(UnsubscribeBlockScriptMailTest, FindsRecentCorrespondentsInToAndCcIgnoringCase) {
    using Found = UnsubscribeBlockScript::Result<std::set<std::string>>;
    // AppleScript compares text without regard to case, so capitals in a wanted address do not
    // hide a match. The Cc recipient is written with capitals in the mail, yet comes back in lower
    // case.
    EXPECT_EQ(script.correspondents({"BEN@ito.example", "dana@work.example", "eli@work.example"}),
              (Found{std::set<std::string>{"ben@ito.example", "dana@work.example"}}));
    EXPECT_EQ(script.correspondents({"stranger@x.example"}), (Found{std::set<std::string>{}}));
}

TEST_F(UnsubscribeBlockScriptMailTest, TellsWhyMailDidNotAnswer) {
    using Read = UnsubscribeBlockScript::Result<UnsubscribeBlockScript::Selection>;
    // Each cause is taken back before the next is set, so one failure at a time is tested, all on
    // the same script object.
    scripts.setTimesOut(true);
    EXPECT_EQ(script.readSelection(), Read{Failure::timedOut});
    scripts.setTimesOut(false);
    scripts.setAutomation(status::denied);
    EXPECT_EQ(script.readSelection(), Read{Failure::automationDenied});
    scripts.setAutomation(status::granted);
    model.change([](sim::MailState& state) { state.running = false; });
    EXPECT_EQ(script.readSelection(), Read{Failure::mailNotRunning});
}

} // namespace
} // namespace kestrova
