/*
 * Takes picker sessions from the key that opens a picker, through loading its content and the
 * user's pick, to the outcome of the command, over a simulated Mail. A session passes through the
 * phases loading, shown and acting, and has no phase once it is over. The fixture builds the rig;
 * tests type a key, choose or cancel through the scripted pickers, and run the scheduler to let
 * queued work and time-outs happen. Besides the successful picks, the cases cover failed loads,
 * the watchdog, sessions ended from outside in different phases, and picks that come early, twice
 * or with the wrong kind.
 */
#include "engine/mailengine/PickerSessions.hpp"

#include "engine/mailengine/MailEngine.hpp"
#include "support/engine/PickerSessionRig.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <unicode/gregocal.h>

namespace kestrova {
namespace {

using fixtures::MailEngineRig;
using sim::MailScenario;
using SnoozeDialog::Outcome;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace pickerKey {
inline constexpr std::uint16_t v = 9;
inline constexpr std::uint16_t l = 37;
inline constexpr std::uint16_t b = 11;
inline constexpr std::uint16_t g = 5;
} // namespace pickerKey

// The mode is part of the kind. The tests name the kind when they choose or cancel, and the pick
// carries a mode of its own, so the two can disagree; the last test relies on that.
const PickerKind moveKind = PickerKind::mailbox(MailboxPickerMode::moveTo);
const PickerKind copyKind = PickerKind::mailbox(MailboxPickerMode::copyTo);
const PickerKind goToKind = PickerKind::mailbox(MailboxPickerMode::goTo);

// Built once, on first use, and shared by the snooze picks. The lambda is there because the
// constructor needs a modifiable status variable, which a plain static initializer could not
// supply.
const icu::Calendar& gregorian() {
    static const icu::GregorianCalendar calendar = [] {
        UErrorCode status = U_ZERO_ERROR;
        return icu::GregorianCalendar(*icu::TimeZone::getGMT(), status);
    }();
    return calendar;
}

constexpr double snoozeTarget = 1'790'000'000;

/// The user picks through `rig->pickers`.
struct PickerSessionTest : ::testing::Test {
    void SetUp() override { start(MailScenario::defaultMail()); }

    // Replaces the whole simulated world, so a test may call it again for another scenario or for
    // each row of a table. The new rig is built before the old one is destroyed, and both raw
    // pointers are then set anew. References into the old rig, such as one to its outcomes, are
    // invalid afterwards; values copied out of it, such as a MailboxEntry, can still be used.
    void start(const MailScenario& scenario) {
        session = std::make_unique<fixtures::PickerSessionRig>(scenario);
        rig = &session->rig;
        snooze = session->snooze.get();
    }
    std::optional<MailboxEntry> offered(const std::vector<std::string>& displayPath) const {
        return session->offered(displayPath);
    }
    std::vector<std::string> mailboxOf(const std::string& messageId) const {
        return session->mailboxOf(messageId);
    }
    const std::vector<CommandOutcome>& outcomes() const { return session->outcomes(); }
    void slowMenus() { session->slowMenus(); }

