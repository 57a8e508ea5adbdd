/*
 * Checks how menu commands are carried out against a scripted port that records each call and
 * returns prepared items. A press first passes checks on selection, language, item, title and
 * state, as far as the command needs them, and the recorded calls show both their order and where
 * they stopped. Marking, undo and reply-later may take several presses, so much of the file is
 * about what is reported when the work stops between them: a partial failure, since an earlier
 * press is not taken back. Waiting runs on the port's manual clock, and cancellation is triggered
 * by counting calls.
 */
#include "engine/actions/MenuCommands.hpp"

#include "core/commands/CommandSpec.hpp"
#include "engine/actions/MailActions.hpp"
#include "support/engine/MailActionsRig.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

// These identifiers serve as keys of the port's items and also appear in its call log, as in "look
// up " or "press " followed by the identifier.
const std::string archive = "Mail.menuBar.messageMenu.archive";
const std::string moveTo = "Mail.menuBar.messageMenu.moveTo";
const std::string markItem = "Mail.menuBar.messageMenu.markAsRead";
const std::string mute = "Mail.menuBar.messageMenu.mute";
const std::string send = "Mail.menuBar.messageMenu.send";
const std::string undoItem = "Mail.menuBar.editMenu.undo";
const std::string orangeFlag = "Mail.menuBar.messageMenu.flag.orange";

// Shortens the expected values in the tables. It takes no undo steps, so a test that expects some
// sets the field afterwards.
ActionResult failed(FailureReason reason, std::optional<std::string> menuIdentifier = std::nullopt,
                    bool partial = false, std::optional<FailureToast> toast = std::nullopt) {
    return ActionResult::fails(reason, std::move(menuIdentifier), partial, std::move(toast));
}

ActionResult succeeded(CommandSuccess success, std::optional<int> undoSteps = std::nullopt) {
    return ActionResult::succeeds(std::move(success), undoSteps);
}

struct MailActionsMenuTest : ::testing::Test, MailActionsRig {
    // Hides the rig's own `mail`: in these tests the name means the scripted port, not the
    // simulated Mail. As a reference, it keeps denoting the port the rig holds even when a new
    // value is assigned to it.
    ScriptedMailPort& mail = *port;

    void SetUp() override { mail.mailStrings = englishMailStrings(); }

    // `rowsReadable` is false for a window without a message list, where the selected rows must
    // not be consulted.
    ActionResult press(Command command, bool rowsReadable = true) {
        return MenuCommands::pressMenuCommand(command, mail, rowsReadable, isCancelled);
    }

    /// Cancels the Command when the port is asked `call` for the `nth` time.
    void cancelAt(const std::string& call, int nth = 1) {
        // The lambda is mutable because it keeps its own count in `seen`. Only exact matches of
        // `call` count, so with `nth` 2 the second such call cancels and the others pass
        // unnoticed. Setting it replaces any earlier hook.
        mail.onCall = [this, call, nth, seen = 0](const std::string& made) mutable {
            if (made == call && ++seen == nth) {
                cancelled = true;
            }
        };
    }

    /// The mark item shows `title` and turns to its other title when pressed.
    void markShows(const std::string& title) {
        mail.item(markItem, {title, true});
        // Set after the item, because `item` puts a whole new entry in place. Toggling the title
        // lets a second press find the opposite action, as the mark command relies on.
        mail.itemNamed(markItem).onPress = [this] {
            ScriptedMailPort::Item& item = mail.itemNamed(markItem);
            item.title = item.title == "Mark as Read" ? "Mark as Unread" : "Mark as Read";
        };
    }
};

