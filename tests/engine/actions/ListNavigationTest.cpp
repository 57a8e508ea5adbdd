/*
 * Drives list, selection and conversation commands against a simulated Mail and mostly judges them
 * by the state Mail ends up in. A test shows a scenario, arranges the viewer's focus or selection,
 * sends a command through `perform`, then reads selection and focus back from the model. Failures
 * come from a fault injected on a single Accessibility node, or from write timings under which
 * focus never arrives. The steps of a test share one rig, so state carries over from step to step
 * until `show` puts up a scenario again.
 */
#include "engine/actions/ListNavigation.hpp"

#include "engine/actions/MailActions.hpp"
#include "support/engine/MailActionsRig.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using sim::FakeAXCallKind;
using sim::MailScenario;
using sim::MailWindowFocus;

// The row selected when the default scenario opens, with `second` directly beneath it, so one step
// down and one step up move between the two.
const std::string newest = "<plan-3@home.example>";
const std::string second = "<news@club.example>";

struct MailActionsNavigationTest : ::testing::Test, MailActionsRig {
    KestrovaSettings settings;

    void SetUp() override {
        scripted = false;
        show(MailScenario::defaultMail());
    }

    // Passes no chosen target and an undo count of 0, since the commands tested here use neither.
    // The context defaults to the message list; tests that start in the reading pane must say so
    // and also move the model's focus there, because the argument alone does not move it.
    ActionResult perform(Command command, CommandContext context = CommandContext::messageList) {
        const ActionResult result =
            actions.perform(command, context, pid(), settings, std::nullopt, 0, isCancelled);
        // The result is already taken, so settling affects only the Mail state the test reads
        // next. Without it, a key or write still on its way would be missed by the assertions.
        settle();
        return result;
    }

    std::vector<std::string> selection() const {
        // `std::get` throws if the window's content is not a mail viewer, so this is for scenarios
        // that have one under the viewer's key.
        return std::get<sim::MailViewer>(state().window(MailScenario::viewer)->content).selection;
    }
    MailWindowFocus viewerFocus() const { return state().window(MailScenario::viewer)->focus; }

    // The fault covers one kind of call on one named attribute of one node. Refusing the write of
    // AXFocused thus leaves the list findable and readable, and the command fails at exactly that
    // step.
    void refuse(const std::string& key, FakeAXCallKind call, const std::string& name) {
        fake.injectFault(node(key), sim::FakeAXFault{call, name, platform::AXErrorCode::cannotComplete});
    }
};

TEST_F(MailActionsNavigationTest, NextAndPreviousMoveTheSelectionOneRow) {
    EXPECT_EQ(perform(Command::next), ActionResult::ok());
    EXPECT_EQ(selection(), std::vector<std::string>{second});
    // Starts from `second`, where the step before left the selection, so the pair also shows that
    // the two moves cancel out.
    EXPECT_EQ(perform(Command::previous), ActionResult::ok());
    EXPECT_EQ(selection(), std::vector<std::string>{newest});
}

TEST_F(MailActionsNavigationTest, NextFromTheReadingPaneFocusesTheListFirst) {
    // Mail takes focus as it answers the write, before the key that follows arrives.
    sim::MailWriteTimes focusAtOnce;
    focusAtOnce.listFocus = 0;
    // The timings are given at construction, so changing them means building `writes` anew over
    // the same mail, fake and scheduler. The old object is gone before the new one attaches.
    writes.reset();
    writes.emplace(*mail, fake, scheduler, focusAtOnce);
    mail->model().focus(MailScenario::viewer, MailWindowFocus::message);
    EXPECT_EQ(perform(Command::next, CommandContext::readingPane), ActionResult::ok());
    EXPECT_EQ(viewerFocus(), MailWindowFocus::messageList);
    EXPECT_EQ(selection(), std::vector<std::string>{second});
}