    // Owns everything the two pointers below refer to, so they are valid just until the next
    // start().
    std::unique_ptr<fixtures::PickerSessionRig> session;
    MailEngineRig* rig = nullptr;
    fixtures::ScriptedSnooze* snooze = nullptr;
};

/// Selected in the default Mail.
const std::string pickedMessage = "<plan-3@home.example>";

TEST_F(PickerSessionTest, MoveToOffersMailsMailboxesAndMovesTheSelectionToThePickedOne) {
    rig->type(pickerKey::v);
    ASSERT_EQ(rig->pickers->presentations().size(), 1U);
    EXPECT_EQ(rig->pickers->presentations()[0].kind, moveKind);
    EXPECT_EQ(rig->pickers->presentations()[0].mailPid, rig->mail.pid());
    EXPECT_TRUE(rig->pickers->presentations()[0].mailWindowFrame.has_value());
    // The picked entry is taken from the content the picker was offered, so this also proves that
    // the load has delivered the mailboxes.
    const std::optional<MailboxEntry> receipts = offered({"Home", "Receipts"});
    ASSERT_TRUE(receipts);
    EXPECT_TRUE(offered({"Work", "Clients"}));

    ASSERT_TRUE(rig->pickers->choose(moveKind, Pick::mailbox(*receipts, MailboxPickerMode::moveTo)));
    rig->scheduler.runUntilIdle();
    EXPECT_EQ(mailboxOf(pickedMessage), (std::vector<std::string>{"Home", "Receipts"}));
    ASSERT_EQ(outcomes().size(), 1U);
    const CommandOutcome& outcome = outcomes()[0];
    EXPECT_EQ(outcome.command, Command::moveTo);
    EXPECT_EQ(outcome.key, "v");
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.success, CommandSuccess::moved(*receipts));
    // The window frame in the outcome equals the one handed over when the picker was presented.
    EXPECT_EQ(outcome.mailWindowFrame, rig->pickers->presentations()[0].mailWindowFrame);
    // A finished session has to give up its phase and the gate's pending command alike; each is
    // checked because one could be left behind without the other.
    EXPECT_EQ(session->phase(), std::nullopt);
    EXPECT_FALSE(rig->engine->gate().hasPendingCommand());
}

TEST_F(PickerSessionTest, AMoveReportsTheRowsItMovedAndWhatIsLeftInTheInbox) {
    // Replaces the world from SetUp with one in which two conversations are selected, the count
    // expected in the facts below.
    start(MailScenario::defaultMail().selection(2));
    // The settings are changed on a copy and put back whole, so the other values stay as they
    // were. This has to happen before the key is typed, so that the command runs with inbox zero
    // mode on.
    KestrovaSettings settings = rig->engine->settings();
    settings.inboxZeroMode = true;
    rig->engine->setSettings(settings);
    rig->type(pickerKey::v);
    const std::optional<MailboxEntry> receipts = offered({"Home", "Receipts"});
    ASSERT_TRUE(receipts);
    rig->pickers->choose(moveKind, Pick::mailbox(*receipts, MailboxPickerMode::moveTo));
    rig->scheduler.runUntilIdle();
    ASSERT_EQ(outcomes().size(), 1U);
    EXPECT_EQ(outcomes()[0].facts.selection, (SelectionCount{2, SelectionUnit::conversations}));
    // Just the presence of the number is checked, so the test does not depend on how many messages
    // the default inbox holds.
    EXPECT_TRUE(outcomes()[0].facts.inboxRemaining.has_value());
}

TEST_F(PickerSessionTest, CopyToCopiesAndLeavesTheMessageWhereItWas) {
    rig->type(pickerKey::l);
    const std::optional<MailboxEntry> clients = offered({"Work", "Clients"});
    ASSERT_TRUE(clients);
    rig->pickers->choose(copyKind, Pick::mailbox(*clients, MailboxPickerMode::copyTo));
    rig->scheduler.runUntilIdle();
    // The original must still be in the inbox; this is what tells a copy from a move, which would
    // put the same message in the picked mailbox.
    EXPECT_EQ(mailboxOf(pickedMessage), MailScenario::inbox());
    ASSERT_EQ(outcomes().size(), 1U);
    EXPECT_EQ(outcomes()[0].success, CommandSuccess::copied(*clients));
}

TEST_F(PickerSessionTest, GoToMailboxShowsThePickedMailboxThroughTheSidebar) {
    // The two strokes make one command, reported with the key "g l". On its own, l opens the Copy
    // to picker, as in the test above, so the first stroke must still count when the second
    // arrives.
    rig->typeAhead(pickerKey::g);
    rig->type(pickerKey::l);
    const std::optional<MailboxEntry> kestrova = offered({"Home", "Projects", "Kestrova"});
    ASSERT_TRUE(kestrova);
    rig->pickers->choose(goToKind, Pick::mailbox(*kestrova, MailboxPickerMode::goTo));
    rig->scheduler.runUntilIdle();
    ASSERT_EQ(outcomes().size(), 1U);
    EXPECT_EQ(outcomes()[0].key, "g l");
    EXPECT_EQ(outcomes()[0].success, CommandSuccess::wentTo(*kestrova));
    const sim::MailState state = rig->mail.model().state();
    // The pointer is null when the front window shows something other than a viewer; the assertion
    // turns that into a failure before it is dereferenced.
    const auto* viewer = std::get_if<sim::MailViewer>(&state.windows.front().content);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->shownMailbox, (std::vector<std::string>{"Home", "Projects", "Kestrova"}));
}