TEST_F(MailActionsMenuTest, ChecksRunInOrderAndStopAtTheFirstThatFails) {
    struct Case {
        const char* name;
        Command command;
        std::function<void(ScriptedMailPort&)> script;
        ActionResult expected;
        std::vector<std::string> calls;
    };
    // The call lists show the order: the probe of Move to for a selection, then Mail's strings,
    // then the item. A command skips what it has no use for: Archive looks up its item directly,
    // and Mark as Read needs strings but no probe.
    const std::vector<Case> cases{
        {"no menu item", Command::next, [](ScriptedMailPort&) {}, failed(FailureReason::noMenuItem), {}},
        {"probe disabled",
         Command::toggleMute,
         [](ScriptedMailPort& port) {
             port.item(moveTo, {"Move to", false});
         },
         failed(FailureReason::nothingSelected),
         {"look up " + moveTo}},
        {"probe state unknown",
         Command::toggleMute,
         [](ScriptedMailPort& port) {
             // For the probe an unknown state counts as disabled, so the result is the same as in
             // the case before.
             port.item(moveTo, {"Move to", std::nullopt});
         },
         failed(FailureReason::nothingSelected),
         {"look up " + moveTo}},
        {"probe look-up failed",
         Command::toggleMute,
         [](ScriptedMailPort& port) { port.failLookUps(moveTo, FailureReason::menuBarNotFound); },
         failed(FailureReason::menuBarNotFound),
         {"look up " + moveTo}},
        {"language unknown",
         Command::toggleMute,
         [](ScriptedMailPort& port) {
             // The item exists with default values, so the probe passes and the missing language
             // is the first thing to fail.
             port.item(moveTo);
             port.mailStrings.reset();
         },
         failed(FailureReason::mailLanguageUnknown),
         {"look up " + moveTo, "strings"}},
        {"item missing",
         Command::toggleMute,
         [](ScriptedMailPort& port) { port.item(moveTo); },
         failed(FailureReason::menuItemMissing, mute),
         {"look up " + moveTo, "strings", "look up " + mute}},
        {"item look-up timed out",
         Command::archive,
         [](ScriptedMailPort& port) { port.failLookUps(archive, FailureReason::timedOut); },
         failed(FailureReason::timedOut),
         {"look up " + archive}},
        {"title not Mail's",
         Command::toggleMute,
         [](ScriptedMailPort& port) {
             // The item is found, but its title is none of those expected for the toggle, so it
             // cannot be told what a press would do.
             port.item(moveTo);
             port.item(mute, {"Silence"});
         },
         failed(FailureReason::unrecognizedMenuTitle),
         {"look up " + moveTo, "strings", "look up " + mute}},
        {"mark title not Mail's",
         Command::markRead,
         [](ScriptedMailPort& port) { port.item(markItem, {"Read"}); },
         failed(FailureReason::unrecognizedMenuTitle),
         {"strings", "look up " + markItem}},
    };
    for (const Case& test : cases) {
        // A new port for each case keeps the recorded calls apart and leaves no items over from
        // the previous one.
        ScriptedMailPort fresh;
        fresh.mailStrings = englishMailStrings();
        test.script(fresh);
        EXPECT_EQ(MenuCommands::pressMenuCommand(test.command, fresh, true, isCancelled), test.expected)
            << test.name;
        EXPECT_EQ(fresh.calls, test.calls) << test.name;
    }
}

TEST_F(MailActionsMenuTest, OnlyAPlainItemIsPressedWhenMailDoesNotReportItsState) {
    // The toggle reports the title it pressed: the first entry stands for "Mute" and the last for
    // "Unmute".
    const MenuToggleTitle muted = spec(Command::toggleMute).toggleTitles.front();
    const MenuToggleTitle unmuted = spec(Command::toggleMute).toggleTitles.back();
    struct Case {
        Command command;
        std::string item;
        std::string title;
        std::optional<bool> enabled;
        ActionResult expected;
    };
    // Archive goes ahead on an unknown state, while Mute and Send require an explicit "enabled".
    // Send also checks the title, so an enabled item reading "Send Later" is refused under the
    // same identifier.
    const std::vector<Case> cases{
        {Command::archive, archive, "Archive", true, ActionResult::ok()},
        {Command::archive, archive, "Archive", std::nullopt, ActionResult::ok()},
        {Command::archive, archive, "Archive", false, failed(FailureReason::menuItemDisabled)},
        {Command::toggleMute, mute, "Mute", true, succeeded(CommandSuccess::toggled(muted))},
        {Command::toggleMute, mute, "Unmute", true, succeeded(CommandSuccess::toggled(unmuted))},
        {Command::toggleMute, mute, "Mute", std::nullopt, failed(FailureReason::menuItemDisabled)},
        {Command::toggleMute, mute, "Mute", false, failed(FailureReason::menuItemDisabled)},
        {Command::send, send, "Send", true, ActionResult::ok()},
        {Command::send, send, "Send", std::nullopt, failed(FailureReason::menuItemDisabled)},
        {Command::send, send, "Send Later", true, failed(FailureReason::notSend)},
    };
    for (const Case& test : cases) {
        ScriptedMailPort fresh;
        fresh.mailStrings = englishMailStrings();
        // An enabled Move to lets the commands that probe for a selection get past that check, so
        // the row's own state decides.
        fresh.item(moveTo);
        fresh.item(test.item, {test.title, test.enabled});
        const std::string label = test.item + " " + test.title;
        EXPECT_EQ(MenuCommands::pressMenuCommand(test.command, fresh, true, isCancelled), test.expected)
            << label;
        const bool pressed = test.expected.succeeded;
        // Ties the result to the effect: a success means exactly one press of that item, a failure
        // means none.
        EXPECT_EQ(fresh.presses(), pressed ? std::vector<std::string>{test.item} : std::vector<std::string>{})
            << label;
    }
}