TEST_F(MailActionsNavigationTest, AListThatCannotBeFocusedGetsNoKey) {
    mail->model().focus(MailScenario::viewer, MailWindowFocus::message);
    // The list is found but refuses focus. The selection staying on the newest message shows that
    // no Down key was sent to whatever held focus instead.
    refuse("w1/list", FakeAXCallKind::setAttributeValue, "AXFocused");
    EXPECT_EQ(perform(Command::next, CommandContext::readingPane),
              ActionResult::fails(FailureReason::messageListNotFocusable));
    EXPECT_EQ(selection(), std::vector<std::string>{newest});

    // The dialog scenario has no list at all, which must be reported as not found, distinct from a
    // list that is there but refuses focus.
    show(MailScenario::defaultMail().dialog());
    EXPECT_EQ(perform(Command::previous, CommandContext::readingPane),
              ActionResult::fails(FailureReason::messageListNotFound))
        << "a focused window without a list";
}

TEST_F(MailActionsNavigationTest, ReturnToListFocusesTheList) {
    mail->model().focus(MailScenario::viewer, MailWindowFocus::message);
    EXPECT_EQ(perform(Command::returnToList, CommandContext::readingPane), ActionResult::ok());
    EXPECT_EQ(viewerFocus(), MailWindowFocus::messageList);
}

TEST_F(MailActionsNavigationTest, SelectAllAndDeselectAll) {
    EXPECT_EQ(perform(Command::selectAll), ActionResult::ok());
    // Compares counts rather than identifiers, which is enough because the viewer shows the inbox.
    EXPECT_EQ(selection().size(), state().messagesIn(MailScenario::inbox()).size());
    EXPECT_EQ(perform(Command::deselectAll), ActionResult::ok());
    EXPECT_TRUE(selection().empty());

    // Deselecting works by writing the list's selected rows, so refusing that one attribute is
    // what makes the command fail.
    refuse("w1/list", FakeAXCallKind::setAttributeValue, "AXSelectedRows");
    EXPECT_EQ(perform(Command::deselectAll), ActionResult::fails(FailureReason::selectionNotSettable));
}

TEST_F(MailActionsNavigationTest, SelectAllOutsideTheListPressesOnlyOnceTheListHoldsFocus) {
    mail->model().focus(MailScenario::viewer, MailWindowFocus::message);
    EXPECT_EQ(perform(Command::selectAll, CommandContext::readingPane), ActionResult::ok());
    EXPECT_EQ(selection().size(), state().messagesIn(MailScenario::inbox()).size());

    // `writes` is bound to `*mail`, so it is rebuilt after the scenario is shown, and focus is
    // moved last so that it starts in the reading pane under the new timings.
    show(MailScenario::defaultMail());
    writes.reset();
    sim::MailWriteTimes neverFocused;
    // No time means focus never reaches the list although the write itself is not refused. The
    // failure is therefore an unconfirmed focus, not an unfocusable list, and the key press is
    // withheld.
    neverFocused.listFocus = std::nullopt;
    writes.emplace(*mail, fake, scheduler, neverFocused);
    mail->model().focus(MailScenario::viewer, MailWindowFocus::message);
    EXPECT_EQ(perform(Command::selectAll, CommandContext::readingPane),
              ActionResult::fails(FailureReason::listFocusNotConfirmed));
    EXPECT_EQ(selection(), std::vector<std::string>{newest}) << "Select All was not pressed";
}