TEST_F(PickerSessionTest, AFailedLoadClosesThePickerAndReportsWhy) {
    // Shared by the Move to and Snooze rows, which must fail alike when nothing is selected, with
    // the same toast.
    const CommandFailure nothingSelected{FailureReason::nothingSelected, std::nullopt, false,
                                         FailureToast::selectMessageFirst()};
    const struct {
        const char* name;
        MailScenario scenario;
        std::uint16_t key;
        /// Mail's menus do not answer.
        bool hung;
        // Compared as a whole, so the toast and the missing identifier count as well as the
        // reason. Rows that give just a reason expect the defaults in the other fields.
        CommandFailure expected;
    } cases[] = {
        {"Move to with nothing selected", MailScenario::defaultMail().selection(0), pickerKey::v, false,
         nothingSelected},
        {"Snooze with nothing selected", MailScenario::defaultMail().selection(0), pickerKey::b, false,
         nothingSelected},
        {"Move to without mailboxes", MailScenario::defaultMail(), pickerKey::v, false,
         CommandFailure{FailureReason::noMailboxes}},
        {"Copy to item missing",
         MailScenario::defaultMail().withoutIdentifier("Mail.menuBar.messageMenu.copyTo"), pickerKey::l,
         false, CommandFailure{FailureReason::menuItemMissing, "Mail.menuBar.messageMenu.copyTo"}},
        {"Mail not responding", MailScenario::defaultMail(), pickerKey::v, true,
         CommandFailure{FailureReason::mailNotResponding, std::nullopt, false,
                        FailureToast::mailDidNotRespond()}},
        {"language unknown",
         MailScenario::defaultMail().withoutIdentifier("Mail.menuBar.messageMenu.archive"), pickerKey::b,
         false, CommandFailure{FailureReason::mailLanguageUnknown}},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        // A fresh world for each row keeps the outcome count at one and stops a missing identifier
        // or a hung menu bar from reaching the next row.
        start(example.scenario);
        // The expected reason doubles as the switch for this set-up: the row starts from the
        // default Mail, and its accounts are emptied in the model before the key is typed.
        if (example.expected.reason == FailureReason::noMailboxes) {
            rig->mail.model().change([](sim::MailState& state) { state.accounts.clear(); });
        }
        if (example.hung) {
            const std::optional<sim::FakeAXNodeId> menuBar = rig->mail.facade().node("menubar");
            ASSERT_TRUE(menuBar);
            // With an endless latency the menu bar does not answer at all, so the load can end
            // only by giving up on the call. The node has to be looked up first, since latency is
            // set per node.
            rig->fake.setNodeLatency(*menuBar, std::numeric_limits<double>::infinity());
        }
        rig->type(example.key);
        ASSERT_EQ(outcomes().size(), 1U);
        EXPECT_FALSE(outcomes()[0].succeeded);
        EXPECT_EQ(outcomes()[0].failure, example.expected);
        // The picker must not stay open after a failed load, and the session must be over, with
        // the failure as its single outcome.
        EXPECT_FALSE(rig->pickers->isPresented());
        EXPECT_EQ(session->phase(), std::nullopt);
    }
}