TEST_F(MailActionsMenuTest, APressThatTimesOutIsMailNotRespondingAndAnyOtherErrorAFailedPress) {
    EXPECT_EQ(MenuCommands::result(PressOutcome::pressed), ActionResult::ok());
    EXPECT_EQ(
        MenuCommands::result(PressOutcome::notResponding),
        failed(FailureReason::mailNotResponding, std::nullopt, false, FailureToast::mailDidNotRespond()));
    EXPECT_EQ(MenuCommands::result(PressOutcome::failed), failed(FailureReason::menuPressFailed));

    // The same mapping reached through a whole command: the item is ready, and only the press
    // itself times out.
    mail.item(archive, {"Archive", true, PressOutcome::notResponding});
    EXPECT_EQ(press(Command::archive), ActionResult::notResponding());
}

TEST_F(MailActionsMenuTest, MarkReadPressesOnceWhenTheItemShowsItsOwnTitle) {
    markShows("Mark as Read");
    EXPECT_EQ(press(Command::markRead), ActionResult::ok());
    EXPECT_EQ(mail.presses(), std::vector<std::string>{markItem});
    // When the item already offers the wanted action, the rows need not be read at all.
    EXPECT_EQ(std::count(mail.calls.begin(), mail.calls.end(), "rows"), 0);
}

TEST_F(MailActionsMenuTest, MarkReadFromTheCounterpartTitleDecidesFromTheSelectedRows) {
    using Rows = std::optional<std::vector<std::optional<bool>>>;
    struct Case {
        const char* name;
        Rows rows;
        bool rowsReadable;
        ActionResult expected;
        int presses;
    };
    // The item offers the opposite, which happens when the selection is read or mixed. With
    // {false, true} the first press marks everything unread and the second everything read, hence
    // two presses and two undo steps. A single unknown row stops the command before it presses.
    // For a message window the row value is ignored.
    const std::vector<Case> cases{
        {"one unread row", Rows{{false, true}}, true, succeeded(CommandSuccess::done(), 2), 2},
        {"all read", Rows{{false, false}}, true, succeeded(CommandSuccess::alreadyDone()), 0},
        {"one row unknown", Rows{{false, std::nullopt}}, true, failed(FailureReason::selectionUnreadable), 0},
        {"rows unreadable", std::nullopt, true, failed(FailureReason::selectionUnreadable), 0},
        {"message window", Rows{{true}}, false, succeeded(CommandSuccess::alreadyDone()), 0},
    };
    for (const Case& test : cases) {
        // The port is shared by the cases, and the presses are counted from this log.
        mail.calls.clear();
        markShows("Mark as Unread");
        mail.rowsUnread = test.rows;
        EXPECT_EQ(press(Command::markRead, test.rowsReadable), test.expected) << test.name;
        EXPECT_EQ(static_cast<int>(mail.presses().size()), test.presses) << test.name;
    }
}

TEST_F(MailActionsMenuTest, MarkReadFromADisabledCounterpartFails) {
    // An unknown state is not good enough for the first of two presses, so nothing is changed.
    mail.item(markItem, {"Mark as Unread", std::nullopt});
    EXPECT_EQ(press(Command::markRead), failed(FailureReason::menuItemDisabled));
    EXPECT_TRUE(mail.presses().empty());
}

TEST_F(MailActionsMenuTest, TheSecondMarkPressWaitsForTheOwnTitle) {
    mail.rowsUnread = {{true}};
    mail.item(markItem, {"Mark as Unread", true});
    mail.itemNamed(markItem).onPress = [this] {
        mail.itemNamed(markItem).onPress = nullptr;
        // The title turns 0.12 seconds after the first press, so the command has to poll. Pressing
        // at once would hit "Mark as Unread" a second time.
        mail.manualClock.after(0.12, [this] { mail.itemNamed(markItem).title = "Mark as Read"; });
    };
    EXPECT_EQ(press(Command::markRead), succeeded(CommandSuccess::done(), 2));
    EXPECT_EQ(mail.presses(), (std::vector<std::string>{markItem, markItem}));
}

