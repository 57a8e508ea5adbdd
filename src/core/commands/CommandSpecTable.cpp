// The values of every Command's record, and the table built from them once.

#include "core/commands/CommandSpec.hpp"
#include "core/mail/FlagColor.hpp"
#include "core/mail/SendAndArchive.hpp"
#include "core/support/RawValues.hpp"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

namespace {

using Removal = MailChange::Removal;
using SelectsNext = MailChange::SelectsNext;
using Effect = SelectionEffect;

/// An item searched first in the top menu its identifier names ("Mail.menuBar.messageMenu" for
/// "Mail.menuBar.messageMenu.flag.toggleFlag").
MailMenuItemSpec menuItemSpec(std::string_view identifier, bool mustBeInTopMenu = false) {
    // Finds the third dot and keeps what is before it. In "Mail.menuBar.messageMenu.archive" the
    // dots are at 4, 12 and 24, so the top menu is the first 24 characters,
    // "Mail.menuBar.messageMenu". Deeper identifiers are cut at the same dot.
    std::size_t end = identifier.find('.');
    // Stopping at `npos` matters: `npos + 1` wraps to 0 and would restart the search from the
    // front. With fewer than three dots `end` stays `npos` and the whole identifier is taken as
    // the menu.
    for (int dot = 2; dot <= 3 && end != std::string_view::npos; ++dot) {
        end = identifier.find('.', end + 1);
    }
    return MailMenuItemSpec(identifier, identifier.substr(0, end), mustBeInTopMenu);
}

// Shared by `archive`, `archiveThenPrevious`, `sendAndArchive` and `unsubscribeAndBlock`, so a
// change here reaches all four. It is one of the items that must be in its top menu.
MailMenuItemSpec archiveItem() {
    return menuItemSpec("Mail.menuBar.messageMenu.archive", true);
}
// Besides being what `moveTo` and `quickFile` require, this item is the selection probe of
// `toggleFlag`, `toggleMute` and `replyLater`.
MailMenuItemSpec moveToItem() {
    return menuItemSpec("Mail.menuBar.messageMenu.moveTo");
}
MailMenuItemSpec copyToItem() {
    return menuItemSpec("Mail.menuBar.messageMenu.copyTo");
}
MailMenuItemSpec sendItem() {
    return menuItemSpec("Mail.menuBar.messageMenu.send");
}
// One item serves both mark Commands; the title it shows tells them apart, which is why their
// records carry titles as well.
MailMenuItemSpec markAsReadItem() {
    return menuItemSpec("Mail.menuBar.messageMenu.markAsRead");
}

/// The flag item of each of Mail's colours, in the colours' order.
std::vector<MailMenuItemSpec> flagColorItems() {
    std::vector<MailMenuItemSpec> items;
    for (const FlagColor color : allCases<FlagColor>()) {
        // The colour's raw value becomes the last part of the identifier, so renaming a raw value
        // changes which menu item is looked for.
        items.push_back(menuItemSpec("Mail.menuBar.messageMenu.flag." + std::string{rawValue(color)}));
    }
    return items;
}

MailChange change(Removal removal, bool undoable, bool countsRows, SelectsNext selectsNext) {
    // Filled by position, so the order must follow the members of `MailChange`. The two
    // neighbouring booleans can be swapped without a compile error.
    return {removal, undoable, countsRows, selectsNext};
}

/// Archive, delete and junk: the messages leave and Mail selects a neighbour.
Effect removesMessages() {
    // Also used by `moveTo`. With this change `appliesAfterArchive` is true whatever the settings
    // are.
    return Effect::changesMail(change(Removal::leaves, true, true, SelectsNext::mail));
}

/// Flag and mark: the messages stay where they are.
Effect marksMessages() {
    // Also used by `copyTo`, which leaves the originals in place. The `SelectsNext` value has no
    // effect here, since `appliesAfterArchive` already fails on `stays`.
    return Effect::changesMail(change(Removal::stays, true, true, SelectsNext::mail));
}

CommandSpec goTo(MailString mailbox, std::string failureToast) {
    // The mailbox string is given twice on purpose: as the mailbox to select, and among
    // `mailStrings` so that `needsMailLanguage` is true. With no menu item and no probe, the
    // required list is empty.
    return CommandSpec({.effect = Effect::reshapesList(),
                        .failureToast = std::move(failureToast),
                        .goToMailbox = mailbox,
                        .mailStrings = {mailbox}});
}

} // namespace

