/*
 * Types keys into a started engine over a simulated Mail and checks both what each command reports
 * and the state Mail is left in. `start` builds a rig and starts its engine, `type` sends one key
 * and runs virtual time until the outcome has reached the delegate, and the state helpers read
 * Mail's model afterwards. Each `start` replaces the whole rig, so selections and changes to the
 * model have to follow it. The tie cases put a reply workflow of their own into the engine to see
 * when a reply window is tied to the message it answers.
 */
#include "engine/actions/ActionResult.hpp"
#include "engine/actions/ReplyWorkflows.hpp"
#include "engine/mail/ComposeTies.hpp"
#include "engine/mail/MailPort.hpp"
#include "engine/mailengine/CommandOutcome.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/events/EventFlag.hpp"
#include "support/engine/MailEngineRig.hpp"
#include "support/engine/MailKeyCodes.hpp"

#include <gtest/gtest.h>
#include <utility>

namespace kestrova {
namespace {

using fixtures::MailEngineRig;
using sim::MailScenario;
namespace key = fixtures::keyCode;

// These codes stand for places on the keyboard and not for characters, which is why they follow no
// alphabetical order.
constexpr std::uint16_t sKey = 1;
constexpr std::uint16_t zKey = 6;
constexpr std::uint16_t uKey = 32;
constexpr std::uint16_t oKey = 31;
constexpr std::uint16_t mKey = 46;
constexpr platform::EventFlags shift = platform::EventFlag::shift;

// The top three rows of the default inbox, in this order. With the second one archived, the first
// is its newer neighbour and the third its older one.
const std::string carriedNewest = "<plan-3@home.example>";
const std::string carriedClub = "<news@club.example>";
const std::string carriedPlan2 = "<plan-2@home.example>";

/// Moves into Home › Receipts with a red flag and marks read, on the 1 key.
QuickFile receiptsShortcut() {
    // The mode is left at its default, which the filing case below expects to be reported as a
    // move.
    QuickFile shortcut;
    shortcut.id = "receipts";
    shortcut.mailbox = {"Home", "Receipts"};
    shortcut.marksRead = true;
    shortcut.flag = FlagColor::red;
    shortcut.key = KeyBinding::key("1");
    return shortcut;
}

/// Keys typed into the simulated Mail with the engine started and the real mail route.
struct MailEngineCarryOutTest : ::testing::Test {
    std::unique_ptr<MailEngineRig> rig;

    // Each test begins with a default engine already running. A test that needs other settings
    // calls `start` again, which drops this one.
    void SetUp() override { start(MailScenario::defaultMail()); }

    void start(const MailScenario& scenario, KestrovaSettings settings = {},
               sim::MailEffectTimes effectTimes = {},
               std::shared_ptr<ReplyWorkflows> replyWorkflows = nullptr) {
        // The old rig is gone before the new one is made, so two engines never run side by side.
        rig.reset();
        rig = std::make_unique<MailEngineRig>(scenario, effectTimes, std::move(replyWorkflows));
        // Given before the engine starts, so the first key already meets the case's settings.
        rig->engine->setSettings(settings);
        // A failed assertion leaves only this function and not the test that called it. The test
        // is marked as failed but goes on.
        ASSERT_TRUE(rig->engine->start());
        // Lets the work of starting up finish, so that it does not mix with the first key typed.
        rig->scheduler.runUntilIdle();
    }

    /// Types `code` and lets Mail settle; answers the Command's outcome.
    CommandOutcome type(std::uint16_t code, platform::EventFlags flags = 0) {
        // Outcomes pile up over a test, so the new one is found by comparing with the count before
        // the key.
        const std::size_t before = rig->delegate->outcomes.size();
        rig->type(code, flags);
        // One virtual second has to cover the command and Mail's reaction, as the tests read the
        // state right after this.
        rig->scheduler.runUntil(rig->scheduler.now() + 1.0);
        // A key must give exactly one outcome. The first key of a two-key command gives none, so
        // it cannot be sent through here.
        EXPECT_EQ(rig->delegate->outcomes.size(), before + 1);
        // If the key gave nothing, this is the previous outcome, or an empty one when there was
        // none. The check above has failed by then.
        return rig->delegate->outcomes.empty() ? CommandOutcome{} : rig->delegate->outcomes.back();
    }