TEST_F(MailActionsMenuTest, ASecondMarkPressThatNeverBecomesReadyIsPartial) {
    mail.rowsUnread = {{true}};
    // No press handler is set, so the title stays as it is and the second press never becomes
    // possible.
    mail.item(markItem, {"Mark as Unread", true});
    const AbsoluteTime start = mail.manualClock.now();
    // Partial, because the first press has already marked the messages unread.
    EXPECT_EQ(press(Command::markRead), failed(FailureReason::secondPressNotReady, std::nullopt, true,
                                               FailureToast::secondPressNotReady()));
    EXPECT_EQ(mail.presses(), std::vector<std::string>{markItem});
    EXPECT_LT(mail.manualClock.now() - start, 0.5) << "gives up after its short poll, not at the overall cap";
}

TEST_F(MailActionsMenuTest, AFailedSecondMarkPressIsPartialWithOneUndoStep) {
    mail.rowsUnread = {{true}};
    markShows("Mark as Unread");
    mail.itemNamed(markItem).onPress = [this] {
        ScriptedMailPort::Item& item = mail.itemNamed(markItem);
        // The first press succeeds and shows the right title, but prepares the item so that the
        // next press gets no response.
        item.title = "Mark as Read";
        item.outcome = PressOutcome::notResponding;
    };
    ActionResult expected =
        failed(FailureReason::mailNotResponding, std::nullopt, true, FailureToast::secondPressNotReady());
    // One press took effect, so one undo brings the messages back.
    expected.undoSteps = 1;
    EXPECT_EQ(press(Command::markRead), expected);
}

TEST_F(MailActionsMenuTest, MarkStopsWhereItIsCancelled) {
    const ActionResult afterFirst = failed(FailureReason::cancelledAfterFirstPress, std::nullopt, true,
                                           FailureToast::secondPressNotReady());
    struct Case {
        const char* name;
        std::string call;
        int nth;
        bool ownTitleAtOnce;
        ActionResult expected;
        int presses;
    };
    // Look-ups of the mark item are counted: the first precedes any press, the second follows the
    // first press, the third is a further poll. Cancelling at the second stops the command even
    // though the right title is already there.
    const std::vector<Case> cases{
        {"while the rows are read", "rows", 1, true, failed(FailureReason::cancelled), 0},
        {"while polling for the own title", "look up " + markItem, 3, false, afterFirst, 1},
        {"when the own title showed", "look up " + markItem, 2, true, afterFirst, 1},
    };
    for (const Case& test : cases) {
        // The previous case leaves the flag set, which would cancel this one before it starts.
        cancelled = false;
        mail.calls.clear();
        mail.rowsUnread = {{true}};
        markShows("Mark as Unread");
        if (!test.ownTitleAtOnce) {
            // Without the handler the title never turns, so polling goes on to the third look-up.
            mail.itemNamed(markItem).onPress = nullptr;
        }
        cancelAt(test.call, test.nth);
        EXPECT_EQ(press(Command::markRead), test.expected) << test.name;
        EXPECT_EQ(static_cast<int>(mail.presses().size()), test.presses) << test.name;
    }
}

TEST_F(MailActionsMenuTest, AMenuBarLostWhilePollingEndsTheMarkAsPartial) {
    mail.rowsUnread = {{true}};
    markShows("Mark as Unread");
    // The menu bar disappears as a result of the first press. The polling reports that reason at
    // once and adds that the work is half done.
    mail.itemNamed(markItem).onPress = [this] { mail.failLookUps(markItem, FailureReason::menuBarNotFound); };
    EXPECT_EQ(press(Command::markRead), failed(FailureReason::menuBarNotFound, std::nullopt, true,
                                               FailureToast::secondPressNotReady()));
}

/// Undo turns itself off when pressed and back on while steps remain.
struct UndoTest : MailActionsMenuTest {
    // Does not call the parent's version, and `reset` replaces the whole port, so Mail's strings
    // are absent here; undo works without them.
    void SetUp() override { reset(); }

