/*
 * Pins the record of every command against tables written out by hand. Placement, menu items,
 * toasts and titles each have a table, and one test joins them by command and compares them field
 * by field with the record. Placements are read by position and must follow the enum's order,
 * while the other three are maps keyed by command. The remaining tests check what is derived from
 * the records: the predicates that pick commands, the contexts that admit them, the influence of
 * settings on removal, and the default for required menu items.
 */
#include "core/commands/CommandSpec.hpp"

#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace kestrova {

// GoogleTest finds this overload through argument-dependent lookup, so it stands in the namespace
// of the printed type and not in the unnamed one below. `static` keeps it local to this test file.
static void PrintTo(const MailMenuItemSpec& item, std::ostream* out) {
    *out << item.identifier << " in " << item.topMenu << (item.mustBeInTopMenu ? " (must)" : "");
}

// Prints the variant's index first, because some alternatives carry no details and would otherwise
// look alike in a failure. The fields of a mail change or an opened window follow only when the
// effect holds one.
static void PrintTo(const SelectionEffect& effect, std::ostream* out) {
    *out << "effect #" << effect.value.index();
    if (const auto change = effect.mailChange()) {
        *out << " removal " << static_cast<int>(change->removal) << " undoable " << change->undoable
             << " countsRows " << change->countsRows << " selectsNext "
             << static_cast<int>(change->selectsNext);
    }
    if (const auto* opens = std::get_if<SelectionEffect::OpensWindow>(&effect.value)) {
        *out << " answersSelection " << opens->answersSelection;
    }
}

