/*
 * Unsubscribes from and blocks the senders of the selected messages in Mail, then archives their
 * messages. read gets the selection by script, groups it by sender and returns a plan; perform
 * then works through the groups in Mail's own interface. For each sender, steps selects one
 * message, and unsubscribe and block each open its context menu. Archiving comes last because the
 * steps before it still need the rows in the list. A dialog that the code does not expect throws
 * Stopped, which perform turns into a partial failure without going on to the other senders.
 */
#include "engine/workflows/MailUnsubscribeBlockWork.hpp"

#include "core/mail/MailMenuIdentifier.hpp"
#include "engine/actions/MenuCommands.hpp"
#include "engine/permissions/AutomationPermission.hpp"

#include <set>

namespace kestrova {

using platform::AXElement;
using UnsubscribeBlock::BlockOutcome;
using UnsubscribeBlock::UnsubscribeOutcome;

namespace {

// A menu without the item gives null, which counts as not offered. For an item that is there, only
// an explicit false rules it out.
bool isOffered(const UnsubscribeBlockRoutines::ContextMenu::Item* item) {
    return item && item->enabled != false;
}

ActionResult notArchived(FailureReason reason, std::optional<std::string> menuIdentifier,
                         UnsubscribeBlock::Report report) {
    // Taken before the report is moved into the toast below; the order in which arguments are
    // evaluated is not fixed, so asking inside the call could find an emptied report.
    const bool partial = report.didAnything();
    return ActionResult::fails(
        reason, std::move(menuIdentifier), partial,
        FailureToast::unsubscribeBlock(UnsubscribeBlock::NotArchived{std::move(report)}));
}

} // namespace

// script_ is built from the stored services_, as the parameter has been moved from by then. This
// needs services_ to be declared before script_ in the class.
MailUnsubscribeBlockWork::MailUnsubscribeBlockWork(Services services)
    : services_(std::move(services)), script_(services_.scripts) {}

ActionResult MailUnsubscribeBlockWork::failure(UnsubscribeBlockScript::Failure failure) {
    switch (failure) {
    case UnsubscribeBlockScript::Failure::automationDenied:
        return ActionResult::fails(FailureReason::automationDenied, std::nullopt, false,
                                   FailureToast::automationDenied());
    case UnsubscribeBlockScript::Failure::mailNotRunning:
        return ActionResult::fails(FailureReason::mailNotResponding, std::nullopt, false,
                                   FailureToast::openMailFirst());
    case UnsubscribeBlockScript::Failure::failed:
        return ActionResult::fails(FailureReason::selectionUnreadable);
    case UnsubscribeBlockScript::Failure::timedOut:
        return ActionResult::notResponding();
    }
    // Reached only by a value outside the listed ones. The switch has no default, so a compiler
    // can point out a failure added later.
    return ActionResult::fails(FailureReason::selectionUnreadable);
}

auto MailUnsubscribeBlockWork::read() -> std::variant<Reading, ActionFailure> {
    // Only a denied permission stops here. Other states go on to the script, which can still
    // report automationDenied itself.
    if (AutomationPermission::askMail(services_.permissions) == PermissionState::denied) {
        return ActionFailure{failure(UnsubscribeBlockScript::Failure::automationDenied)};
    }
    const auto answer = script_.readSelection();
    if (const auto* failed = std::get_if<UnsubscribeBlockScript::Failure>(&answer)) {
        return ActionFailure{failure(*failed)};
    }
    const auto& selection = std::get<UnsubscribeBlockScript::Selection>(answer);
    const std::vector<UnsubscribeBlock::SenderGroup> groups =
        UnsubscribeBlock::senders(selection.messages, selection.ownAddresses);
    // No value means that it is not known whom the user wrote to, which differs from an empty set.
    // It stays that way with no senders, with more than senderCap of them, or when the script
    // fails.
    std::optional<std::set<std::string>> written;
    if (!groups.empty() && groups.size() <= UnsubscribeBlock::senderCap) {
        std::vector<std::string> addresses;
        for (const UnsubscribeBlock::SenderGroup& group : groups) {
            addresses.push_back(group.sender.address);
        }
        // Not knowing whom the user wrote to only changes the question.
        auto found = script_.correspondents(addresses);
        if (auto* set = std::get_if<std::set<std::string>>(&found)) {
            written = std::move(*set);
        }
    }
    return Reading{UnsubscribeBlock::plan(static_cast<int>(selection.messages.size()), groups, written)};
}

// Goes through the senders in order and keeps one result for each, so a sender that fails does not
// hold up the next. Cancelling or an unexpected dialog ends the whole run, and then nothing is
// archived.
ActionResult MailUnsubscribeBlockWork::perform(const std::vector<UnsubscribeBlock::SenderGroup>& groups,
                                               std::int32_t pid, MailActions& actions,
                                               const std::function<bool()>& isCancelled) {
    platform::Accessibility& ax = services_.access.ax;
    UnsubscribeBlockRoutines routines(ax, services_.access.clock, services_.workspace, actions.navigation());
    routines.waitForFront(pid);
    const std::optional<MailStrings> strings = services_.access.strings(pid);
    const AXElement app = ax.createApplication(pid);
    ax.setMessagingTimeout(app, UnsubscribeBlockRoutines::readTimeout.inSecondsFloat());
    const std::optional<AXElement> list = actions.navigation().messageList(pid, true);
    if (!list) {
        return ActionResult::fails(FailureReason::selectionNotSettable);
    }
    std::vector<UnsubscribeBlock::Sender> senders;
    for (const UnsubscribeBlock::SenderGroup& group : groups) {
        senders.push_back(group.sender);
    }
    // Found once, before anything changes the list.
    const auto rows = routines.senderRows(*list, senders);
    const Run run{routines, strings, app, *list, pid, isCancelled};
    std::vector<UnsubscribeBlock::SenderResult> results;
    for (const UnsubscribeBlock::Sender& sender : senders) {
        // Before the first sender is handled, cancelling is reported plainly. Once there is a
        // result, Mail may already have been changed, so the failure is marked partial.
        if (isCancelled()) {
            return results.empty()
                       ? ActionResult::fails(FailureReason::cancelled)
                       : ActionResult::fails(FailureReason::cancelledAfterFirstPress, std::nullopt, true);
        }
        // A sender without rows goes on with an empty list; selectOneOf then finds nothing to
        // select, and the sender shows as failed in the report.
        const auto found = rows.find(sender.address);
        try {
            results.push_back(
                steps(sender, found == rows.end() ? std::vector<AXElement>{} : found->second, run));
        } catch (const Stopped&) {
            return ActionResult::fails(FailureReason::unexpectedMailAlert, std::nullopt, true,
                                       FailureToast::unsubscribeBlock(UnsubscribeBlock::MailAsked{}));
        }
    }
    if (isCancelled()) {
        return ActionResult::fails(FailureReason::cancelledAfterFirstPress, std::nullopt, true);
    }
    return archive(groups, rows, std::move(results), actions, run);
}

// Selects the found rows of all groups together and presses Archive once. Rows are gathered
// whatever the unsubscribe and block results of their sender were.
ActionResult MailUnsubscribeBlockWork::archive(const std::vector<UnsubscribeBlock::SenderGroup>& groups,
                                               const std::map<std::string, std::vector<AXElement>>& rows,
                                               std::vector<UnsubscribeBlock::SenderResult> results,
                                               MailActions& actions, const Run& run) {
    std::vector<AXElement> all;
    std::set<std::string> addresses;
    for (const UnsubscribeBlock::SenderGroup& group : groups) {
        addresses.insert(group.sender.address);
        if (const auto found = rows.find(group.sender.address); found != rows.end()) {
            all.insert(all.end(), found->second.begin(), found->second.end());
        }
    }
    UnsubscribeBlock::Report report{std::move(results), 0};
    // Without rows, selecting and pressing are skipped and the archived count stays 0. Otherwise
    // the count comes from selectOnly, but it enters the report only after the press has
    // succeeded.
    if (!all.empty()) {
        const std::optional<int> count =
            run.routines.selectOnly(all, addresses, run.list, script_, run.pid, run.isCancelled);
        if (!count) {
            return notArchived(FailureReason::selectionNotSettable, std::nullopt, std::move(report));
        }
        const std::shared_ptr<MailPort> port = actions.makePort(run.pid);
        const ActionResult pressed =
            MenuCommands::pressMenuCommand(Command::archive, *port, true, run.isCancelled);
        // The report travels with the failure, so what was done for the senders is not lost. A
        // press that gives no details falls back to menuPressFailed and the Archive item's
        // identifier.
        if (!pressed.succeeded) {
            const std::optional<CommandFailure>& failed = pressed.failure;
            return notArchived(failed ? failed->reason : FailureReason::menuPressFailed,
                               failed && failed->menuIdentifier ? failed->menuIdentifier
                                                                : std::string(MailMenuIdentifier::archive),
                               std::move(report));
        }
        report.archived = *count;
    }
    if (!report.didAnything()) {
        return ActionResult::fails(FailureReason::nothingDone, std::nullopt, false,
                                   FailureToast::unsubscribeBlock(UnsubscribeBlock::NothingDone{}));
    }
    return ActionResult::succeeds(CommandSuccess::unsubscribedAndBlocked(std::move(report)));
}

UnsubscribeBlock::SenderResult MailUnsubscribeBlockWork::steps(const UnsubscribeBlock::Sender& sender,
                                                               const std::vector<AXElement>& rows,
                                                               const Run& run) {
    // A dialog that is already up was not opened by this sender's steps, so it must not be
    // answered or covered by a menu.
    if (run.routines.modal(run.app)) {
        throw Stopped{};
    }
    if (!selectOneOf(sender, rows, run)) {
        return {sender, UnsubscribeOutcome::failed, BlockOutcome::failed};
    }
    // Only a missing answer skips Block. With noLink or failed, as when the menu did not open, the
    // sender can still be blocked.
    const std::optional<UnsubscribeOutcome> unsubscribed = unsubscribe(run);
    if (!unsubscribed) {
        return {sender, UnsubscribeOutcome::failed, BlockOutcome::failed};
    }
    if (run.routines.modal(run.app)) {
        throw Stopped{};
    }
    return {sender, *unsubscribed, block(run)};
}

// One message is enough, as the menu is opened for a single selected row. If a row cannot be
// selected the next one is tried, up to rowsTried; a sender without rows gives false.
bool MailUnsubscribeBlockWork::selectOneOf(const UnsubscribeBlock::Sender& sender,
                                           const std::vector<AXElement>& rows, const Run& run) {
    for (std::size_t index = 0; index < rows.size() && index < rowsTried; ++index) {
        if (run.routines.selectOnly({rows[index]}, {sender.address}, run.list, script_, run.pid,
                                    run.isCancelled)) {
            return true;
        }
    }
    return false;
}

// Gives an outcome when the sender's steps may go on, and no value when Mail refused the press.
// Stopped can also come out of it, from the alert.
std::optional<UnsubscribeOutcome> MailUnsubscribeBlockWork::unsubscribe(const Run& run) {
    const auto menu = run.routines.openContextMenu(run.list, run.app, run.pid);
    if (!menu) {
        return UnsubscribeOutcome::failed;
    }
    const auto* item = menu->item(UnsubscribeBlock::unsubscribeItem);
    // The menu is closed before leaving, since block opens its own next and needs this one out of
    // the way.
    if (!isOffered(item)) {
        run.routines.closeMenu(*menu, run.pid);
        return UnsubscribeOutcome::noLink;
    }
    if (!UnsubscribeBlockRoutines::wentThrough(run.routines.perform(item->element, "AXPress"))) {
        // Mail refused the item outright: nothing is tried for this sender, Block neither.
        run.routines.closeMenu(*menu, run.pid);
        return std::nullopt;
    }
    return answerUnsubscribeAlert(run);
}

// Opens the menu again, as unsubscribe has used up or closed its own. The item's title tells
// whether it offers Block or Unblock, so it is checked before the press; pressing Unblock would
// undo an earlier block.
BlockOutcome MailUnsubscribeBlockWork::block(const Run& run) {
    const auto menu = run.routines.openContextMenu(run.list, run.app, run.pid);
    if (!menu) {
        return BlockOutcome::failed;
    }
    const auto* item = menu->item(UnsubscribeBlock::blockSenderItem);
    const UnsubscribeBlock::BlockItem offers =
        UnsubscribeBlock::blockItem(item ? item->title : std::nullopt, run.strings);
    if (offers == UnsubscribeBlock::BlockItem::block && isOffered(item) &&
        UnsubscribeBlockRoutines::wentThrough(run.routines.perform(item->element, "AXPress"))) {
        // Gives Mail time to put up a dialog. One that shows now is left for the user, and the run
        // stops.
        services_.access.clock.sleep(afterBlock.inSeconds());
        if (run.routines.modal(run.app)) {
            throw Stopped{};
        }
        return BlockOutcome::blocked;
    }
    // Reached when the item is missing, disabled, offers Unblock or refused the press; in each
    // case the menu may still be open.
    run.routines.closeMenu(*menu, run.pid);
    // Already blocked counts as blocked.
    return offers == UnsubscribeBlock::BlockItem::unblock ? BlockOutcome::blocked : BlockOutcome::failed;
}

// Waits up to alertShowSpan for the alert. If none comes, the result is failed and Block can still
// be tried. Once a dialog is up, the only ways out are that it closes after the press or that
// Stopped is thrown, so Block is never tried behind it.
UnsubscribeOutcome MailUnsubscribeBlockWork::answerUnsubscribeAlert(const Run& run) {
    UnsubscribeBlockRoutines& routines = run.routines;
    const AbsoluteTime shown = routines.now() + alertShowSpan;
    std::optional<AXElement> dialog = routines.modal(run.app);
    while (!dialog) {
        if (routines.now() >= shown) {
            return UnsubscribeOutcome::failed;
        }
        routines.pause();
        dialog = routines.modal(run.app);
    }
    // Without Mail's strings the alert cannot be recognised by its text, and an unrecognised
    // dialog is not pressed.
    if (!run.strings) {
        throw Stopped{};
    }
    const UnsubscribeBlockRoutines::Alert alert = routines.readAlert(*dialog);
    if (!UnsubscribeBlock::isUnsubscribeAlert(alert.texts, *run.strings)) {
        throw Stopped{};
    }
    // Buttons without a title keep their place, so an index into titles fits alert.buttons too.
    // With three buttons, the second untitled, index 2 is still the third button.
    std::vector<std::optional<std::string>> titles;
    for (const UnsubscribeBlockRoutines::AlertButton& button : alert.buttons) {
        titles.push_back(button.title);
    }
    // When no title matches, the dialog's confirming button is used instead. That is acceptable
    // only because the text has already shown this to be the unsubscribe alert.
    const auto index = UnsubscribeBlock::unsubscribeButton(titles, *run.strings);
    const std::optional<AXElement> button =
        index ? std::optional(alert.buttons[*index].element) : routines.confirmingButton(*dialog);
    if (!button || !UnsubscribeBlockRoutines::wentThrough(routines.perform(*button, "AXPress"))) {
        throw Stopped{};
    }
    // The time counts from the press, and the loop pauses before its first look so that the alert
    // can close. A dialog still up after alertCloseSpan stops the run instead of counting as
    // failed, because it would stand in the way of the next step.
    const AbsoluteTime gone = routines.now() + alertCloseSpan;
    while (true) {
        routines.pause();
        if (!routines.modal(run.app)) {
            return UnsubscribeOutcome::unsubscribed;
        }
        if (routines.now() >= gone) {
            throw Stopped{};
        }
    }
}

} // namespace kestrova