TEST_F(PickerSessionTest, ASnoozePickRunsRemindMeWithinFourSecondsAndReportsItsOutcome) {
    // The text for the user asks them to finish in Mail, since in this case the sheet is still
    // open there.
    const CommandFailure finishInMail{FailureReason::snoozeDialogNotRecognized, std::nullopt, false,
                                      FailureToast::finishInMail()};
    const struct {
        const char* name;
        Outcome answer;
        // Empty when the user leaves the date to Mail's sheet. The same value goes into the pick
        // and is expected in the workflow's call, so an empty target must arrive empty and not as
        // some default date.
        std::optional<double> target;
        bool succeeded;
        CommandSuccess success;
        std::optional<CommandFailure> failure;
    } cases[] = {
        {"scheduled", Outcome::scheduled(), snoozeTarget, true, CommandSuccess::snoozed(snoozeTarget),
         std::nullopt},
        {"date left to the user", Outcome::sheetOpened(), std::nullopt, true,
         CommandSuccess::remindMeSheetOpened(), std::nullopt},
        {"sheet left open", Outcome::leftOpen(FailureReason::snoozeDialogNotRecognized), snoozeTarget, false,
         CommandSuccess::done(), finishInMail},
        {"nothing selected", Outcome::failed(FailureReason::nothingSelected), snoozeTarget, false,
         CommandSuccess::done(),
         CommandFailure{FailureReason::nothingSelected, std::nullopt, false,
                        FailureToast::selectMessageFirst()}},
        {"no sheet", Outcome::failed(FailureReason::snoozeDialogDidNotOpen), snoozeTarget, false,
         CommandSuccess::done(), CommandFailure{FailureReason::snoozeDialogDidNotOpen}},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        start(MailScenario::defaultMail());
        // Set before the pick is made, because the workflow runs while the scheduler drains after
        // it.
        snooze->answer = example.answer;
        rig->type(pickerKey::b);
        // The snooze picker gets one offer, with its own content and no list of mailboxes.
        EXPECT_THAT(rig->pickers->offers(), ElementsAre(PickerContent::snooze()));
        rig->pickers->choose(PickerKind::snooze(), Pick::snooze(example.target, gregorian()));
        rig->scheduler.runUntilIdle();
        ASSERT_EQ(snooze->calls.size(), 1U);
        EXPECT_EQ(snooze->calls[0].target, example.target);
        EXPECT_EQ(snooze->calls[0].pid, rig->mail.pid());
        // The workflow still has its full four seconds when it is called. Time spent in the
        // simulation between the start of the allowance and this call would make the number
        // smaller.
        EXPECT_DOUBLE_EQ(snooze->calls[0].timeLeft, 4.0);
        ASSERT_EQ(outcomes().size(), 1U);
        EXPECT_EQ(outcomes()[0].command, Command::snooze);
        EXPECT_EQ(outcomes()[0].succeeded, example.succeeded);
        // A failed outcome carries the plain done value here, so success means something only
        // after succeeded has been looked at.
        EXPECT_EQ(outcomes()[0].success, example.success);
        EXPECT_EQ(outcomes()[0].failure, example.failure);
    }
}

TEST_F(PickerSessionTest, TheWatchdogEndsASnoozeThatOutlivesItAndItsLateResultIsDropped) {
    // Longer than the four seconds the workflow is given, so its result comes after the session
    // has ended. The scheduler is drained past that moment, and a count of one outcome shows that
    // the late result added none.
    snooze->takes = 6;
    rig->type(pickerKey::b);
    rig->pickers->choose(PickerKind::snooze(), Pick::snooze(snoozeTarget, gregorian()));
    rig->scheduler.runUntilIdle();
    ASSERT_EQ(outcomes().size(), 1U);
    EXPECT_EQ(outcomes()[0].failure,
              (CommandFailure{FailureReason::timedOut, std::nullopt, false, FailureToast::finishInMail()}));
    EXPECT_EQ(session->phase(), std::nullopt);
}

TEST_F(PickerSessionTest, TheWatchdogEndsAMoveInASlowMailWithTimedOut) {
    rig->type(pickerKey::v);
    const std::optional<MailboxEntry> receipts = offered({"Home", "Receipts"});
    ASSERT_TRUE(receipts);
    // Each call now takes nearly its whole time-out: the look-up of the item alone outlasts the watchdog.
    rig->fake.setLatency(rig->mail.pid(), 0.45);
    rig->pickers->choose(moveKind, Pick::mailbox(*receipts, MailboxPickerMode::moveTo));
    rig->scheduler.runUntilIdle();
    ASSERT_EQ(outcomes().size(), 1U);
    EXPECT_EQ(outcomes()[0].failure, CommandFailure{FailureReason::timedOut});
    // The time-out must come before anything was moved, so the message is still where it started.
    EXPECT_EQ(mailboxOf(pickedMessage), MailScenario::inbox());
}

