/*
 * Drives the engine's picker commands (move, copy, go to mailbox, snooze) from the typed key to
 * the reported outcome, against a simulated Mail and a fake picker hub. A test types a key, which
 * opens a picker; it then picks something through rig->pickers and runs the scheduler until idle.
 * Results are read from the outcomes the delegate collected and from Mail's model. Snoozing goes
 * to a scripted dialog that sleeps on the rig's scheduler, so the time-limit tests run in
 * simulated time. start() replaces the rig and the scripted dialog, so changes to either must come
 * after it.
 */
#include "engine/mailengine/MailEngine.hpp"

#include "sim/mail/MailWindowList.hpp"
#include "support/MailEngineRig.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <unicode/gregocal.h>

namespace kestrova {
namespace {

using fixtures::MailEngineRig;
using SnoozeDialog::Outcome;
using sim::MailScenario;
using testing::ElementsAre;
using testing::IsEmpty;

namespace key {
// The keys the tests type: v moves, l copies, b snoozes, and g followed by l goes to a mailbox, so
// l has another meaning after g.
inline constexpr std::uint16_t v = 9;
inline constexpr std::uint16_t l = 37;
inline constexpr std::uint16_t b = 11;
inline constexpr std::uint16_t g = 5;
} // namespace key

// A pick is addressed to a picker by its kind, and the mode is part of that kind, so a test passes
// moveKind together with a pick built for moveTo.
const PickerKind moveKind = PickerKind::mailbox(MailboxPickerMode::moveTo);
const PickerKind copyKind = PickerKind::mailbox(MailboxPickerMode::copyTo);
const PickerKind goToKind = PickerKind::mailbox(MailboxPickerMode::goTo);

/// Mail's Remind Me sheet as a script: answers with `answer` after `takes` seconds of Mail's time.
class ScriptedSnooze final : public SnoozeDialog::Applying {
public:
    explicit ScriptedSnooze(platform::Clock& clock) : clock_(clock) {}

    Outcome apply(std::optional<double> target, std::int32_t pid, const icu::Calendar&, double deadline) override {
        // Noted before the sleep, so timeLeft is the time granted on arrival: a deadline of 104 at
        // time 100 gives 4, however long the call then takes.
        calls.push_back({target, pid, deadline - clock_.now().secondsSince2001});
        // Sleeps the full time whatever the deadline says, which lets a test model a dialog that
        // overruns.
        clock_.sleep(takes);
        return answer;
    }

    struct Call {
        std::optional<double> target;
        std::int32_t pid = 0;
        /// Seconds from the call to its deadline.
        double timeLeft = 0;
    };
    Outcome answer = Outcome::scheduled();
    double takes = 0.5;
    std::vector<Call> calls;

private:
    platform::Clock& clock_;
};

const icu::Calendar& gregorian() {
    // Built once, on first use, and in GMT instead of the machine's time zone, so the calendar
    // does not depend on where the tests run.
    static const icu::GregorianCalendar calendar = [] {
        UErrorCode status = U_ZERO_ERROR;
        return icu::GregorianCalendar(*icu::TimeZone::getGMT(), status);
    }();
    return calendar;
}

constexpr double snoozeTarget = 1'790'000'000;

/// The engine over the simulated Mail with the fake picker hub; the user picks through `rig.pickers`.
struct PickerSessionTest : testing::Test {
    void SetUp() override { start(MailScenario::defaultMail()); }

    void start(const MailScenario& scenario) {
        // The window list was built from the old rig's mail and events, so it goes before the next
        // line destroys that rig.
        windowList.reset();
        rig = std::make_unique<MailEngineRig>(scenario);
        windowList = std::make_unique<sim::MailWindowList>(rig->mail, rig->events);
        ASSERT_TRUE(rig->engine->start());
        // Shared with the engine's services, so a test can still change the answer and the
        // duration after start() and read the calls afterwards.
        snooze = std::make_shared<ScriptedSnooze>(rig->scheduler);
        PickerServices services;
        // Reads the member at each call instead of capturing a copy, so strings.reset() after
        // start() still makes the language unknown to the engine.
        services.strings = [this](std::int32_t) { return strings; };
        services.snooze = snooze;
        rig->engine->setPickerServices(std::move(services));
    }