namespace {

using Removal = MailChange::Removal;
using SelectsNext = MailChange::SelectsNext;
using Effect = SelectionEffect;
using Items = std::vector<MailMenuItemSpec>;
using Strings = std::vector<MailString>;
using C = Command;
using S = MailString;

// The top menu is the identifier's first three dot-separated parts.
MailMenuItemSpec specItem(const std::string& identifier, bool mustBeInTopMenu = false) {
    std::string topMenu;
    int dots = 0;
    for (char character : identifier) {
        // Short-circuiting counts dots only, and the loop ends at the third one before copying it.
        // "Mail.menuBar.messageMenu.flag.red" therefore gives "Mail.menuBar.messageMenu". An
        // identifier with fewer than three dots would become its own top menu.
        if (character == '.' && ++dots == 3) {
            break;
        }
        topMenu += character;
    }
    return MailMenuItemSpec(identifier, topMenu, mustBeInTopMenu);
}

// Shorthand that keeps the table rows short. The two neighbouring bools can be swapped without a
// compiler error, so the order is undoable first, then countsRows.
Effect changes(Removal removal, bool undoable, bool countsRows, SelectsNext selectsNext) {
    return Effect::changesMail({removal, undoable, countsRows, selectsNext});
}

// Effect, focus, route and placement of every Command.
struct Placement {
    Command command;
    Effect effect;
    // Filled for commands that shift the focus to another place: a window opening or closing, or
    // the search field. The same commands are expected from movesFocus below.
    std::optional<FocusMove> focusMove;
    CommandRoute route;
    // Filled for send, sendAndArchive, insertSnippet and unsubscribeAndBlock.
    std::optional<ChordAction> chordAction;
    // Filled only where a single Mail string names the target. goToArchive and goToReplyLater
    // leave it empty, although the titles table lists strings for them.
    std::optional<MailString> goToMailbox;
    // Decides whether a message window admits the command; the other three contexts admit every
    // command whatever this says.
    bool inMessageWindow;
    bool isKeyOptional;
};

// Rows must stand in the order of allCases<Command>(), because the record test pairs them by
// index. A new command needs its row at the matching position; the size check catches a missing
// row and the command check a misplaced one.
const std::vector<Placement>& placements() {
    using R = CommandRoute;
    // std::nullopt converts to whichever optional a column holds, so one name serves the focus
    // move, the chord action and the mailbox.
    const auto none = std::nullopt;
    // Built once on first use and kept until the program ends, so callers may hold references to
    // its rows.
    static const std::vector<Placement> rows{
        {C::next, Effect::movesSelection(), none, R::mail, none, none, false, false},
        {C::previous, Effect::movesSelection(), none, R::mail, none, none, false, false},
        {C::archive, changes(Removal::leaves, true, true, SelectsNext::mail), none, R::mail, none, none, true,
         false},
        {C::trash, changes(Removal::leaves, true, true, SelectsNext::mail), none, R::mail, none, none, true,
         false},
        {C::junk, changes(Removal::leaves, true, true, SelectsNext::mail), none, R::mail, none, none, true,
         false},
        {C::reply, Effect::opensWindow(true), FocusMove::opensWindow, R::mail, none, none, true, false},
        {C::replyAll, Effect::opensWindow(true), FocusMove::opensWindow, R::mail, none, none, true, false},
        {C::forward, Effect::opensWindow(true), FocusMove::opensWindow, R::mail, none, none, true, false},
        {C::compose, Effect::opensWindow(false), FocusMove::opensWindow, R::mail, none, none, true, false},
        {C::search, Effect::reshapesList(), FocusMove::toSearchField, R::mail, none, none, false, false},
        {C::toggleFlag, changes(Removal::stays, true, true, SelectsNext::mail), none, R::mail, none, none,
         true, false},
        {C::markRead, changes(Removal::stays, true, true, SelectsNext::mail), none, R::mail, none, none, true,
         false},
        {C::markUnread, changes(Removal::stays, true, true, SelectsNext::mail), none, R::mail, none, none,
         true, false},
        {C::undo, Effect::changesMailElsewhere(), none, R::mail, none, none, true, false},
        {C::snooze, changes(Removal::leaves, false, false, SelectsNext::mail), none, R::snoozePicker, none,
         none, true, false},
        {C::toggleMute, changes(Removal::stays, false, true, SelectsNext::mail), none, R::mail, none, none,
         true, false},
        {C::getNewMail, Effect::reshapesList(), none, R::mail, none, none, false, false},
        {C::expandConversations, Effect::reshapesList(), none, R::mail, none, none, false, false},
        {C::collapseConversations, Effect::reshapesList(), none, R::mail, none, none, false, false},
        {C::openMessage, Effect::focusesReadingPane(), none, R::mail, none, none, false, false},
        {C::returnToList, Effect::none(), none, R::mail, none, none, false, false},
        {C::archiveThenPrevious, changes(Removal::leaves, true, true, SelectsNext::itself), none, R::mail,
         none, none, false, false},
        {C::goToInbox, Effect::reshapesList(), none, R::mail, none, S::allInboxes, false, false},
        {C::goToFlagged, Effect::reshapesList(), none, R::mail, none, S::flagged, false, false},
        {C::goToSent, Effect::reshapesList(), none, R::mail, none, S::allSent, false, false},
        {C::goToDrafts, Effect::reshapesList(), none, R::mail, none, S::allDrafts, false, false},
        {C::goToRemindMe, Effect::reshapesList(), none, R::mail, none, S::remindMe, false, false},
        {C::goToArchive, Effect::reshapesList(), none, R::mail, none, none, false, false},
        {C::moveTo, changes(Removal::leaves, true, true, SelectsNext::mail), none, R::mailboxPicker, none,
         none, true, false},
        {C::copyTo, changes(Removal::stays, true, true, SelectsNext::mail), none, R::mailboxPicker, none,
         none, true, false},
        {C::goToMailbox, Effect::reshapesList(), none, R::mailboxPicker, none, none, false, false},
        {C::selectAll, Effect::changesSelection(), none, R::mail, none, none, false, false},
        {C::deselectAll, Effect::changesSelection(), none, R::mail, none, none, false, false},
        {C::toggleSelect, Effect::changesSelection(), none, R::selectMode, none, none, false, false},
        {C::showHelp, Effect::none(), none, R::mail, none, none, true, false},
        {C::send, Effect::inCompose(), FocusMove::closesWindow, R::mail, ChordAction::send, none, false,
         false},
        {C::sendAndArchive, Effect::inCompose(), none, R::mail, ChordAction::sendAndArchive, none, false,
         false},
        {C::copyMessageLink, Effect::none(), none, R::app, none, none, false, true},
        {C::nextInConversation, Effect::movesSelection(), none, R::mail, none, none, false, false},
        {C::previousInConversation, Effect::movesSelection(), none, R::mail, none, none, false, false},
        {C::replyLater, changes(Removal::leavesIfReplyLaterArchives, true, true, SelectsNext::mail), none,
         R::mail, none, none, true, false},
        {C::goToReplyLater, Effect::reshapesList(), none, R::mail, none, none, false, false},
        {C::insertSnippet, Effect::inCompose(), none, R::snippet, ChordAction::snippetPicker, none, false,
         false},
        {C::quickFile, changes(Removal::leavesIfQuickFileMoves, true, true, SelectsNext::mail), none, R::mail,
         none, none, true, true},
        {C::unsubscribeAndBlock, Effect::changesMailElsewhere(), none, R::unsubscribeBlock,
         ChordAction::unsubscribeAndBlock, none, false, true},
    };
    return rows;
}

// Mail menu items, with every required list written out; Commands not listed use none.
struct MenuItems {
    // Empty for commands such as moveTo, which require an item to exist but name none to press.
    std::optional<MailMenuItemSpec> menuItem;
    // Where a row sets this, it is the moveTo item: toggleFlag, toggleMute and replyLater.
    std::optional<MailMenuItemSpec> selectionProbe;
    // Order counts, since the vectors are compared element by element.
    Items requiredMenuItems;
};

// A command without a row is still checked: rowOrDefault supplies an empty row, so its record must
// have no pressed item, no probe and no required items.
const std::map<Command, MenuItems>& menuItems() {
    // Several rows share this item, so its mustBeInTopMenu flag is the same for archive,
    // archiveThenPrevious, sendAndArchive and unsubscribeAndBlock. Besides it, only the delete and
    // moveToJunk items set the flag.
    const auto archive = specItem("Mail.menuBar.messageMenu.archive", true);
    const auto moveTo = specItem("Mail.menuBar.messageMenu.moveTo");
    const auto copyTo = specItem("Mail.menuBar.messageMenu.copyTo");
    const auto send = specItem("Mail.menuBar.messageMenu.send");
    const auto markAsRead = specItem("Mail.menuBar.messageMenu.markAsRead");
    // The order of the colours is part of the expectation, because replyLater and quickFile
    // compare the full list.
    const Items flags{
        specItem("Mail.menuBar.messageMenu.flag.red"),    specItem("Mail.menuBar.messageMenu.flag.orange"),
        specItem("Mail.menuBar.messageMenu.flag.yellow"), specItem("Mail.menuBar.messageMenu.flag.green"),
        specItem("Mail.menuBar.messageMenu.flag.blue"),   specItem("Mail.menuBar.messageMenu.flag.purple"),
        specItem("Mail.menuBar.messageMenu.flag.gray"),
    };
    // The usual case: the pressed item is also the only required one, and there is no probe.
    auto pressing = [](const MailMenuItemSpec& pressed) {
        return MenuItems{pressed, std::nullopt, {pressed}};
    };
    // Takes the first list by value, so appending to it leaves the shared `flags` untouched for
    // the next row. replyLater gets 7 flags and then moveTo, 8 items in all; quickFile gets its 3
    // items and then the 7 flags, 10 in all.
    auto withThen = [](Items first, const Items& then) {
        first.insert(first.end(), then.begin(), then.end());
        return first;
    };
    const auto toggleFlag = specItem("Mail.menuBar.messageMenu.flag.toggleFlag");
    const auto mute = specItem("Mail.menuBar.messageMenu.mute");
    // The map is filled on the first call only, although the locals above are rebuilt on every
    // call. markRead and markUnread expect the very same item; the titles table is where they
    // differ.
    static const std::map<Command, MenuItems> rows{
        {C::archive, pressing(archive)},
        {C::trash, pressing(specItem("Mail.menuBar.editMenu.delete", true))},
        {C::junk, pressing(specItem("Mail.menuBar.messageMenu.moveToJunk", true))},
        {C::reply, pressing(specItem("Mail.menuBar.messageMenu.reply"))},
        {C::replyAll, pressing(specItem("Mail.menuBar.messageMenu.replyAll"))},
        {C::forward, pressing(specItem("Mail.menuBar.messageMenu.forward"))},
        {C::compose, pressing(specItem("Mail.menuBar.fileMenu.newMessage"))},
        {C::search, pressing(specItem("Mail.menuBar.editMenu.find.mailboxSearch"))},
        {C::toggleFlag, {toggleFlag, moveTo, {toggleFlag, moveTo}}},
        {C::markRead, pressing(markAsRead)},
        {C::markUnread, pressing(markAsRead)},
        {C::undo, pressing(specItem("Mail.menuBar.editMenu.undo"))},
        {C::snooze, pressing(specItem("Mail.menuBar.messageMenu.remindMeLater"))},
        {C::toggleMute, {mute, moveTo, {mute, moveTo}}},
        {C::getNewMail, pressing(specItem("Mail.menuBar.mailboxMenu.getNewMail"))},
        {C::expandConversations, pressing(specItem("Mail.menuBar.viewMenu.expandAllConversations"))},
        {C::collapseConversations, pressing(specItem("Mail.menuBar.viewMenu.collapseAllConversations"))},
        {C::archiveThenPrevious, pressing(archive)},
        {C::moveTo, {std::nullopt, std::nullopt, {moveTo}}},
        {C::copyTo, {std::nullopt, std::nullopt, {copyTo}}},
        {C::selectAll, pressing(specItem("Mail.menuBar.editMenu.selectAll"))},
        {C::send, pressing(send)},
        {C::sendAndArchive, {send, std::nullopt, {send, archive}}},
        {C::replyLater, {std::nullopt, moveTo, withThen(flags, {moveTo})}},
        {C::quickFile, {std::nullopt, std::nullopt, withThen({moveTo, copyTo, markAsRead}, flags)}},
        {C::unsubscribeAndBlock, {std::nullopt, std::nullopt, {archive}}},
    };
    return rows;
}

// Toast texts of every Command.
struct Toasts {
    // Empty when success stays silent. The commands with a text here are the ones showsToast has
    // to pick further down, so a change in one place needs the other.
    std::optional<std::string> successToast;
    // Not optional, because every command has a text for failure.
    std::string failureToast;
};

// Unlike the menu items, this table has to be complete. The record test compares its size with the
// number of commands and reads it with at(), which throws for a missing key.
const std::map<Command, Toasts>& toasts() {
    const auto none = std::nullopt;
    static const std::map<Command, Toasts> rows{
        {C::next, {none, "Can't move to next message"}},
        {C::previous, {none, "Can't move to previous message"}},
        {C::archive, {"Archived", "Can't archive"}},
        {C::trash, {"Moved to Trash", "Can't delete"}},
        {C::junk, {"Marked as junk", "Can't mark as junk"}},
        {C::reply, {none, "Can't reply"}},
        {C::replyAll, {none, "Can't reply all"}},
        {C::forward, {none, "Can't forward"}},
        {C::compose, {none, "Can't compose"}},
        {C::search, {none, "Can't search"}},
        {C::toggleFlag, {"Flag toggled", "Can't flag"}},
        {C::markRead, {"Marked read", "Can't mark read"}},
        {C::markUnread, {"Marked unread", "Can't mark unread"}},
        {C::undo, {"Undone", "Can't undo"}},
        {C::snooze, {none, "Can't snooze"}},
        {C::toggleMute, {"Mute toggled", "Can't mute"}},
        {C::getNewMail, {"Checking for new mail", "Can't check mail"}},
        {C::expandConversations, {none, "Can't expand conversations"}},
        {C::collapseConversations, {none, "Can't collapse conversations"}},
        {C::openMessage, {none, "Can't open message"}},
        {C::returnToList, {none, "Can't return to list"}},
        {C::archiveThenPrevious, {"Archived", "Can't archive"}},
        {C::goToInbox, {none, "Can't go to All Inboxes"}},
        {C::goToFlagged, {none, "Can't go to Flagged"}},
        {C::goToSent, {none, "Can't go to All Sent"}},
        {C::goToDrafts, {none, "Can't go to All Drafts"}},
        {C::goToRemindMe, {none, "Can't find Remind Me mailbox"}},
        {C::goToArchive, {none, "Can't go to Archive"}},
        {C::moveTo, {"Moved", "Can't move"}},
        {C::copyTo, {"Copied", "Can't copy"}},
        {C::goToMailbox, {none, "Can't go to mailbox"}},
        {C::selectAll, {none, "Can't select all"}},
        {C::deselectAll, {none, "Can't deselect"}},
        {C::toggleSelect, {none, "Can't select"}},
        {C::showHelp, {none, "Can't show help"}},
        {C::send, {none, "Can't send"}},
        {C::sendAndArchive, {"Sent and archived", "Can't send"}},
        {C::copyMessageLink, {none, "Can't copy link"}},
        {C::nextInConversation, {none, "Can't move to next message in conversation"}},
        {C::previousInConversation, {none, "Can't move to previous message in conversation"}},
        {C::replyLater, {"Set aside", "Can't set aside"}},
        {C::goToReplyLater, {none, "Can't go to Reply Later"}},
        {C::insertSnippet, {none, "Couldn't insert the snippet."}},
        {C::quickFile, {"Filed", "Can't file"}},
        {C::unsubscribeAndBlock, {none, "Can't unsubscribe and block"}},
    };
    return rows;
}

// Mail strings, titles and the mark toasts; Commands not listed need none.
struct MenuTitles {
    // Order counts here too: markRead lists its own title before the opposite one, and markUnread
    // does the reverse.
    Strings mailStrings;
    // Set for the two mark commands, with the command's own title first and the opposite second.
    std::optional<MarkTitles> markTitles;
    // Set for the mark commands and toggleMute. For toggleMute it holds muteNibTitle as well,
    // which the mailStrings of the same row leave out.
    std::optional<Strings> titleStates;
    // Joins a group of titles to one text: either mute title goes with "Muted", and the unmute
    // title with "Unmuted". Other commands leave it empty.
    std::vector<MenuToggleTitle> toggleTitles;
    // Has three states: true for markRead, false for markUnread, and empty for every other
    // command, so a plain false must not stand in for "not applicable".
    std::optional<bool> mixingRowIsUnread;
    // The text reports the opposite of the command's own action, so markRead expects "Marked
    // unread" here, and it names the key to press again.
    std::optional<std::string> secondPressNotReadyToast;
    std::optional<std::string> alreadyDoneToast;
};

// The keys double as the expected answer for needsMailLanguage. Adding a row therefore also states
// that the command depends on Mail's language, even if the row fills no other field.
const std::map<Command, MenuTitles>& titles() {
    const auto none = std::nullopt;
    // For rows that need strings and nothing else. The six empty initialisers stand for the six
    // members after mailStrings, so a new member of MenuTitles calls for a look at this line.
    auto strings = [](Strings needed) { return MenuTitles{std::move(needed), {}, {}, {}, {}, {}, {}}; };
    static const std::map<Command, MenuTitles> rows{
        {C::markRead,
         {{S::markRead, S::markUnread},
          MarkTitles{S::markRead, S::markUnread},
          Strings{S::markRead, S::markUnread},
          {},
          true,
          "Marked unread; press \u21E7I again",
          "Already read"}},
        {C::markUnread,
         {{S::markUnread, S::markRead},
          MarkTitles{S::markUnread, S::markRead},
          Strings{S::markUnread, S::markRead},
          {},
          false,
          "Marked read; press \u21E7U again",
          "Already unread"}},
        {C::snooze, strings({S::schedule})},
        {C::toggleMute,
         {{S::mute, S::unmute},
          none,
          Strings{S::mute, S::muteNibTitle, S::unmute},
          {MenuToggleTitle{{S::mute, S::muteNibTitle}, "Muted"}, MenuToggleTitle{{S::unmute}, "Unmuted"}},
          none,
          none,
          none}},
        {C::goToInbox, strings({S::allInboxes})},
        {C::goToFlagged, strings({S::flagged})},
        {C::goToSent, strings({S::allSent})},
        {C::goToDrafts, strings({S::allDrafts})},
        {C::goToRemindMe, strings({S::remindMe})},
        {C::goToArchive, strings({S::archiveMailbox, S::favoritesSection, S::smartMailboxesSection})},
        {C::send, strings({S::send})},
        {C::sendAndArchive, strings({S::send})},
        {C::goToReplyLater, strings({S::flagged})},
        {C::unsubscribeAndBlock, strings({S::blockSenderNibTitle, S::blockSender, S::unblockSender,
                                          S::unsubscribeAlertTitle, S::unsubscribeButton})},
    };
    return rows;
}

// Absence means "nothing expected" in the tables read through this, so a missing command yields a
// row with empty optionals and lists. It returns by value because the default row is a temporary
// that no reference could outlive.
template <typename Row> Row rowOrDefault(const std::map<Command, Row>& rows, Command command) {
    const auto found = rows.find(command);
    return found == rows.end() ? Row{} : found->second;
}

// Joins the four tables for each command and compares every field with the record. The size checks
// are fatal because the loop indexes the placements by position and would run past the end of a
// shorter table.
TEST(CommandSpecTest, EveryRecordHoldsTheValuesOfTheFourTables) {
    const auto commands = allCases<Command>();
    ASSERT_EQ(placements().size(), commands.size());
    ASSERT_EQ(toasts().size(), commands.size());
    for (std::size_t index = 0; index < commands.size(); ++index) {
        const Command command = commands[index];
        // Adds the command's name to each failure in this round, since the field comparisons don't
        // mention it.
        SCOPED_TRACE(std::string{rawValue(command)});
        const Placement& placement = placements()[index];
        // Fatal, because with a misplaced row all comparisons below would hold the record against
        // another command's values.
        ASSERT_EQ(placement.command, command);
        const MenuItems items = rowOrDefault(menuItems(), command);
        const MenuTitles titled = rowOrDefault(titles(), command);
        // Uses at() and not rowOrDefault, because a command without toast texts is an error in the
        // table, not an empty expectation.
        const Toasts& toast = toasts().at(command);
        const CommandSpec& record = spec(command);

        EXPECT_EQ(record.effect, placement.effect);
        EXPECT_EQ(record.focusMove, placement.focusMove);
        EXPECT_EQ(record.isKeyOptional, placement.isKeyOptional);
        EXPECT_EQ(record.menuItem, items.menuItem);
        EXPECT_EQ(record.successToast, toast.successToast);
        EXPECT_EQ(record.failureToast, toast.failureToast);
        EXPECT_EQ(record.chordAction, placement.chordAction);
        EXPECT_EQ(record.route, placement.route);
        EXPECT_EQ(record.goToMailbox, placement.goToMailbox);
        EXPECT_EQ(record.selectionProbe, items.selectionProbe);
        EXPECT_EQ(record.requiredMenuItems, items.requiredMenuItems);
        EXPECT_EQ(record.mailStrings, titled.mailStrings);
        EXPECT_EQ(record.markTitles, titled.markTitles);
        EXPECT_EQ(record.titleStates, titled.titleStates);
        EXPECT_EQ(record.toggleTitles, titled.toggleTitles);
        EXPECT_EQ(record.mixingRowIsUnread, titled.mixingRowIsUnread);
        EXPECT_EQ(record.secondPressNotReadyToast, titled.secondPressNotReadyToast);
        EXPECT_EQ(record.alreadyDoneToast, titled.alreadyDoneToast);
        EXPECT_EQ(record.inMessageWindow, placement.inMessageWindow);
        // Compares the whole record that spec hands out with one made afresh, so the two ways to
        // obtain a record can't drift apart.
        EXPECT_EQ(record, CommandSpec::make(command));
    }
}

// Returns all commands that a predicate accepts. Comparing complete sets reveals a command that is
// wrongly picked as well as one that is missed, and a new command is covered without touching the
// loop.
std::set<Command> commandsWhere(bool (*test)(Command)) {
    std::set<Command> found;
    for (const Command command : allCases<Command>()) {
        if (test(command)) {
            found.insert(command);
        }
    }
    return found;
}

TEST(CommandSpecTest, DerivedGettersPickTheirCommands) {
    // The same four commands have the movesSelection effect in the placement table.
    EXPECT_EQ(commandsWhere(repeats),
              (std::set{C::next, C::previous, C::nextInConversation, C::previousInConversation}));
    // sendAndArchive is absent although send is present, in line with its placement row, which has
    // no focus move.
    EXPECT_EQ(commandsWhere(movesFocus),
              (std::set{C::reply, C::replyAll, C::forward, C::compose, C::search, C::send}));
    // These are the three commands routed to the mailbox picker, whether they move mail, copy it
    // or only go to a mailbox.
    EXPECT_EQ(commandsWhere(opensMailboxPicker), (std::set{C::moveTo, C::copyTo, C::goToMailbox}));
    EXPECT_EQ(commandsWhere(opensSnoozePicker), (std::set{C::snooze}));
    EXPECT_EQ(commandsWhere(showsToast),
              (std::set{C::archive, C::trash, C::junk, C::toggleFlag, C::markRead, C::markUnread, C::undo,
                        C::toggleMute, C::getNewMail, C::archiveThenPrevious, C::moveTo, C::copyTo,
                        C::sendAndArchive, C::replyLater, C::quickFile}));
    // Taken from the titles table and not written out again, so the expected set follows that
    // table.
    std::set<Command> withStrings;
    for (const auto& [command, row] : titles()) {
        withStrings.insert(command);
    }
    EXPECT_EQ(commandsWhere(needsMailLanguage), withStrings);
}

// The list, the reading pane and the compose window must admit every command. For the message
// window the answer has to equal the record's inMessageWindow flag.
TEST(CommandSpecTest, OnlyTheMessageWindowRefusesCommands) {
    for (const Command command : allCases<Command>()) {
        for (const CommandContext context :
             {CommandContext::messageList, CommandContext::readingPane, CommandContext::composeWindow}) {
            EXPECT_TRUE(allows(context, command)) << rawValue(command);
        }
        EXPECT_EQ(allows(CommandContext::messageWindow, command), spec(command).inMessageWindow)
            << rawValue(command);
    }
    // Two fixed answers back up the loop, which compares allows() with the record and would not
    // notice if both were wrong together. Archiving is admitted, but archiving and then going to
    // the previous message is not.
    EXPECT_FALSE(allows(CommandContext::messageWindow, C::archiveThenPrevious));
    EXPECT_TRUE(allows(CommandContext::messageWindow, C::archive));
}

// Some commands take the message out of the list only under a setting. replyLater follows the
// first flag of EffectSettings and quickFile the second, and each is tried with only the other's
// flag on, to show that the flags are not mixed up.
TEST(CommandSpecTest, RemovalFollowsTheSettings) {
    struct Case {
        Command command;
        EffectSettings settings;
        bool takesOut;
        // Not the same as takesOut: archiveThenPrevious removes the message but expects false
        // here. It is the one command whose placement row says SelectsNext::itself.
        bool afterArchive;
    };
    // snooze and copyTo run with both flags off and both on, and their answers must not move. undo
    // changes mail elsewhere and not the selection, so it expects false twice even with both flags
    // on.
    const Case cases[] = {
        {C::replyLater, {false, true}, false, false},
        {C::replyLater, {true, false}, true, true},
        {C::quickFile, {true, false}, false, false},
        {C::quickFile, {false, true}, true, true},
        {C::archiveThenPrevious, {false, false}, true, false},
        {C::archive, {false, false}, true, true},
        {C::snooze, {false, false}, true, true},
        {C::snooze, {true, true}, true, true},
        {C::copyTo, {false, false}, false, false},
        {C::copyTo, {true, true}, false, false},
        {C::undo, {true, true}, false, false},
    };
    for (const auto& [command, settings, takesOut, afterArchive] : cases) {
        EXPECT_EQ(spec(command).takesSelectionOutOfList(settings), takesOut) << rawValue(command);
        EXPECT_EQ(spec(command).appliesAfterArchive(settings), afterArchive) << rawValue(command);
    }
}

// Opening a window is not enough: compose opens one as reply does, but its effect is
// opensWindow(false). archive opens no window at all and must answer false as well.
TEST(CommandSpecTest, OnlyRepliesAndForwardsAnswerTheSelection) {
    EXPECT_TRUE(spec(C::reply).answersSelection());
    EXPECT_TRUE(spec(C::forward).answersSelection());
    EXPECT_FALSE(spec(C::compose).answersSelection());
    EXPECT_FALSE(spec(C::archive).answersSelection());
}

// An absent list asks for the default, which is the pressed item followed by the probe, leaving
// out whichever is missing. A list that is given replaces the default completely.
TEST(CommandSpecTest, RequiredItemsDefaultToThePressedItemThenTheProbe) {
    const auto pressed = specItem("Mail.menuBar.messageMenu.mute");
    const auto probe = specItem("Mail.menuBar.messageMenu.moveTo");
    // Sets only the members this rule depends on, plus an effect and a failure text. The list is
    // returned by value, which is needed because the record it comes from is a temporary.
    auto made = [](std::optional<MailMenuItemSpec> menuItem, std::optional<MailMenuItemSpec> selectionProbe,
                   std::optional<Items> required) {
        return CommandSpec({.effect = Effect::none(),
                            .menuItem = std::move(menuItem),
                            .failureToast = "Can't",
                            .selectionProbe = std::move(selectionProbe),
                            .requiredMenuItems = std::move(required)})
            .requiredMenuItems;
    };
    EXPECT_EQ(made(pressed, probe, std::nullopt), (Items{pressed, probe}));
    EXPECT_EQ(made(std::nullopt, probe, std::nullopt), (Items{probe}));
    EXPECT_EQ(made(pressed, std::nullopt, std::nullopt), (Items{pressed}));
    EXPECT_EQ(made(std::nullopt, std::nullopt, std::nullopt), Items{});
    // An empty list that was given on purpose stays empty; only std::nullopt brings in the
    // default, so the two must not be treated alike.
    EXPECT_EQ(made(pressed, probe, Items{}), Items{});
    EXPECT_EQ(made(pressed, probe, Items{probe}), (Items{probe}));
}

} // namespace
} // namespace kestrova