// Each case names only the fields that differ from the defaults, in the order `Fields` declares
// them, as designated initialisers demand. Left out, `inMessageWindow` is false, so `allows`
// refuses the Command in a message window, and `route` is `mail`. A new Command needs its own
// case: building the table calls this for each listed Command, so a missing case would abort at
// the first use of `spec`.
CommandSpec CommandSpec::make(Command command) {
    switch (command) {
    case Command::next:
        // The moving effect is what makes `repeats` true, so a held key goes on through the list.
        // There is no success toast here or on the other Commands that move the selection.
        return CommandSpec(
            {.effect = Effect::movesSelection(), .failureToast = "Can't move to next message"});
    case Command::previous:
        return CommandSpec(
            {.effect = Effect::movesSelection(), .failureToast = "Can't move to previous message"});
    case Command::archive:
        // The required list is left out, so it becomes just the archive item.
        return CommandSpec({.effect = removesMessages(),
                            .menuItem = archiveItem(),
                            .successToast = "Archived",
                            .failureToast = "Can't archive",
                            .inMessageWindow = true});
    case Command::trash:
        return CommandSpec({.effect = removesMessages(),
                            .menuItem = menuItemSpec("Mail.menuBar.editMenu.delete", true),
                            .successToast = "Moved to Trash",
                            .failureToast = "Can't delete",
                            .inMessageWindow = true});
    case Command::junk:
        return CommandSpec({.effect = removesMessages(),
                            .menuItem = menuItemSpec("Mail.menuBar.messageMenu.moveToJunk", true),
                            .successToast = "Marked as junk",
                            .failureToast = "Can't mark as junk",
                            .inMessageWindow = true});
    case Command::reply:
        // The true argument makes `answersSelection` hold, as it does for `replyAll` and
        // `forward`; `compose` opens a window too but passes false.
        return CommandSpec({.effect = Effect::opensWindow(true),
                            .focusMove = FocusMove::opensWindow,
                            .menuItem = menuItemSpec("Mail.menuBar.messageMenu.reply"),
                            .failureToast = "Can't reply",
                            .inMessageWindow = true});
    case Command::replyAll:
        return CommandSpec({.effect = Effect::opensWindow(true),
                            .focusMove = FocusMove::opensWindow,
                            .menuItem = menuItemSpec("Mail.menuBar.messageMenu.replyAll"),
                            .failureToast = "Can't reply all",
                            .inMessageWindow = true});
    case Command::forward:
        return CommandSpec({.effect = Effect::opensWindow(true),
                            .focusMove = FocusMove::opensWindow,
                            .menuItem = menuItemSpec("Mail.menuBar.messageMenu.forward"),
                            .failureToast = "Can't forward",
                            .inMessageWindow = true});
    case Command::compose:
        return CommandSpec({.effect = Effect::opensWindow(false),
                            .focusMove = FocusMove::opensWindow,
                            .menuItem = menuItemSpec("Mail.menuBar.fileMenu.newMessage"),
                            .failureToast = "Can't compose",
                            .inMessageWindow = true});
    case Command::search:
        // The focus move makes `movesFocus` true, although the effect is about the list. The
        // deeper identifier is still searched for first under "Mail.menuBar.editMenu".
        return CommandSpec({.effect = Effect::reshapesList(),
                            .focusMove = FocusMove::toSearchField,
                            .menuItem = menuItemSpec("Mail.menuBar.editMenu.find.mailboxSearch"),
                            .failureToast = "Can't search"});
    case Command::toggleFlag:
        // The probe tells whether messages are selected, and it also joins the toggle item in the
        // default required list, so both must be offered.
        return CommandSpec({.effect = marksMessages(),
                            .menuItem = menuItemSpec("Mail.menuBar.messageMenu.flag.toggleFlag"),
                            .successToast = "Flag toggled",
                            .failureToast = "Can't flag",
                            .selectionProbe = moveToItem(),
                            .inMessageWindow = true});
    case Command::markRead:
        // In `mailStrings`, `markTitles` and `titleStates` the Command's own title comes first and
        // the counterpart second. `mixingRowIsUnread` is true because an unread row among the
        // selected ones, while the item shows the unread title, means the selection is mixed.
        return CommandSpec({.effect = marksMessages(),
                            .menuItem = markAsReadItem(),
                            .successToast = "Marked read",
                            .failureToast = "Can't mark read",
                            .mailStrings = {MailString::markRead, MailString::markUnread},
                            .markTitles = MarkTitles{MailString::markRead, MailString::markUnread},
                            .titleStates = std::vector{MailString::markRead, MailString::markUnread},
                            .mixingRowIsUnread = true,
                            .secondPressNotReadyToast = "Marked unread; press ⇧I again",
                            .alreadyDoneToast = "Already read",
                            .inMessageWindow = true});
    case Command::markUnread:
        // Mirrors `markRead`: same menu item, both titles swapped, and the mixing row is a read
        // one. A change to one of the two records usually needs its mirror in the other.
        return CommandSpec({.effect = marksMessages(),
                            .menuItem = markAsReadItem(),
                            .successToast = "Marked unread",
                            .failureToast = "Can't mark unread",
                            .mailStrings = {MailString::markUnread, MailString::markRead},
                            .markTitles = MarkTitles{MailString::markUnread, MailString::markRead},
                            .titleStates = std::vector{MailString::markUnread, MailString::markRead},
                            .mixingRowIsUnread = false,
                            .secondPressNotReadyToast = "Marked read; press ⇧U again",
                            .alreadyDoneToast = "Already unread",
                            .inMessageWindow = true});
    case Command::undo:
        // The effect carries no `MailChange`, so `takesSelectionOutOfList` and
        // `appliesAfterArchive` are false for undo, even when it reverses an archive.
        return CommandSpec({.effect = Effect::changesMailElsewhere(),
                            .menuItem = menuItemSpec("Mail.menuBar.editMenu.undo"),
                            .successToast = "Undone",
                            .failureToast = "Can't undo",
                            .inMessageWindow = true});
    case Command::snooze:
        // Spelled out instead of using `removesMessages` because this change is neither undoable
        // nor counted in rows. The messages still leave and Mail selects the neighbour, so
        // `appliesAfterArchive` is true.
        return CommandSpec(
            {.effect = Effect::changesMail(change(Removal::leaves, false, false, SelectsNext::mail)),
             .menuItem = menuItemSpec("Mail.menuBar.messageMenu.remindMeLater"),
             .failureToast = "Can't snooze",
             .route = CommandRoute::snoozePicker,
             .mailStrings = {MailString::schedule},
             .inMessageWindow = true});
    case Command::toggleMute:
        // Like `marksMessages` but not undoable. Three titles stand for two states: `mute` and
        // `muteNibTitle` share the toast "Muted", and `unmute` has "Unmuted".
        return CommandSpec(
            {.effect = Effect::changesMail(change(Removal::stays, false, true, SelectsNext::mail)),
             .menuItem = menuItemSpec("Mail.menuBar.messageMenu.mute"),
             .successToast = "Mute toggled",
             .failureToast = "Can't mute",
             .selectionProbe = moveToItem(),
             .mailStrings = {MailString::mute, MailString::unmute},
             .titleStates = std::vector{MailString::mute, MailString::muteNibTitle, MailString::unmute},
             .toggleTitles = {MenuToggleTitle{{MailString::mute, MailString::muteNibTitle}, "Muted"},
                              MenuToggleTitle{{MailString::unmute}, "Unmuted"}},
             .inMessageWindow = true});
    case Command::getNewMail:
        return CommandSpec({.effect = Effect::reshapesList(),
                            .menuItem = menuItemSpec("Mail.menuBar.mailboxMenu.getNewMail"),
                            .successToast = "Checking for new mail",
                            .failureToast = "Can't check mail"});
    case Command::expandConversations:
        return CommandSpec({.effect = Effect::reshapesList(),
                            .menuItem = menuItemSpec("Mail.menuBar.viewMenu.expandAllConversations"),
                            .failureToast = "Can't expand conversations"});
    case Command::collapseConversations:
        return CommandSpec({.effect = Effect::reshapesList(),
                            .menuItem = menuItemSpec("Mail.menuBar.viewMenu.collapseAllConversations"),
                            .failureToast = "Can't collapse conversations"});
    case Command::openMessage:
        // With neither menu item nor probe, the required list is empty, so no menu item limits its
        // availability.
        return CommandSpec({.effect = Effect::focusesReadingPane(), .failureToast = "Can't open message"});
    case Command::returnToList:
        return CommandSpec({.effect = Effect::none(), .failureToast = "Can't return to list"});
    case Command::archiveThenPrevious:
        // Presses the same item as `archive` but with `SelectsNext::itself`. The messages count as
        // leaving the list, yet `appliesAfterArchive` is false, so the after-archive repair does
        // not compete with the Command's own choice of row.
        return CommandSpec(
            {.effect = Effect::changesMail(change(Removal::leaves, true, true, SelectsNext::itself)),
             .menuItem = archiveItem(),
             .successToast = "Archived",
             .failureToast = "Can't archive"});
    case Command::goToInbox:
        return goTo(MailString::allInboxes, "Can't go to All Inboxes");
    case Command::goToFlagged:
        return goTo(MailString::flagged, "Can't go to Flagged");
    case Command::goToSent:
        return goTo(MailString::allSent, "Can't go to All Sent");
    case Command::goToDrafts:
        return goTo(MailString::allDrafts, "Can't go to All Drafts");
    case Command::goToRemindMe:
        return goTo(MailString::remindMe, "Can't find Remind Me mailbox");
    case Command::goToArchive:
        // Does not go through `goTo` because it depends on three strings and not on one mailbox
        // name; `goToMailbox` stays empty.
        return CommandSpec({.effect = Effect::reshapesList(),
                            .failureToast = "Can't go to Archive",
                            .mailStrings = {MailString::archiveMailbox, MailString::favoritesSection,
                                            MailString::smartMailboxesSection}});
    case Command::moveTo:
        // `menuItem` is absent, so the default required list would be empty; the move item has to
        // be named explicitly to tie availability to it.
        return CommandSpec({.effect = removesMessages(),
                            .successToast = "Moved",
                            .failureToast = "Can't move",
                            .route = CommandRoute::mailboxPicker,
                            .requiredMenuItems = std::vector{moveToItem()},
                            .inMessageWindow = true});
    case Command::copyTo:
        // Has the same picker route as `moveTo`, but the messages stay, so copying never triggers
        // the after-archive repair.
        return CommandSpec({.effect = marksMessages(),
                            .successToast = "Copied",
                            .failureToast = "Can't copy",
                            .route = CommandRoute::mailboxPicker,
                            .requiredMenuItems = std::vector{copyToItem()},
                            .inMessageWindow = true});
    case Command::goToMailbox:
        // Shares `mailboxPicker` with `moveTo` and `copyTo`, so `opensMailboxPicker` is true for
        // all three; the effect tells that this one changes the view and not the mail.
        return CommandSpec({.effect = Effect::reshapesList(),
                            .failureToast = "Can't go to mailbox",
                            .route = CommandRoute::mailboxPicker});
    case Command::selectAll:
        return CommandSpec({.effect = Effect::changesSelection(),
                            .menuItem = menuItemSpec("Mail.menuBar.editMenu.selectAll"),
                            .failureToast = "Can't select all"});
    case Command::deselectAll:
        // Unlike `selectAll` it names no menu item, so its required list is empty.
        return CommandSpec({.effect = Effect::changesSelection(), .failureToast = "Can't deselect"});
    case Command::toggleSelect:
        return CommandSpec({.effect = Effect::changesSelection(),
                            .failureToast = "Can't select",
                            .route = CommandRoute::selectMode});
    case Command::showHelp:
        return CommandSpec(
            {.effect = Effect::none(), .failureToast = "Can't show help", .inMessageWindow = true});
    case Command::send:
        // `inMessageWindow` stays false, which does not block sending: `allows` applies that flag
        // to the `messageWindow` context only, and `composeWindow` passes.
        return CommandSpec({.effect = Effect::inCompose(),
                            .focusMove = FocusMove::closesWindow,
                            .menuItem = sendItem(),
                            .failureToast = "Can't send",
                            .chordAction = ChordAction::send,
                            .mailStrings = {MailString::send}});
    case Command::sendAndArchive:
        // The default would require only the send item. Naming the archive item too keeps the
        // Command unavailable when the second half could not be carried out.
        return CommandSpec({.effect = Effect::inCompose(),
                            .menuItem = sendItem(),
                            .successToast = std::string{SendAndArchive::archivedToast},
                            .failureToast = "Can't send",
                            .chordAction = ChordAction::sendAndArchive,
                            .requiredMenuItems = std::vector{sendItem(), archiveItem()},
                            .mailStrings = {MailString::send}});
    case Command::copyMessageLink:
        // Runs by the `app` route with no menu item, so nothing is required of Mail's menus. Being
        // key-optional, it may be left unbound.
        return CommandSpec({.effect = Effect::none(),
                            .isKeyOptional = true,
                            .failureToast = "Can't copy link",
                            .route = CommandRoute::app});
    case Command::nextInConversation:
        return CommandSpec({.effect = Effect::movesSelection(),
                            .failureToast = "Can't move to next message in conversation"});
    case Command::previousInConversation:
        return CommandSpec({.effect = Effect::movesSelection(),
                            .failureToast = "Can't move to previous message in conversation"});
    case Command::replyLater: {
        // The list is given in full because the default would hold the probe alone. It has one
        // item per flag colour, then the move item.
        auto required = flagColorItems();
        required.push_back(moveToItem());
        // Whether messages leave depends on the setting: with `replyLaterArchives` true, `leaves`
        // gives true and the after-archive repair applies; with false they stay in the list.
        return CommandSpec({.effect = Effect::changesMail(
                                change(Removal::leavesIfReplyLaterArchives, true, true, SelectsNext::mail)),
                            .successToast = "Set aside",
                            .failureToast = "Can't set aside",
                            .selectionProbe = moveToItem(),
                            .requiredMenuItems = std::move(required),
                            .inMessageWindow = true});
    }
    case Command::goToReplyLater:
        // Lists the `flagged` string, so Mail's language must be known, but sets no `goToMailbox`,
        // unlike `goToFlagged`.
        return CommandSpec({.effect = Effect::reshapesList(),
                            .failureToast = "Can't go to Reply Later",
                            .mailStrings = {MailString::flagged}});
    case Command::insertSnippet:
        // No menu item and no Mail strings are listed, so `needsMailLanguage` is false, unlike for
        // the two send Commands.
        return CommandSpec({.effect = Effect::inCompose(),
                            .failureToast = "Couldn't insert the snippet.",
                            .chordAction = ChordAction::snippetPicker,
                            .route = CommandRoute::snippet});
    case Command::quickFile: {
        // Move, copy, mark-as-read and the flag items are all required, whatever the shortcut
        // being run does, since one record stands for every filing shortcut.
        std::vector required{moveToItem(), copyToItem(), markAsReadItem()};
        // The loop owns the fresh vector, so its items can be moved out instead of copied.
        for (auto& item : flagColorItems()) {
            required.push_back(std::move(item));
        }
        // With `quickFileMoves` true the messages leave and the after-archive repair applies; with
        // false, when the shortcut copies, they stay.
        return CommandSpec({.effect = Effect::changesMail(
                                change(Removal::leavesIfQuickFileMoves, true, true, SelectsNext::mail)),
                            .isKeyOptional = true,
                            .successToast = "Filed",
                            .failureToast = "Can't file",
                            .requiredMenuItems = std::move(required),
                            .inMessageWindow = true});
    }
    case Command::unsubscribeAndBlock:
        // The effect has no `MailChange`, so the selection rules of `archive` do not apply,
        // although the archive item is required. The five strings make `needsMailLanguage` true.
        return CommandSpec({.effect = Effect::changesMailElsewhere(),
                            .isKeyOptional = true,
                            .failureToast = "Can't unsubscribe and block",
                            .chordAction = ChordAction::unsubscribeAndBlock,
                            .route = CommandRoute::unsubscribeBlock,
                            .requiredMenuItems = std::vector{archiveItem()},
                            .mailStrings = {MailString::blockSenderNibTitle, MailString::blockSender,
                                            MailString::unblockSender, MailString::unsubscribeAlertTitle,
                                            MailString::unsubscribeButton}});
    }
    // Only a value cast from outside the enumeration gets here: a programming error.
    std::abort();
}

const CommandSpec& spec(Command command) {
    // Indexed by the Command's position; a function-local static is built once even when first
    // asked for from two threads at once.
    static const std::vector<CommandSpec> table = [] {
        std::vector<CommandSpec> specs;
        specs.reserve(caseCount<Command>());
        // The records follow the order of `allCases`, so that order must match the underlying
        // values from 0 up: the Command with value 3 must be the fourth case, or `spec` would
        // return another Command's record.
        for (const Command each : allCases<Command>()) {
            specs.push_back(CommandSpec::make(each));
        }
        return specs;
    }();
    // `at` checks the range, so a value beyond the table throws `std::out_of_range` and does not
    // read past the end.
    return table.at(static_cast<std::size_t>(command));
}

} // namespace kestrova