    /// The mailbox offered to the open mailbox picker with this display path.
    std::optional<MailboxEntry> offered(const std::vector<std::string>& displayPath) const {
        // Passes over offers that hold no mailboxes and returns a copy of the first entry whose
        // whole path matches. Without a match the result is nullopt, so callers assert on it
        // before they dereference it.
        for (const PickerContent& content : rig->pickers->offers()) {
            if (const auto* mailboxes = content.as<PickerContent::Mailboxes>()) {
                for (const MailboxEntry& entry : mailboxes->entries) {
                    if (entry.displayPath == displayPath) {
                        return entry;
                    }
                }
            }
        }
        return std::nullopt;
    }
    // Reads Mail's own model and not the engine's report, so a test can check one against the
    // other. A message that Mail does not have gives an empty path, which fails a comparison with
    // an expected mailbox.
    std::vector<std::string> mailboxOf(const std::string& messageId) const {
        const sim::MailState state = rig->mail.model().state();
        const sim::MailMessage* message = state.message(messageId);
        return message ? message->mailbox : std::vector<std::string>{};
    }
    const std::vector<CommandOutcome>& outcomes() const { return rig->delegate->outcomes; }

    // Survives start(), unlike rig and snooze, so a test that changes it must put it back before
    // its next row.
    std::optional<MailStrings> strings = MailStrings{"en", {{MailString::schedule, "Schedule"}}, {}};
    std::unique_ptr<MailEngineRig> rig;
    // Declared after rig and therefore destroyed before it, the same order that start() keeps.
    std::unique_ptr<sim::MailWindowList> windowList;
    std::shared_ptr<ScriptedSnooze> snooze;
};

/// Selected in the default Mail.
const std::string selectedMessage = "<plan-3@home.example>";

// Checks the move at both ends, in Mail's model and in the reported outcome. The outcome must
// carry the window frame noted when the picker was presented, and neither a picker session nor a
// pending command may be left over.
TEST_F(PickerSessionTest, MoveToOffersMailsMailboxesAndMovesTheSelectionToThePickedOne) {
    rig->type(key::v);
    ASSERT_EQ(rig->pickers->presentations().size(), 1U);
    EXPECT_EQ(rig->pickers->presentations()[0].kind, moveKind);
    EXPECT_EQ(rig->pickers->presentations()[0].mailPid, rig->mail.pid());
    EXPECT_TRUE(rig->pickers->presentations()[0].mailWindowFrame.has_value());
    const std::optional<MailboxEntry> receipts = offered({"Home", "Receipts"});
    ASSERT_TRUE(receipts);
    EXPECT_TRUE(offered({"Work", "Clients"}));

    ASSERT_TRUE(rig->pickers->choose(moveKind, Pick::mailbox(*receipts, MailboxPickerMode::moveTo)));
    rig->scheduler.runUntilIdle();
    EXPECT_EQ(mailboxOf(selectedMessage), (std::vector<std::string>{"Home", "Receipts"}));
    ASSERT_EQ(outcomes().size(), 1U);
    const CommandOutcome& outcome = outcomes()[0];
    EXPECT_EQ(outcome.command, Command::moveTo);
    EXPECT_EQ(outcome.key, "v");
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.success, CommandSuccess::moved(*receipts));
    EXPECT_EQ(outcome.mailWindowFrame, rig->pickers->presentations()[0].mailWindowFrame);
    EXPECT_FALSE(rig->engine->pickerSession());
    EXPECT_FALSE(rig->engine->gate().hasPendingCommand());
}

// The message must still be in the inbox afterwards; that and the copied success are what set this
// command apart from a move.
TEST_F(PickerSessionTest, CopyToCopiesAndLeavesTheMessageWhereItWas) {
    rig->type(key::l);
    const std::optional<MailboxEntry> clients = offered({"Work", "Clients"});
    ASSERT_TRUE(clients);
    rig->pickers->choose(copyKind, Pick::mailbox(*clients, MailboxPickerMode::copyTo));
    rig->scheduler.runUntilIdle();
    EXPECT_EQ(mailboxOf(selectedMessage), MailScenario::inbox());
    ASSERT_EQ(outcomes().size(), 1U);
    EXPECT_EQ(outcomes()[0].success, CommandSuccess::copied(*clients));
}

TEST_F(PickerSessionTest, GoToMailboxShowsThePickedMailboxThroughTheSidebar) {
    // Typed before l, this makes the engine open the go-to picker instead of the copy picker, and
    // the outcome names both keys, "g l".
    rig->typeAhead(key::g);
    rig->type(key::l);
    const std::optional<MailboxEntry> kestrova = offered({"Home", "Projects", "Kestrova"});
    ASSERT_TRUE(kestrova);
    rig->pickers->choose(goToKind, Pick::mailbox(*kestrova, MailboxPickerMode::goTo));
    rig->scheduler.runUntilIdle();
    ASSERT_EQ(outcomes().size(), 1U);
    EXPECT_EQ(outcomes()[0].key, "g l");
    EXPECT_EQ(outcomes()[0].success, CommandSuccess::wentTo(*kestrova));
    // Held in a local because get_if returns a pointer into it.
    const sim::MailState state = rig->mail.model().state();
    const auto* viewer = std::get_if<sim::MailViewer>(&state.windows.front().content);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->shownMailbox, (std::vector<std::string>{"Home", "Projects", "Kestrova"}));
}