// Counts the accessibility calls made from the queue that reads content for pickers. The queue is
// matched by its label, so if the engine's label changes, this must follow: otherwise the count is
// zero whatever was read, and the test that expects zero proves nothing.
std::size_t picksQueueCalls(const sim::FakeAX& fake) {
    const auto calls = fake.callLog();
    return static_cast<std::size_t>(
        std::count_if(calls.begin(), calls.end(),
                      [](const sim::FakeAXCall& call) { return call.queue == "Kestrova.picks"; }));
}

// Whatever ends the session from outside must leave nothing behind: no outcome, phase, open picker
// or pending command. Each row names the phase in which the act has to strike.
TEST_F(PickerSessionTest, CancellingDismissingOrResettingInAnyPhaseEndsTheSessionWithoutAnOutcome) {
    using Phase = PickerSession::Phase;
    enum class Act { cancel, dismiss, restart, turnOff, stop, mailQuits };
    const struct {
        const char* name;
        Phase phase;
        Act act;
    } cases[] = {
        {"cancelled while loading", Phase::loading, Act::cancel},
        {"dismissed while loading", Phase::loading, Act::dismiss},
        {"restarted while loading", Phase::loading, Act::restart},
        {"cancelled when shown", Phase::shown, Act::cancel},
        {"dismissed when shown", Phase::shown, Act::dismiss},
        {"turned off when shown", Phase::shown, Act::turnOff},
        {"stopped when shown", Phase::shown, Act::stop},
        {"restarted while acting", Phase::acting, Act::restart},
        {"turned off while acting", Phase::acting, Act::turnOff},
        {"Mail quit while acting", Phase::acting, Act::mailQuits},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        start(MailScenario::defaultMail());
        // Recorded at the moment of the act and compared at the end, so a row whose timing has
        // drifted into another phase fails instead of testing the wrong thing. It stays empty if
        // the act did not run.
        std::optional<Phase> phaseSeen;
        const auto act = [this, &example, &phaseSeen] {
            phaseSeen = session->phase();
            switch (example.act) {
            case Act::cancel:
                rig->pickers->cancel(moveKind);
                break;
            case Act::dismiss:
                rig->pickers->dismiss();
                break;
            case Act::restart:
                rig->restart();
                break;
            case Act::turnOff: {
                KestrovaSettings off = rig->engine->settings();
                off.isEnabled = false;
                rig->engine->setSettings(off);
                break;
            }
            case Act::stop:
                rig->engine->stop();
                break;
            case Act::mailQuits:
                rig->life.quit();
                break;
            }
        };
        // The act comes while Mail is still being read for the picker or acted on.
        const auto actSoon = [this, act] {
            // 0.05 seconds fall inside the slowed load or move. The function is queued by copy,
            // while the variables it refers to live until the scheduler has been drained below.
            rig->scheduler.mainQueue()->asyncAfter(Duration::seconds(0.05), act);
        };
        // Must come before the key: with quick menus the load could be over before the delayed act
        // runs.
        slowMenus();
        // Queued ahead of the key, because typing also runs the load to its end, and an act queued
        // afterwards would find the picker already shown.
        if (example.phase == Phase::loading) {
            actSoon();
        }
        rig->type(pickerKey::v);
        // Typing has let the load finish, so the act can be called directly here without a delay.
        if (example.phase == Phase::shown) {
            act();
        }
        if (example.phase == Phase::acting) {
            const std::optional<MailboxEntry> receipts = offered({"Home", "Receipts"});
            ASSERT_TRUE(receipts);
            // Queued just before the pick, so the delay counts from the start of the move and not
            // from the load.
            actSoon();
            rig->pickers->choose(moveKind, Pick::mailbox(*receipts, MailboxPickerMode::moveTo));
        }
        rig->scheduler.runUntilIdle();
        EXPECT_EQ(phaseSeen, example.phase);
        EXPECT_THAT(outcomes(), IsEmpty());
        EXPECT_EQ(session->phase(), std::nullopt);
        EXPECT_FALSE(rig->pickers->isPresented());
        EXPECT_FALSE(rig->engine->gate().hasPendingCommand());
        if (example.phase == Phase::loading) {
            EXPECT_THAT(rig->pickers->offers(), IsEmpty()) << "content read for an ended session";
        }
    }
}