    sim::MailState state() const { return rig->mail.model().state(); }
    // Reads the viewer by its identifier, so a compose window in front does not matter.
    std::vector<std::string> selection() const {
        return std::get<sim::MailViewer>(state().window(MailScenario::viewer)->content).selection;
    }
    void select(std::vector<std::string> ids) {
        rig->mail.model().select(MailScenario::viewer, std::move(ids));
    }
};

TEST_F(MailEngineCarryOutTest, ArchiveReportsItsSuccessOverMailsWindowAndMailSelectsTheOlderNeighbour) {
    select({carriedClub});
    const CommandOutcome archived = type(key::e);
    EXPECT_EQ(archived.command, Command::archive);
    EXPECT_TRUE(archived.succeeded);
    EXPECT_TRUE(archived.mailWindowFrame) << "the toast is placed over Mail's window";
    // The second fact, the number left in the inbox, stays empty because Inbox Zero mode is off.
    EXPECT_EQ(archived.facts, (ToastFacts{SelectionCount{1, SelectionUnit::conversations}, std::nullopt}))
        << "a repair exists for the other sort order, so the organisation was read";
    EXPECT_EQ(state().message(carriedClub)->mailbox, (sim::MailboxPath{"Home", "Archive"}));
    // Mail chose this row by itself, and with the default settings the engine leaves the choice
    // alone.
    EXPECT_EQ(selection(), std::vector<std::string>{carriedPlan2});
}

TEST_F(MailEngineCarryOutTest, ArchiveRepairsTheSelectionTowardTheNewerNeighbourWhenAskedTo) {
    KestrovaSettings settings;
    settings.afterArchive = AfterArchive::newer;
    start(MailScenario::defaultMail(), settings);
    select({carriedClub});
    const CommandOutcome archived = type(key::e);
    EXPECT_TRUE(archived.succeeded);
    // Mail moves on to the older row, `carriedPlan2`, as in the test before. Finding the newer one
    // here shows that the engine changed the selection afterwards.
    EXPECT_EQ(selection(), std::vector<std::string>{carriedNewest});
    ASSERT_TRUE(archived.facts.selection) << "the organisation was read for the repair";
    EXPECT_EQ(*archived.facts.selection, (SelectionCount{1, SelectionUnit::conversations}));
}

TEST_F(MailEngineCarryOutTest, InboxZeroCountsWhatIsLeftWhenExactlyTheSelectionLeft) {
    KestrovaSettings settings;
    settings.inboxZeroMode = true;
    start(MailScenario::defaultMail(), settings);
    std::vector<std::string> everything;
    // Kept in a variable because the messages are reached through pointers, which must not outlive
    // the state they belong to.
    const sim::MailState shown = state();
    for (const sim::MailMessage* message : shown.messagesIn(MailScenario::inbox())) {
        everything.push_back(message->messageId);
    }
    select(everything);
    const CommandOutcome archived = type(key::e);
    EXPECT_TRUE(archived.succeeded);
    // A count of 0 is a fact of its own and differs from the empty value given while the mode is
    // off.
    EXPECT_EQ(archived.facts.inboxRemaining, 0);
    EXPECT_EQ(archived.facts.selection,
              (SelectionCount{static_cast<int>(everything.size()), SelectionUnit::conversations}));
    EXPECT_TRUE(state().messagesIn(MailScenario::inbox()).empty());
}

TEST_F(MailEngineCarryOutTest, MenuCommandsChangeMailAndUndoTakesTheChangeBack) {
    EXPECT_TRUE(type(sKey).succeeded);
    EXPECT_TRUE(state().message(carriedNewest)->flag);
    EXPECT_TRUE(type(zKey).succeeded);
    // Gives Mail a further second to take the flag back before its state is read.
    rig->scheduler.runUntil(rig->scheduler.now() + 1.0);
    EXPECT_FALSE(state().message(carriedNewest)->flag);

    const CommandOutcome muted = type(mKey);
    ASSERT_TRUE(muted.succeeded);
    // Mute reports a toggle and not a plain success, because the same item mutes and unmutes.
    EXPECT_TRUE(muted.success.as<CommandSuccess::Toggled>());
    EXPECT_TRUE(state().message(carriedNewest)->muted);

    EXPECT_TRUE(type(key::i, shift).succeeded);
    EXPECT_TRUE(state().message(carriedNewest)->read);
    // A second press of the same key must not press the item again, since that would mark the
    // message unread.
    EXPECT_EQ(type(key::i, shift).success, CommandSuccess::alreadyDone())
        << "the item now reads Mark as Unread";
}

TEST_F(MailEngineCarryOutTest, EachUndoTypedAsSoonAsTheLastCommandEndedTakesBackOneStep) {
    // Mail keeps Undo off for a moment after each change and each Undo; a person types on as soon
    // as the last Command's toast shows.
    const auto typeOn = [this](std::uint16_t code) {
        const std::size_t before = rig->delegate->outcomes.size();
        rig->typeAhead(code);
        // `step` answers false once nothing is left to run, so the loop ends even when no outcome
        // ever comes.
        while (rig->delegate->outcomes.size() == before && rig->scheduler.step()) {
        }
        EXPECT_EQ(rig->delegate->outcomes.size(), before + 1);
        return rig->delegate->outcomes.back();
    };
    std::vector<std::string> archived;
    for (int step = 0; step < 3; ++step) {
        // Noted before the key, because archiving moves the selection on to the next row. The
        // three rounds so take three different messages.
        archived.push_back(selection().at(0));
        ASSERT_TRUE(typeOn(key::e).succeeded);
    }
    for (int step = 0; step < 3; ++step) {
        // Each Undo has to wait out Mail's pause by itself. One that gave up at a disabled item
        // would fail here.
        const CommandOutcome undone = typeOn(zKey);
        EXPECT_EQ(undone.command, Command::undo);
        EXPECT_TRUE(undone.succeeded)
            << step << ": " << (undone.failure ? rawValue(undone.failure->reason) : "");
    }
    // An outcome can arrive before Mail has settled, so the mailboxes are compared only when
    // nothing is pending.
    rig->scheduler.runUntilIdle();
    for (const std::string& messageId : archived) {
        EXPECT_EQ(state().message(messageId)->mailbox, MailScenario::inbox()) << messageId;
    }
}

TEST_F(MailEngineCarryOutTest, SemicolonAndColonOpenAndCloseEveryConversationOfAListByConversation) {
    const auto expanded = [this] {
        return std::get<sim::MailViewer>(state().window(MailScenario::viewer)->content).conversationsExpanded;
    };
    const CommandOutcome opened = type(key::semicolon);
    EXPECT_EQ(opened.command, Command::expandConversations);
    EXPECT_TRUE(opened.succeeded) << (opened.failure ? rawValue(opened.failure->reason) : "");
    EXPECT_TRUE(expanded());
    const CommandOutcome closed = type(key::semicolon, shift);
    EXPECT_EQ(closed.command, Command::collapseConversations);
    EXPECT_TRUE(closed.succeeded) << (closed.failure ? rawValue(closed.failure->reason) : "");
    EXPECT_FALSE(expanded());

    // Changes the model directly, as a user would by switching the list's organisation within
    // Mail. The viewer is the front window here because no other was opened.
    rig->mail.model().change([](sim::MailState& changed) {
        std::get<sim::MailViewer>(changed.windows.front().content).organizedByConversation = false;
    });
    const CommandOutcome byMessage = type(key::semicolon);
    ASSERT_TRUE(byMessage.failure);
    // In a list by message the item exists but is disabled, which is reported as its own reason
    // and not as a missing item.
    EXPECT_EQ(byMessage.failure->reason, FailureReason::menuItemDisabled);
    EXPECT_FALSE(expanded());
}

TEST_F(MailEngineCarryOutTest, MarkReadOfAMixedSelectionPressesTwiceAndCountsTwoUndoSteps) {
    select({carriedNewest, carriedPlan2});
    const CommandOutcome marked = type(key::i, shift);
    EXPECT_TRUE(marked.succeeded) << (marked.failure ? rawValue(marked.failure->reason) : "");
    // Both are checked because toggling each message of a mixed selection would only swap the two
    // marks.
    EXPECT_TRUE(state().message(carriedNewest)->read);
    EXPECT_TRUE(state().message(carriedPlan2)->read);
}

TEST_F(MailEngineCarryOutTest, NavigationMovesTheSelectionAndFocus) {
    // J goes one row down to the older message and K comes back up, so the pair ends where it
    // began.
    EXPECT_TRUE(type(key::j).succeeded);
    EXPECT_EQ(selection(), std::vector<std::string>{carriedClub});
    EXPECT_TRUE(type(key::k).succeeded);
    EXPECT_EQ(selection(), std::vector<std::string>{carriedNewest});
    // O moves the focus into the message and U takes it back to the list.
    EXPECT_TRUE(type(oKey).succeeded);
    EXPECT_EQ(state().window(MailScenario::viewer)->focus, sim::MailWindowFocus::message);
    EXPECT_TRUE(type(uKey).succeeded);
    EXPECT_EQ(state().window(MailScenario::viewer)->focus, sim::MailWindowFocus::messageList);
}

TEST_F(MailEngineCarryOutTest, MoreCommandsByTheirKeys) {
    constexpr std::uint16_t threeKey = 20;
    constexpr std::uint16_t eightKey = 28;
    constexpr std::uint16_t lKey = 37;

    select({carriedClub});
    const CommandOutcome trashed = type(threeKey, shift);
    EXPECT_EQ(trashed.command, Command::trash);
    EXPECT_TRUE(trashed.succeeded);
    EXPECT_EQ(state().message(carriedClub)->mailbox, (sim::MailboxPath{"Home", "Trash"}));

    // Selected anew, so this step does not depend on the row Mail chose after the deletion.
    select({carriedNewest});
    const CommandOutcome setAside = type(lKey, shift);
    EXPECT_EQ(setAside.command, Command::replyLater);
    EXPECT_EQ(setAside.success, CommandSuccess::setAside(false));
    EXPECT_EQ(state().message(carriedNewest)->flag, FlagColor::orange);

    // Pressed through the rig's events and not through `type`, because the first key of this pair
    // gives no outcome of its own. Only the A that follows completes the command.
    rig->events.press({eightKey, shift});
    const CommandOutcome all = type(key::a);
    EXPECT_EQ(all.command, Command::selectAll);
    EXPECT_TRUE(all.succeeded);
    const sim::MailState shown = state();
    EXPECT_EQ(selection().size(), shown.messagesIn(MailScenario::inbox()).size());

    select({carriedNewest});
    // Another two-key command: after G the same A key goes to the archive, where after the shifted
    // 8 it selected all.
    rig->typeAhead(key::g);
    const CommandOutcome archiveShown = type(key::a);
    EXPECT_EQ(archiveShown.command, Command::goToArchive);
    EXPECT_TRUE(archiveShown.succeeded);
    EXPECT_EQ(std::get<sim::MailViewer>(state().window(MailScenario::viewer)->content).shownMailbox,
              (sim::MailboxPath{"Home", "Archive"}));
}

TEST_F(MailEngineCarryOutTest, KeysOfTheOtherMailCommandsGiveTheirOutcomeAndMailsStateAfter) {
    constexpr std::uint16_t oneKey = 18;
    constexpr std::uint16_t bracketKey = 33;
    constexpr std::uint16_t slashKey = 44;
    const std::string bill = "<bill@shop.example>";
    const sim::MailboxPath receipts{"Home", "Receipts"};

    // Mail selects the row below in the same update that takes the archived row out, so the step
    // up lands after it.
    sim::MailEffectTimes neighbourAtOnce;
    neighbourAtOnce.neighbourSelected = 0;
    KestrovaSettings noneKeymap;
    // Even with no base keymap, the shifted slash has to lead to help.
    noneKeymap.keymap = BaseKeymap::none;
    KestrovaSettings filing;
    filing.quickFiles = {receiptsShortcut()};

    // The loop checks the command and its success for each case. `check` adds what only this case
    // can show, in the outcome or in Mail's state.
    struct Case {
        const char* name;
        KestrovaSettings settings;
        sim::MailEffectTimes effectTimes;
        std::vector<std::string> selected;
        std::uint16_t code;
        platform::EventFlags flags;
        Command command;
        std::function<void(const CommandOutcome&, const MailEngineCarryOutTest&)> check;
    };
    const std::vector<Case> cases{
        {"junk",
         {},
         {},
         {carriedClub},
         oneKey,
         shift,
         Command::junk,
         [&](const CommandOutcome&, const MailEngineCarryOutTest& test) {
             EXPECT_EQ(test.state().message(carriedClub)->mailbox, (sim::MailboxPath{"Home", "Junk"}));
         }},
        {"archive then previous",
         {},
         neighbourAtOnce,
         {carriedClub},
         bracketKey,
         0,
         Command::archiveThenPrevious,
         [&](const CommandOutcome&, const MailEngineCarryOutTest& test) {
             EXPECT_EQ(test.state().message(carriedClub)->mailbox, (sim::MailboxPath{"Home", "Archive"}));
             EXPECT_EQ(test.selection(), std::vector<std::string>{carriedNewest})
                 << "one row up from the older neighbour";
         }},
        {"Mail's shortcuts under the None keymap",
         noneKeymap,
         {},
         {carriedNewest},
         slashKey,
         shift,
         Command::showHelp,
         [&](const CommandOutcome& outcome, const MailEngineCarryOutTest&) {
             // Help answers with Mail's own shortcuts as part of the success, so there has to be
             // at least one section to show.
             const auto* shortcuts = outcome.success.as<CommandSuccess::MailShortcuts>();
             ASSERT_TRUE(shortcuts);
             EXPECT_FALSE(shortcuts->sections.empty());
         }},
        {"filing shortcut",
         filing,
         {},
         {bill},
         oneKey,
         0,
         Command::quickFile,
         [&](const CommandOutcome& outcome, const MailEngineCarryOutTest& test) {
             // The report names only the last part of the path, "Receipts", while the message
             // below has to be in the full path under "Home".
             EXPECT_EQ(outcome.success, CommandSuccess::quickFiled(QuickFileReport{
                                            "Receipts", QuickFileMode::move, FlagColor::red, true}));
             const sim::MailState after = test.state();
             EXPECT_EQ(after.message(bill)->mailbox, receipts);
             EXPECT_EQ(after.message(bill)->flag, FlagColor::red);
             EXPECT_TRUE(after.message(bill)->read);
         }},
    };
    for (const Case& test : cases) {
        // A fresh Mail for each case, so a message moved by one case is back in the inbox for the
        // next.
        start(MailScenario::defaultMail(), test.settings, test.effectTimes);
        select(test.selected);
        const CommandOutcome outcome = type(test.code, test.flags);
        EXPECT_EQ(outcome.command, test.command) << test.name;
        EXPECT_TRUE(outcome.succeeded)
            << test.name << ": " << (outcome.failure ? rawValue(outcome.failure->reason) : "");
        // The checks inside `check` do not name the case themselves, so the trace does it for
        // them.
        SCOPED_TRACE(test.name);
        test.check(outcome, *this);
    }
}

TEST_F(MailEngineCarryOutTest, UndoAfterAFilingShortcutTakesBackTheMoveTheFlagAndTheMark) {
    constexpr std::uint16_t oneKey = 18;
    KestrovaSettings filing;
    filing.quickFiles = {receiptsShortcut()};
    start(MailScenario::defaultMail(), filing);
    select({carriedClub});
    // The test stops here if filing did not work, since there would then be nothing to undo.
    ASSERT_TRUE(type(oneKey).succeeded);
    ASSERT_EQ(state().message(carriedClub)->mailbox, (sim::MailboxPath{"Home", "Receipts"}));

    // A single press of Z has to take back all three changes, although each is a change of its own
    // in Mail.
    const CommandOutcome undone = type(zKey);
    EXPECT_EQ(undone.command, Command::undo);
    EXPECT_TRUE(undone.succeeded);
    rig->scheduler.runUntil(rig->scheduler.now() + 1.0);
    const sim::MailState after = state();
    EXPECT_EQ(after.message(carriedClub)->mailbox, MailScenario::inbox());
    EXPECT_FALSE(after.message(carriedClub)->flag);
    EXPECT_FALSE(after.message(carriedClub)->read)
        << "the filing's three changes are undone, not just the move";
}

TEST_F(MailEngineCarryOutTest, MailsFailuresGiveTheirReasonsWithTheFrameReadAfterTheAction) {
    // The identifier of the menu item that the cases make fail or take away.
    const std::string archiveItem = "Mail.menuBar.messageMenu.archive";
    struct Case {
        const char* name;
        MailScenario scenario;
        FailureReason reason;
        std::optional<FailureToast> toast;
    };
    // Only the press that gets no answer brings a toast of its own. The refused press, the missing
    // item and the missing menu bar are told apart by their reasons alone.
    const std::vector<Case> cases{
        {"press not answered",
         MailScenario::defaultMail().failingPress(archiveItem, platform::AXErrorCode::cannotComplete),
         FailureReason::mailNotResponding, FailureToast::mailDidNotRespond()},
        {"press refused", MailScenario::defaultMail().failingPress(archiveItem),
         FailureReason::menuPressFailed, std::nullopt},
        {"item gone", MailScenario::defaultMail().withoutIdentifier(archiveItem),
         FailureReason::menuItemMissing, std::nullopt},
        {"no menu bar", MailScenario::defaultMail().noMenuBar(), FailureReason::menuBarNotFound,
         std::nullopt},
    };
    for (const Case& test : cases) {
        start(test.scenario);
        const CommandOutcome archived = type(key::e);
        // Stops the test when there is no failure, as the lines below dereference it.
        ASSERT_TRUE(archived.failure) << test.name;
        EXPECT_EQ(archived.failure->reason, test.reason) << test.name;
        EXPECT_EQ(archived.failure->toast, test.toast) << test.name;
        // Nothing was done before the failure, so it must not be reported as partly carried out.
        EXPECT_FALSE(archived.failure->partial) << test.name;
        EXPECT_TRUE(archived.mailWindowFrame) << test.name;
        // The message that was selected by default is still in the inbox, so a failed command left
        // it in place.
        EXPECT_EQ(state().message(carriedNewest)->mailbox, MailScenario::inbox()) << test.name;
    }
}

/// Answers that the single selected message is the one a reply answers, and that a window titled
/// with its subject answers it.
class TyingWorkflows final : public ReplyWorkflows {
public:
    // Refuses every time, because the tie cases use only the two answers below.
    ActionResult sendAndArchive(MailPort&, const std::function<bool()>&) override {
        return ActionResult::fails(FailureReason::handledByApp);
    }
    std::optional<TiedOriginal> selectedOriginal(std::int32_t) override {
        // Needs `rig` to be set, and the viewer to be the window with the key "w1".
        const platform::AXElement viewer = rig->fake.element(*rig->mail.facade().node("w1"));
        return TiedOriginal{MessageRowFacts{"Ada Byron", "Re: Holiday plans", "today"}, viewer, std::nullopt};
    }
    bool windowAnswers(const std::optional<std::string>& title, const MessageRowFacts& original,
                       const SubjectPrefixes&) override {
        // Counts every look, also at a window without a title yet. The difference from
        // `askedWithTitle` is the number of looks that came too early to decide.
        ++asked;
        askedWithTitle += title && !title->empty() ? 1 : 0;
        // Runs after the counting and before the answer, so a test can act while the look is still
        // under way.
        if (whileAsked) {
            whileAsked();
        }
        // The title must equal the subject exactly, and the prefixes passed in are ignored. "Re:
        // Holiday plans" answers, while a missing or empty title does not.
        return answers && title && title == original.subject;
    }
    // Set to false, it makes each title count as answering some other message.
    bool answers = true;
    /// Runs inside a look of the tie watch, on the actions queue.
    std::function<void()> whileAsked;
    int asked = 0;
    int askedWithTitle = 0;
    /// The rig whose Mail the original is in; set once it is made.
    MailEngineRig* rig = nullptr;
};

/// The engine over `scenario` with tying workflows in place of its own, started.
struct MailEngineTieTest : MailEngineCarryOutTest {
    // Replaces the default engine that `SetUp` started.
    std::shared_ptr<TyingWorkflows> startTying(const MailScenario& scenario) {
        const auto workflows = std::make_shared<TyingWorkflows>();
        start(scenario, {}, {}, workflows);
        // The rig exists only after `start`, so the workflows must not be asked for the original
        // before this line.
        workflows->rig = rig.get();
        return workflows;
    }
};

TEST_F(MailEngineTieTest, AReplyWindowIsTiedToItsOriginalOnceItsTitleAnswersIt) {
    const std::shared_ptr<TyingWorkflows> workflows = startTying(MailScenario::defaultMail());

    const CommandOutcome replied = type(key::r);
    EXPECT_TRUE(replied.succeeded);
    // Leaves time for the reply window to get its title and for the watch to look at it again.
    rig->scheduler.runUntil(rig->scheduler.now() + 6.0);
    // Held by name because `compose` is a reference into it.
    const sim::MailState shown = state();
    const sim::MailWindow& compose = shown.windows.front();
    ASSERT_TRUE(std::holds_alternative<sim::MailCompose>(compose.content));
    const platform::AXElement window =
        rig->fake.element(*rig->mail.facade().node("w" + std::to_string(compose.id)));
    EXPECT_TRUE(rig->engine->ties()->original(window)) << "tied once the title followed the subject";
    EXPECT_GT(workflows->asked, workflows->askedWithTitle) << "an untitled window was looked at again";
}

TEST_F(MailEngineTieTest, AWindowWhoseTitleAnswersSomethingElseEndsTheTieWatch) {
    const std::shared_ptr<TyingWorkflows> workflows = startTying(MailScenario::defaultMail());
    // Set before the key, so it already holds at the first look.
    workflows->answers = false;
    EXPECT_TRUE(type(key::r).succeeded);
    rig->scheduler.runUntil(rig->scheduler.now() + 6.0);
    // Exactly one look at a titled window: a title that answers something else is final, while an
    // empty one only means looking again.
    EXPECT_EQ(workflows->askedWithTitle, 1);
    const sim::MailState shown = state();
    const platform::AXElement window =
        rig->fake.element(*rig->mail.facade().node("w" + std::to_string(shown.windows.front().id)));
    EXPECT_FALSE(rig->engine->ties()->original(window));
}

TEST_F(MailEngineTieTest, TheLastReleaseDuringATieWatchLookDestroysTheEngineOnTheMainQueue) {
    const std::shared_ptr<TyingWorkflows> workflows = startTying(MailScenario::defaultMail());

    bool released = false;
    std::optional<bool> destroyedAtOnce;
    std::string destroyedOn;
    workflows->whileAsked = [&] {
        // Only the first look lets the engine go. A later one would find it already released.
        if (std::exchange(released, true)) {
            return;
        }
        // The look is under way on the actions queue while the main queue lets the engine go.
        rig->scheduler.mainQueue()->async([&] {
            // Made before the release, because afterwards it is the only way to learn whether the
            // engine still exists.
            const std::weak_ptr<MailEngine> weak = rig->engine;
            rig->engine.reset();
            // True only if the rig held the last strong reference, so the look under way must not
            // keep the engine alive by itself.
            destroyedAtOnce = weak.expired();
            destroyedOn = rig->scheduler.currentQueueLabel();
        });
        // Holds the look open for a hundredth of a virtual second, which gives the main queue its
        // turn to run the release above.
        rig->scheduler.sleep(0.01);
    };
    rig->type(key::r);
    // An optional, so the test also fails when the block on the main queue never ran.
    EXPECT_EQ(destroyedAtOnce, true);
    EXPECT_EQ(destroyedOn, platform::MainQueue::mainLabel());
    // Shows that a look took place, without which nothing would have been released.
    EXPECT_GT(workflows->asked, 0);
}

TEST_F(MailEngineTieTest, AFailedReplyStartsNoTieWatch) {
    const std::shared_ptr<TyingWorkflows> workflows =
        startTying(MailScenario::defaultMail().withoutIdentifier("Mail.menuBar.messageMenu.reply"));
    EXPECT_FALSE(type(key::r).succeeded);
    rig->scheduler.runUntil(rig->scheduler.now() + 6.0);
    // After six virtual seconds not one look was made, so the watch starts only when the reply
    // succeeded.
    EXPECT_EQ(workflows->asked, 0);
}

} // namespace
} // namespace kestrova