// Each row breaks the loading of a picker in its own way, so no pick is ever made. The engine has
// to close the picker by itself, end the session and report exactly one failure.
TEST_F(PickerSessionTest, AFailedLoadClosesThePickerAndReportsWhy) {
    const CommandFailure nothingSelected{FailureReason::nothingSelected, std::nullopt, false,
                                         FailureToast::selectMessageFirst()};
    const struct {
        const char* name;
        MailScenario scenario;
        std::uint16_t key;
        /// Mail's menus do not answer.
        bool hung;
        bool stringsKnown;
        CommandFailure expected;
    } cases[] = {
        {"Move to with nothing selected", MailScenario::defaultMail().selection(0), key::v, false, true,
         nothingSelected},
        {"Snooze with nothing selected", MailScenario::defaultMail().selection(0), key::b, false, true,
         nothingSelected},
        {"Move to without mailboxes", MailScenario::defaultMail(), key::v, false, true,
         CommandFailure{FailureReason::noMailboxes}},
        {"Copy to item missing", MailScenario::defaultMail().withoutIdentifier("Mail.menuBar.messageMenu.copyTo"),
         key::l, false, true,
         CommandFailure{FailureReason::menuItemMissing, "Mail.menuBar.messageMenu.copyTo"}},
        {"Mail not responding", MailScenario::defaultMail(), key::v, true, true,
         CommandFailure{FailureReason::mailNotResponding, std::nullopt, false, FailureToast::mailDidNotRespond()}},
        {"language unknown", MailScenario::defaultMail(), key::b, false, false,
         CommandFailure{FailureReason::mailLanguageUnknown}},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        start(example.scenario);
        // Only the row that expects noMailboxes empties the accounts. It has to happen after
        // start(), which builds a new Mail with its accounts in place.
        if (example.expected.reason == FailureReason::noMailboxes) {
            rig->mail.model().change([](sim::MailState& state) { state.accounts.clear(); });
        }
        if (!example.stringsKnown) {
            strings.reset();
        }
        if (example.hung) {
            const std::optional<sim::FakeAXNodeId> menuBar = rig->mail.facade().node("menubar");
            ASSERT_TRUE(menuBar);
            // Affects the menu bar's node alone. A call to it never returns by itself, so the
            // failure has to come from a time limit.
            rig->fake.setNodeLatency(*menuBar, std::numeric_limits<double>::infinity());
        }
        rig->type(example.key);
        ASSERT_EQ(outcomes().size(), 1U);
        EXPECT_FALSE(outcomes()[0].succeeded);
        EXPECT_EQ(outcomes()[0].failure, example.expected);
        EXPECT_FALSE(rig->pickers->isPresented());
        EXPECT_FALSE(rig->engine->pickerSession());
        // Undoes strings.reset() for the next row, since start() does not restore the strings.
        strings = MailStrings{"en", {{MailString::schedule, "Schedule"}}, {}};
    }
}