TEST_F(MailActionsNavigationTest, ArchiveThenPreviousArchivesAndStepsUpBestEffort) {
    // Mail selects the row below in the same update that takes the archived row out.
    sim::MailEffectTimes together;
    together.neighbourSelected = 0;
    show(MailScenario::defaultMail(), together);
    // With rows newest, second, plan-2, archiving the second makes Mail select plan-2, and one Up
    // from there lands on newest.
    mail->model().select(MailScenario::viewer, {second});
    const ActionResult archived = perform(Command::archiveThenPrevious);
    EXPECT_EQ(archived, ActionResult::ok());
    EXPECT_EQ(state().message(second)->mailbox, (sim::MailboxPath{"Home", "Archive"}));
    EXPECT_EQ(selection(), std::vector<std::string>{newest})
        << "Mail chose the row below; Up took it back up";

    show(MailScenario::defaultMail());
    mail->model().select(MailScenario::viewer, {second});
    mail->model().focus(MailScenario::viewer, MailWindowFocus::message);
    cancelled = false;
    // The predicate below needs a non-empty call log, so the log must start empty here for calls
    // made before the command not to count.
    fake.clearCallLog();
    isCancelled = [this] {
        // Cancelled once Archive has been pressed: the step up is not made.
        return !fake.callLog().empty() && state().message(second)->mailbox != MailScenario::inbox();
    };
    // Cancelling after the archive still reports success, because the archive itself is done.
    // Stepping up would have had to focus the list first, so unchanged focus proves the step was
    // skipped.
    EXPECT_EQ(perform(Command::archiveThenPrevious, CommandContext::readingPane), ActionResult::ok());
    EXPECT_EQ(viewerFocus(), MailWindowFocus::message) << "nothing after the cancellation";
}

TEST_F(MailActionsNavigationTest, ArchiveThenPreviousReportsTheArchiveWhenTheListCannotBeFocused) {
    mail->model().select(MailScenario::viewer, {second});
    mail->model().focus(MailScenario::viewer, MailWindowFocus::message);
    refuse("w1/list", FakeAXCallKind::setAttributeValue, "AXFocused");
    EXPECT_EQ(perform(Command::archiveThenPrevious, CommandContext::readingPane), ActionResult::ok());
    EXPECT_NE(state().message(second)->mailbox, MailScenario::inbox());
    // Only inequality is checked: whichever row Mail selected by itself is acceptable, as long as
    // it is not the one an Up key would have reached.
    EXPECT_NE(selection(), std::vector<std::string>{newest}) << "no Up key";
}

TEST_F(MailActionsNavigationTest, OpenMessageFocusesTheShownMessage) {
    EXPECT_EQ(perform(Command::openMessage), ActionResult::ok());
    EXPECT_EQ(viewerFocus(), MailWindowFocus::message);

    // With nothing selected the reading pane shows no message, so there is nothing to focus.
    mail->model().select(MailScenario::viewer, {});
    EXPECT_EQ(perform(Command::openMessage), ActionResult::fails(FailureReason::readingPaneNotFound));

    mail->model().select(MailScenario::viewer, {newest});
    // The node key contains the message identifier, so the fault applies only while this very
    // message is shown; hence the selection is restored first.
    refuse("w1/pane/" + newest + "/web", FakeAXCallKind::setAttributeValue, "AXFocused");
    EXPECT_EQ(perform(Command::openMessage), ActionResult::fails(FailureReason::readingPaneNotFocusable));

    // Without windows the command stops before it looks for a reading pane, and reports the
    // missing window instead.
    mail->model().change([](sim::MailState& state) { state.windows.clear(); });
    EXPECT_EQ(perform(Command::openMessage), ActionResult::fails(FailureReason::windowNotFound));
}

TEST_F(MailActionsNavigationTest, ConversationStepsFollowTheMessagesTheReadingPaneShows) {
    // Gives the key code and flags of the last key Mail received. An empty log yields -1, so a
    // missing key fails the comparison instead of calling `back()` on an empty vector.
    const auto lastKey = [this] {
        const std::vector<platform::EventRef> keys = events.keysReceived(pid());
        return keys.empty()
                   ? std::pair<int, platform::EventFlags>{-1, 0}
                   : std::pair<int, platform::EventFlags>{static_cast<int>(keys.back()->integerField(
                                                              platform::EventField::keyboardEventKeycode)),
                                                          keys.back()->flags()};
    };
    mail->model().focus(MailScenario::viewer, MailWindowFocus::message);
    EXPECT_EQ(perform(Command::nextInConversation, CommandContext::readingPane), ActionResult::ok());
    EXPECT_EQ(lastKey(), (std::pair<int, platform::EventFlags>{ListNavigation::downArrow,
                                                               ListNavigation::optionArrowFlags}))
        << "a conversation of three: Option-Down, focus left where it was";
    EXPECT_EQ(viewerFocus(), MailWindowFocus::message);

    // A lone message has no conversation to step through, so the command falls back to the list's
    // plain arrow key, and for that the list must take focus.
    mail->model().select(MailScenario::viewer, {"<bill@shop.example>"});
    mail->model().focus(MailScenario::viewer, MailWindowFocus::message);
    EXPECT_EQ(perform(Command::previousInConversation, CommandContext::readingPane), ActionResult::ok());
    EXPECT_EQ(lastKey(),
              (std::pair<int, platform::EventFlags>{ListNavigation::upArrow, SyntheticKeys::arrowKeyFlags}))
        << "a single message: the list's own Up";
    EXPECT_EQ(viewerFocus(), MailWindowFocus::messageList);
}