    void reset() {
        // Assigning a new value drops the items, hooks and recorded calls but keeps the port
        // object itself, so references to it stay valid.
        mail = ScriptedMailPort{};
        cancelled = false;
        mail.item(undoItem, {"Undo Move", true});
        mail.itemNamed(undoItem).onPress = [this] {
            mail.itemNamed(undoItem).enabled = false;
            // Each press leaves the item disabled for 0.2 seconds, so a series of undos succeeds
            // only if it waits before the next press.
            mail.manualClock.after(0.2, [this] { mail.itemNamed(undoItem).enabled = true; });
        };
    }

    ActionResult undo(int presses) {
        return actions.perform(Command::undo, CommandContext::messageList, 1, KestrovaSettings{},
                               std::nullopt, presses, isCancelled);
    }

    int undoPresses() const { return static_cast<int>(mail.presses().size()); }
};

TEST_F(UndoTest, PressesUndoAsOftenAsTheLastFilingNeeds) {
    for (const int presses : {0, 1, 3}) {
        reset();
        EXPECT_EQ(undo(presses), ActionResult::ok()) << presses;
        // A count of 0 still means one press, so that undo works when no filing was recorded; 3
        // means three.
        EXPECT_EQ(undoPresses(), std::max(presses, 1)) << presses;
    }
}

TEST_F(UndoTest, TheFirstPressWaitsAMomentForMailToEnableUndo) {
    struct Case {
        const char* name;
        std::function<void(UndoTest&)> script;
        ActionResult expected;
        int presses;
    };
    const std::vector<Case> cases{
        {"enabled in time",
         [](UndoTest& test) {
             // Enabled after 0.3 seconds, which lies within the time the first press is willing to
             // wait.
             test.mail.manualClock.after(0.3, [&test] { test.mail.itemNamed(undoItem).enabled = true; });
         },
         ActionResult::ok(), 1},
        {"never enabled", [](UndoTest&) {}, failed(FailureReason::menuItemDisabled), 0},
        {"cancelled while waiting", [](UndoTest& test) { test.cancelAt("look up " + undoItem, 2); },
         failed(FailureReason::cancelled), 0},
    };
    for (const Case& test : cases) {
        for (const int presses : {1, 2}) {
            reset();
            // Comes after `reset`, which enables the item, and before the script, which may
            // schedule it to be enabled again.
            mail.itemNamed(undoItem).enabled = false;
            test.script(*this);
            EXPECT_EQ(undo(presses), test.expected) << test.name << ", " << presses;
            // Either the series never starts or it runs in full; the wait before the first press
            // must not use up one of the presses.
            EXPECT_EQ(undoPresses(), test.presses == 0 ? 0 : presses) << test.name << ", " << presses;
        }
    }
}

TEST_F(UndoTest, AnUndoCutShortIsPartial) {
    struct Case {
        const char* name;
        std::function<void(UndoTest&)> script;
        FailureReason reason;
    };
    // The item is enabled at first, so its first look-up leads straight to a press, and the second
    // look-up already belongs to the wait for the next one.
    const std::vector<Case> cases{
        {"cancelled after the first press", [](UndoTest& test) { test.cancelAt("press " + undoItem); },
         FailureReason::cancelledAfterFirstPress},
        {"cancelled while waiting", [](UndoTest& test) { test.cancelAt("look up " + undoItem, 2); },
         FailureReason::cancelledAfterFirstPress},
        {"never enabled again",
         [](UndoTest& test) {
             // Replaces the handler that would enable the item again, so the wait after the first
             // press runs out.
             test.mail.itemNamed(undoItem).onPress = [&test] {
                 test.mail.itemNamed(undoItem).enabled = false;
             };
         },
         FailureReason::menuItemDisabled},
        {"the next press fails",
         [](UndoTest& test) {
             // This handler leaves the item enabled, so the second press is made without delay and
             // fails. That is why this case counts two presses and the others one.
             test.mail.itemNamed(undoItem).onPress = [&test] {
                 test.mail.itemNamed(undoItem).outcome = PressOutcome::failed;
             };
         },
         FailureReason::menuPressFailed},
    };
    for (const Case& test : cases) {
        reset();
        test.script(*this);
        EXPECT_EQ(undo(3), failed(test.reason, std::nullopt, true, FailureToast::undoPartial())) << test.name;
        EXPECT_EQ(undoPresses(), test.reason == FailureReason::menuPressFailed ? 2 : 1)
            << test.name << ": the first press is not taken back";
    }
}