// Success and failure are compared separately: a row that fails still expects
// CommandSuccess::done() in success, and its reason and toast stand in failure. Without a target
// date, opening the sheet already counts as success.
TEST_F(PickerSessionTest, ASnoozePickRunsRemindMeWithinFourSecondsAndReportsItsOutcome) {
    const CommandFailure finishInMail{FailureReason::snoozeDialogNotRecognized, std::nullopt, false,
                                      FailureToast::finishInMail()};
    const struct {
        const char* name;
        Outcome answer;
        std::optional<double> target;
        bool succeeded;
        CommandSuccess success;
        std::optional<CommandFailure> failure;
    } cases[] = {
        {"scheduled", Outcome::scheduled(), snoozeTarget, true, CommandSuccess::snoozed(snoozeTarget), std::nullopt},
        {"date left to the user", Outcome::sheetOpened(), std::nullopt, true, CommandSuccess::remindMeSheetOpened(),
         std::nullopt},
        {"sheet left open", Outcome::leftOpen(FailureReason::snoozeDialogNotRecognized), snoozeTarget, false,
         CommandSuccess::done(), finishInMail},
        {"nothing selected", Outcome::failed(FailureReason::nothingSelected), snoozeTarget, false,
         CommandSuccess::done(),
         CommandFailure{FailureReason::nothingSelected, std::nullopt, false, FailureToast::selectMessageFirst()}},
        {"no sheet", Outcome::failed(FailureReason::snoozeDialogDidNotOpen), snoozeTarget, false,
         CommandSuccess::done(), CommandFailure{FailureReason::snoozeDialogDidNotOpen}},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        start(MailScenario::defaultMail());
        // Set after start(), which has just made a new script with the default answer. Its default
        // duration of 0.5 seconds fits well within the four seconds granted.
        snooze->answer = example.answer;
        rig->type(key::b);
        EXPECT_THAT(rig->pickers->offers(), ElementsAre(PickerContent::snooze()));
        rig->pickers->choose(PickerKind::snooze(), Pick::snooze(example.target, gregorian()));
        rig->scheduler.runUntilIdle();
        ASSERT_EQ(snooze->calls.size(), 1U);
        EXPECT_EQ(snooze->calls[0].target, example.target);
        EXPECT_EQ(snooze->calls[0].pid, rig->mail.pid());
        EXPECT_DOUBLE_EQ(snooze->calls[0].timeLeft, 4.0);
        ASSERT_EQ(outcomes().size(), 1U);
        EXPECT_EQ(outcomes()[0].command, Command::snooze);
        EXPECT_EQ(outcomes()[0].succeeded, example.succeeded);
        EXPECT_EQ(outcomes()[0].success, example.success);
        EXPECT_EQ(outcomes()[0].failure, example.failure);
    }
}

// The script takes 6 seconds, past its 4-second deadline, and would then answer scheduled.
// runUntilIdle() carries on beyond that, so a single timedOut outcome shows that the late answer
// was not reported as a second one.
TEST_F(PickerSessionTest, TheWatchdogEndsASnoozeThatOutlivesItAndItsLateResultIsDropped) {
    snooze->takes = 6;
    rig->type(key::b);
    rig->pickers->choose(PickerKind::snooze(), Pick::snooze(snoozeTarget, gregorian()));
    rig->scheduler.runUntilIdle();
    ASSERT_EQ(outcomes().size(), 1U);
    EXPECT_EQ(outcomes()[0].failure, (CommandFailure{FailureReason::timedOut, std::nullopt, false,
                                                     FailureToast::finishInMail()}));
    EXPECT_FALSE(rig->engine->pickerSession());
}

TEST_F(PickerSessionTest, TheWatchdogEndsAMoveInASlowMailWithTimedOut) {
    rig->type(key::v);
    // Fetched while Mail still answers at normal speed, because the picker has to load its
    // mailboxes before the slowdown begins.
    const std::optional<MailboxEntry> receipts = offered({"Home", "Receipts"});
    ASSERT_TRUE(receipts);
    // Each call now takes nearly its whole time-out: the look-up of the item alone outlasts the watchdog.
    rig->fake.setLatency(rig->mail.pid(), 0.45);
    rig->pickers->choose(moveKind, Pick::mailbox(*receipts, MailboxPickerMode::moveTo));
    rig->scheduler.runUntilIdle();
    ASSERT_EQ(outcomes().size(), 1U);
    EXPECT_EQ(outcomes()[0].failure, CommandFailure{FailureReason::timedOut});
    // The time runs out during the look-up of the menu item, before the move is carried out, so
    // the message has to be where it was.
    EXPECT_EQ(mailboxOf(selectedMessage), MailScenario::inbox());
}

} // namespace
} // namespace kestrova