TEST_F(MailActionsNavigationTest, ListSteppersActOnlyOnAFrontMailWhoseListHoldsFocus) {
    const platform::AXElement list = element("w1/list");
    // The steppers are called directly, without `perform`, so each accepted one needs its own
    // `settle` before the selection is read. Their return value tells only whether they acted.
    EXPECT_TRUE(actions.navigation().step(AfterArchiveMove::down, list, pid()));
    settle();
    EXPECT_EQ(selection(), std::vector<std::string>{second});
    // Rows count from zero, so 0 is the newest message and 1 would be the second.
    EXPECT_TRUE(actions.navigation().select(0, list, pid()));
    settle();
    EXPECT_EQ(selection(), std::vector<std::string>{newest});
    EXPECT_FALSE(actions.navigation().select(99, list, pid())) << "beyond the rows";

    // Another application comes to the front while the list keeps its focus inside Mail, so it is
    // the front check alone that refuses both calls.
    life->bringToFront(platform::RunningApplication{77, "com.example.other", "", false});
    EXPECT_FALSE(actions.navigation().step(AfterArchiveMove::down, list, pid()));
    EXPECT_FALSE(actions.navigation().select(1, list, pid()));
    settle();
    EXPECT_EQ(selection(), std::vector<std::string>{newest});

    // Mail is in front again before focus moves to the sidebar, which isolates the focus
    // condition.
    life->activate();
    mail->model().focus(MailScenario::viewer, MailWindowFocus::sidebar);
    EXPECT_FALSE(actions.navigation().step(AfterArchiveMove::down, list, pid())) << "focus outside the list";
}

TEST_F(MailActionsNavigationTest, WaitForListFocusGivesUpAfterItsShortWait) {
    EXPECT_TRUE(actions.navigation().waitForListFocus(pid()));
    mail->model().focus(MailScenario::viewer, MailWindowFocus::sidebar);
    // Time is read from the simulated scheduler, so the wait costs no real time. The bound is a
    // lower one: giving up sooner than 0.2 seconds would fail.
    const double start = scheduler.now().secondsSince2001;
    EXPECT_FALSE(actions.navigation().waitForListFocus(pid()));
    EXPECT_GE(scheduler.now().secondsSince2001 - start, 0.2);
}

TEST_F(MailActionsNavigationTest, HelpUnderTheNoneKeymapReadsMailsOwnShortcuts) {
    // Under this keymap the help lists Mail's own shortcuts, which must be read from Mail.
    settings.keymap = BaseKeymap::none;
    const ActionResult help = perform(Command::showHelp);
    // Asserted rather than expected, since the lines below use the success value and then
    // dereference a pointer that is null for any other kind of success.
    ASSERT_TRUE(help.succeeded);
    const auto* shortcuts = help.success.as<CommandSuccess::MailShortcuts>();
    ASSERT_TRUE(shortcuts);
    EXPECT_FALSE(shortcuts->sections.empty());

    // Because this help depends on reading Mail, a slow Mail makes it fail as not responding.
    fake.setLatency(pid(), 10);
    EXPECT_EQ(perform(Command::showHelp), ActionResult::notResponding());
}

} // namespace
} // namespace kestrova