TEST_F(MailActionsMenuTest, ReplyLaterFlagsAndArchivesWhenAskedTo) {
    KestrovaSettings settings;
    // Stands for an existing selection, which is checked before the flag is set.
    mail.item(moveTo);
    mail.item(orangeFlag, {"Orange"});
    mail.item(archive, {"Archive"});
    EXPECT_EQ(MenuCommands::replyLater(mail, settings, isCancelled),
              succeeded(CommandSuccess::setAside(false)));
    EXPECT_EQ(mail.presses(), std::vector<std::string>{orangeFlag});

    settings.replyLaterArchives = true;
    // Clears the presses of the first run, so the list below shows the order of the second: flag
    // first, then archive.
    mail.calls.clear();
    EXPECT_EQ(MenuCommands::replyLater(mail, settings, isCancelled),
              succeeded(CommandSuccess::setAside(true)));
    EXPECT_EQ(mail.presses(), (std::vector<std::string>{orangeFlag, archive}));
}

TEST_F(MailActionsMenuTest, ReplyLaterThatFlaggedButDidNotArchiveIsPartial) {
    KestrovaSettings settings;
    settings.replyLaterArchives = true;
    mail.item(moveTo);
    mail.item(orangeFlag, {"Orange"});
    mail.item(archive, {"Archive", false});
    // The failure names the archive item, so it is clear which of the two steps did not happen.
    const auto notArchived = [](FailureReason reason) {
        return failed(reason, archive, true, FailureToast::setAsideNotArchived());
    };
    EXPECT_EQ(MenuCommands::replyLater(mail, settings, isCancelled),
              notArchived(FailureReason::menuItemDisabled));

    mail.item(archive, {"Archive"});
    // Cancels as soon as the flag is pressed. Archive is then never tried, so the failure names no
    // menu item.
    cancelAt("press " + orangeFlag);
    mail.calls.clear();
    EXPECT_EQ(MenuCommands::replyLater(mail, settings, isCancelled),
              failed(FailureReason::cancelledAfterFirstPress, std::nullopt, true,
                     FailureToast::setAsideNotArchived()));
    EXPECT_EQ(mail.presses(), std::vector<std::string>{orangeFlag});

    // Both the flag and the hook are undone, otherwise the next press of the orange flag would
    // cancel again.
    cancelled = false;
    mail.onCall = nullptr;
    // When the flag itself cannot be set nothing has happened yet, so the failure is not partial
    // and has no toast of its own.
    mail.item(orangeFlag, {"Orange", false});
    EXPECT_EQ(MenuCommands::replyLater(mail, settings, isCancelled),
              failed(FailureReason::menuItemDisabled, orangeFlag))
        << "the flag item names itself";
}

TEST_F(MailActionsMenuTest, PerformDispatchesByCommand) {
    const KestrovaSettings gmail;
    // These commands are refused here with a reason saying that they are carried out elsewhere.
    for (const Command command : {Command::snooze, Command::moveTo, Command::copyTo, Command::goToMailbox,
                                  Command::copyMessageLink}) {
        EXPECT_EQ(
            actions.perform(command, CommandContext::messageList, 1, gmail, std::nullopt, 0, isCancelled),
            failed(FailureReason::handledByApp))
            << rawValue(command);
    }
    EXPECT_EQ(actions.perform(Command::sendAndArchive, CommandContext::composeWindow, 1, gmail, std::nullopt,
                              0, isCancelled),
              failed(FailureReason::windowNotFound))
        << "the scripted port shows no window";
    EXPECT_EQ(actions.perform(Command::quickFile, CommandContext::messageList, 1, gmail, std::nullopt, 0,
                              isCancelled),
              failed(FailureReason::noMenuItem));
    // Emptied so that the check below covers the help command alone. With default settings help
    // must work without touching either the port or Accessibility.
    fake.clearCallLog();
    EXPECT_EQ(actions.perform(Command::showHelp, CommandContext::messageList, 1, gmail, std::nullopt, 0,
                              isCancelled),
              ActionResult::ok());
    EXPECT_TRUE(mail.calls.empty());
    EXPECT_TRUE(fake.callLog().empty()) << "help under a keymap of ours reads nothing of Mail";

    markShows("Mark as Unread");
    // The row is unread on purpose: if a message window's rows were read, the command would press
    // twice instead of reporting that it was already done.
    mail.rowsUnread = {{true}};
    EXPECT_EQ(actions.perform(Command::markRead, CommandContext::messageWindow, 1, gmail, std::nullopt, 0,
                              isCancelled),
              succeeded(CommandSuccess::alreadyDone()))
        << "a message window's rows are not read";
}

} // namespace
} // namespace kestrova