TEST_F(PickerSessionTest, APickerOfTheSameKindAlreadyOpenEndsTheNewSessionQuietlyBeforeAnythingIsRead) {
    bool answered = false;
    // Opens a Copy to picker outside any session. The key below asks for Move to, yet both are
    // mailbox pickers and so count as the same kind despite their different modes.
    rig->pickers->present(copyKind, rig->mail.pid(), std::nullopt,
                          [&answered](std::optional<Pick>) { answered = true; });
    // Cleared after the picker is open and before the key, so the count of zero below covers just
    // what the key caused.
    rig->fake.clearCallLog();
    rig->type(pickerKey::v);
    EXPECT_EQ(session->phase(), std::nullopt);
    EXPECT_FALSE(rig->engine->gate().hasPendingCommand());
    EXPECT_THAT(outcomes(), IsEmpty());
    EXPECT_THAT(rig->pickers->offers(), IsEmpty());
    EXPECT_EQ(picksQueueCalls(rig->fake), 0U);
    EXPECT_FALSE(answered) << "the open picker stays as it was";
}

TEST_F(PickerSessionTest, APickMadeWhileLoadingIsActedOnAndTheLateContentIsDropped) {
    // This first session serves to obtain an entry, since a picker that is still loading has no
    // content to pick from. The entry is a copy and outlives the world that start() replaces.
    rig->type(pickerKey::v);
    const std::optional<MailboxEntry> receipts = offered({"Home", "Receipts"});
    ASSERT_TRUE(receipts);
    start(MailScenario::defaultMail());
    slowMenus();
    // typeAhead leaves the scheduler to the test, which runs it for 0.1 seconds. The slowed menus
    // are still being read then, as the phase check confirms.
    rig->typeAhead(pickerKey::v);
    rig->scheduler.runUntil(rig->scheduler.now() + 0.1);
    ASSERT_EQ(session->phase(), PickerSession::Phase::loading);
    rig->pickers->choose(moveKind, Pick::mailbox(*receipts, MailboxPickerMode::moveTo));
    rig->scheduler.runUntilIdle();
    // The load ends after the pick, and its content must not reach a picker that has been
    // answered.
    EXPECT_THAT(rig->pickers->offers(), IsEmpty());
    ASSERT_EQ(outcomes().size(), 1U);
    EXPECT_EQ(outcomes()[0].success, CommandSuccess::moved(*receipts));
}

TEST_F(PickerSessionTest, APickOfAnotherKindOrASecondPickChangesNothing) {
    rig->type(pickerKey::v);
    const std::optional<MailboxEntry> receipts = offered({"Home", "Receipts"});
    ASSERT_TRUE(receipts);
    rig->pickers->choose(moveKind, Pick::mailbox(*receipts, MailboxPickerMode::moveTo));
    // The session is acting as soon as the pick is made, before the scheduler runs, so a second
    // answer has no gap in which it could start another move.
    ASSERT_EQ(session->phase(), PickerSession::Phase::acting);
    rig->pickers->answerAgain(Pick::mailbox(*receipts, MailboxPickerMode::moveTo));
    rig->scheduler.runUntilIdle();
    EXPECT_EQ(outcomes().size(), 1U) << "the second pick while acting is ignored";

    rig->type(pickerKey::l);
    // The open picker is asked by its own kind, Copy to, but the answer it gives is a move. The
    // outcome count stays at one, from the earlier move, so the mismatch neither copies nor moves
    // nor reports a failure.
    rig->pickers->choose(copyKind, Pick::mailbox(*receipts, MailboxPickerMode::moveTo));
    rig->scheduler.runUntilIdle();
    EXPECT_EQ(session->phase(), std::nullopt);
    EXPECT_EQ(outcomes().size(), 1U) << "a move pick ends a Copy to session without an outcome";
}

} // namespace
} // namespace kestrova
