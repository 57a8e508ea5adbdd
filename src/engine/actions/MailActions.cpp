/*
 * Routes one Command to the code that carries it out. `perform` makes a port for the given pid,
 * then the switch either returns the result of a specialised handler or breaks out to a plain menu
 * press at the end. Focus, arrow and conversation steps go to the list navigation, mailbox jumps
 * to the go-to, and Send & Archive to the reply workflows; the cancellation check is passed on to
 * the handlers that take one.
 */
#include "engine/actions/MailActions.hpp"

#include "core/filing/QuickFile.hpp"
#include "core/settings/KestrovaSettings.hpp"
#include "engine/actions/MenuCommands.hpp"
#include "engine/actions/QuickFiling.hpp"
#include "engine/actions/ReplyWorkflows.hpp"
#include "engine/mail/AXMailPort.hpp"

#include <utility>

namespace kestrova {

// `goTo_` is built from `navigation_`, so `navigation_` has to stay declared before it in the
// class: members are initialised in declaration order.
MailActions::MailActions(Services services, MakePort makePort)
    : workflows_(services.workflows), makePort_(std::move(makePort)),
      navigation_({.ax = services.access.ax,
                   .clock = services.access.clock,
                   .events = services.events,
                   .workspace = services.workspace,
                   .focus = services.focus}),
      goTo_({.ax = services.access.ax,
             .clock = services.access.clock,
             .focus = services.focus,
             .navigation = navigation_}) {
    if (!makePort_) {
        // `access` is copied because the `services` parameter is gone once the constructor
        // returns. `focus` and `ties` are captured by reference to the engine's shared objects, so
        // each port made later works with the same cache and record.
        makePort_ = [access = services.access, &focus = services.focus,
                     &ties = services.ties](std::int32_t pid) -> std::shared_ptr<MailPort> {
            return std::make_shared<AXMailPort>(access, pid, focus, ties);
        };
    }
}

ActionResult MailActions::perform(Command command, CommandContext context, std::int32_t pid,
                                  const KestrovaSettings& settings, const std::optional<QuickFile>& quickFile,
                                  int undoPresses, const IsCancelled& isCancelled) {
    // The local shared pointer keeps the port alive for the whole call; `mail` is a plain
    // reference into it.
    const std::shared_ptr<MailPort> port = makePort_(pid);
    MailPort& mail = *port;
    const bool listContext = context == CommandContext::messageList;
    const bool readable = context != CommandContext::messageWindow;
    switch (command) {
    case Command::next:
    case Command::previous:
        return navigation_.postArrow(command, context, pid);
    case Command::undo:
        return MenuCommands::undo(undoPresses, mail, isCancelled);
    // These end in a failure with `handledByApp`, so they have to be dealt with before a Command
    // is passed here.
    case Command::snooze:
    case Command::moveTo:
    case Command::copyTo:
    case Command::goToMailbox:
    case Command::copyMessageLink:
        return ActionResult::fails(FailureReason::handledByApp);
    case Command::openMessage:
        return navigation_.openMessage(pid);
    case Command::returnToList:
        return navigation_.focusMessageList(pid, true);
    case Command::archiveThenPrevious:
        return navigation_.archiveThenPrevious(context, pid, mail, isCancelled);
    case Command::goToInbox:
    case Command::goToFlagged:
    case Command::goToSent:
    case Command::goToDrafts:
    case Command::goToRemindMe:
        return goTo_.goTo(command, pid, mail, isCancelled);
    case Command::goToArchive:
        return goTo_.goToArchive(pid, mail, settings.archiveMailbox, isCancelled);
    case Command::selectAll:
        return listContext ? MenuCommands::pressMenuCommand(Command::selectAll, mail, true, isCancelled)
                           : navigation_.selectAll(context, pid, mail, isCancelled);
    case Command::deselectAll:
        return navigation_.deselectAll(pid);
    case Command::showHelp:
        // Mail's own shortcuts are collected when no keymap is chosen. With a keymap the Command
        // succeeds at once, without a call to Mail.
        return settings.keymap == BaseKeymap::none ? navigation_.mailShortcuts(pid, isCancelled)
                                                   : ActionResult::ok();
    case Command::sendAndArchive:
        return workflows_.sendAndArchive(mail, isCancelled);
    case Command::nextInConversation:
        return navigation_.stepInConversation(ListNavigation::downArrow, context, pid);
    case Command::previousInConversation:
        return navigation_.stepInConversation(ListNavigation::upArrow, context, pid);
    case Command::replyLater:
        return MenuCommands::replyLater(mail, settings, isCancelled);
    case Command::goToReplyLater:
        return goTo_.goToReplyLater(settings.replyLaterFlag, pid, mail, isCancelled);
    case Command::quickFile:
        // Quick filing needs its target; without one the Command fails here, before the optional
        // is read.
        if (!quickFile) {
            return ActionResult::fails(FailureReason::noMenuItem);
        }
        return QuickFiling::file(*quickFile, mail, readable, isCancelled);
    // These need nothing beyond their menu item. They are listed one by one with no default case,
    // so a compiler that checks switches over enums can point out a new Command that has no route
    // yet.
    case Command::archive:
    case Command::trash:
    case Command::junk:
    case Command::reply:
    case Command::replyAll:
    case Command::forward:
    case Command::compose:
    case Command::search:
    case Command::toggleFlag:
    case Command::markRead:
    case Command::markUnread:
    case Command::toggleMute:
    case Command::getNewMail:
    case Command::expandConversations:
    case Command::collapseConversations:
    case Command::toggleSelect:
    case Command::send:
    case Command::insertSnippet:
    case Command::unsubscribeAndBlock:
        break;
    }
    return MenuCommands::pressMenuCommand(command, mail, readable, isCancelled);
}

} // namespace kestrova
