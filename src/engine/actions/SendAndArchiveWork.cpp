/*
 * Sends the focused reply through Mail's menu, then archives the message it answers. The order
 * matters: what identifies the original is gathered while the compose window is still open, then
 * Send is pressed, the window is watched until it closes, and the gathered facts are carried into
 * the archiving steps. Those steps choose between the viewer and the message window, and check
 * again that the original is shown just before pressing Archive. Once the compose window has
 * closed, a problem with archiving is reported as a success with a reason, since the reply itself
 * went through. Separately, `selectedOriginal` reads Mail's windows through accessibility to find
 * the message a new reply belongs to.
 */
#include "engine/actions/SendAndArchiveWork.hpp"

#include "core/commands/CommandSpec.hpp"
#include "core/mail/SendAndArchive.hpp"
#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"
#include "engine/accessibility/AXTimings.hpp"
#include "engine/actions/MenuCommands.hpp"
#include "engine/mail/AXMailPort.hpp"

#include <algorithm>
#include <utility>

namespace kestrova {

using platform::AXElement;

namespace {

/// What was gathered before Send; no original when the reply's original could not be made out.
struct Gathered {
    std::optional<MessageRowFacts> original;
    /// The selected row found to be the original, so that archiving may trust the very element.
    std::shared_ptr<MailNode> recordedRow;
    // Null when no open tied viewer and no other viewer was found; nothing is archived then.
    std::shared_ptr<MailNode> viewer;
    // Comes from the tie alone; when null, archiving works in the viewer only.
    std::shared_ptr<MailNode> messageWindow;
    std::optional<SubjectPrefixes> prefixes;
};

/// The rows' facts, a row whose labels were not read counting as one with no texts.
std::optional<std::vector<MessageRowFacts>> factsOf(const std::optional<std::vector<SelectedRow>>& rows) {
    // Rows that could not be read stay apart from an empty selection, which gives an empty vector.
    if (!rows) {
        return std::nullopt;
    }
    std::vector<MessageRowFacts> facts;
    for (const SelectedRow& row : *rows) {
        // An unread row keeps its place so that the count stays true: two selected rows, one of
        // them unread, still count as two and not as a single selection.
        facts.push_back(row.facts.value_or(MessageRowFacts{}));
    }
    return facts;
}

// Runs before Send and changes nothing in Mail. It may return early with `original` empty, which
// the caller takes as "send, but do not archive".
Gathered gather(MailPort& mail, const std::shared_ptr<MailNode>& compose) {
    ActionClock& clock = mail.clock();
    const AbsoluteTime deadline = clock.now() + SendAndArchiveWork::gatherSpan;
    const std::optional<ComposeTie> tie = mail.tie(compose);
    Gathered gathered;
    // No fallback prefixes: without Mail's own, only a tie tells the original.
    if (const std::optional<MailStrings> strings = mail.strings()) {
        gathered.prefixes = SubjectPrefixes::fromMailStrings(*strings);
    }
    // The tied viewer may have been closed since the reply was started, so it is used only while
    // still open; otherwise one is looked up from the compose window.
    gathered.viewer = tie && mail.isOpen(tie->viewer) ? tie->viewer : mail.viewerWindow(compose);
    gathered.messageWindow = tie ? tie->messageWindow : nullptr;
    if (!gathered.viewer) {
        return gathered;
    }
    // The steps share one deadline. If 0.3 s of the 1.0 s are gone, the list search gets 0.7 s; if
    // 0.95 s are gone, it gets the floor of 0.1 s rather than 0.05 s, and the later reads may have
    // no time left.
    const std::shared_ptr<MailNode> list = mail.messageList(
        gathered.viewer, std::max(deadline.since(clock.now()), SendAndArchiveWork::gatherListFloor));
    if (!list) {
        return gathered;
    }
    const std::optional<std::vector<SelectedRow>> rows = mail.selectedRows(list, deadline.since(clock.now()));
    // A tie already carries the original's facts, so the reply's headers are read only without
    // one, and from whatever time the rows left over.
    const ComposeHeaders reply =
        tie ? ComposeHeaders{} : mail.composeHeaders(compose, deadline.since(clock.now()));
    gathered.original = SendAndArchive::original(tie ? std::optional(tie->facts) : std::nullopt,
                                                 factsOf(rows), reply, gathered.prefixes);
    // The element is remembered only when it is the sole selected row, its facts were read and
    // they match the original. Otherwise `recordedRow` stays null while `original` may still be
    // set, and archiving then has to go by the facts.
    if (gathered.original && rows && rows->size() == 1 && rows->front().facts &&
        SendAndArchive::isOriginal(*rows->front().facts, *gathered.original, false, gathered.prefixes)) {
        gathered.recordedRow = rows->front().node;
    }
    return gathered;
}

/// Whether the single selected row of `viewer`'s list is still the original; nothing when the
/// list was not found.
std::optional<SendAndArchive::ArchivePlan> planIn(const std::shared_ptr<MailNode>& viewer,
                                                  const MessageRowFacts& original,
                                                  const std::shared_ptr<MailNode>& recordedRow,
                                                  MailPort& mail,
                                                  const std::optional<SubjectPrefixes>& prefixes) {
    // Taken before the list search, so a slow search shortens the row reading: after 0.4 s of
    // searching, 0.6 s of the 1.0 s remain.
    const AbsoluteTime started = mail.clock().now();
    const std::shared_ptr<MailNode> list = mail.messageList(viewer, SendAndArchiveWork::archiveListBudget);
    if (!list) {
        return std::nullopt;
    }
    const std::optional<std::vector<SelectedRow>> rows =
        mail.selectedRows(list, (started + SendAndArchiveWork::archiveRowsSpan).since(mail.clock().now()));
    // Being the same element counts only for a single selected row; unread rows, or a second row
    // selected since, make this false.
    const bool isRecordedRow =
        recordedRow && rows && rows->size() == 1 && mail.isSame(rows->front().node, recordedRow);
    return SendAndArchive::plan(original, factsOf(rows), isRecordedRow, prefixes);
}

/// Why Archive was not found enabled.
NotArchivedReason notEnabled(const SendAndArchiveWork::IsCancelled& isCancelled) {
    // `waitForArchiveEnabled` returns false both when time ran out and when cancelled, so the
    // cancellation is asked for again to tell the two apart.
    return isCancelled() ? NotArchivedReason::cancelled : NotArchivedReason::archiveNotEnabled;
}

// Both archiving paths end here. A press that fails is reported as `archivePressFailed`, whatever
// reason the menu command itself gave.
std::optional<NotArchivedReason> pressArchive(MailPort& mail,
                                              const SendAndArchiveWork::IsCancelled& isCancelled) {
    if (isCancelled()) {
        return NotArchivedReason::cancelled;
    }
    const ActionResult pressed = MenuCommands::pressMenuCommand(Command::archive, mail, true, isCancelled);
    return pressed.succeeded ? std::nullopt : std::optional(NotArchivedReason::archivePressFailed);
}

/// Archives the viewer's selection once Archive is enabled and the selection is still the original.
std::optional<NotArchivedReason> archiveInViewer(const MessageRowFacts& original,
                                                 const std::shared_ptr<MailNode>& recordedRow,
                                                 const std::shared_ptr<MailNode>& viewer, MailPort& mail,
                                                 const std::optional<SubjectPrefixes>& prefixes,
                                                 const SendAndArchiveWork::IsCancelled& isCancelled) {
    // The wait comes before the selection is read, because it can last up to 3 s and the user may
    // select another message meanwhile. Reading the selection first would let Archive act on a row
    // checked seconds earlier.
    if (!SendAndArchiveWork::waitForArchiveEnabled(mail, isCancelled)) {
        return notEnabled(isCancelled);
    }
    const std::optional<SendAndArchive::ArchivePlan> plan =
        planIn(viewer, original, recordedRow, mail, prefixes);
    if (!plan) {
        return NotArchivedReason::messageListNotFound;
    }
    if (*plan == SendAndArchive::ArchivePlan::notFound) {
        return NotArchivedReason::selectionMoved;
    }
    return pressArchive(mail, isCancelled);
}

// Goes by the window's title, read anew at each call, so a window that has moved on to another
// message is noticed.
bool showsOriginal(const std::shared_ptr<MailNode>& window, const MessageRowFacts& original, MailPort& mail) {
    return SendAndArchive::messageWindowShows(mail.title(window), original);
}

/// Archives the message the message window shows, once it is in front and still shows the original.
std::optional<NotArchivedReason> archiveInMessageWindow(const MessageRowFacts& original,
                                                        const std::shared_ptr<MailNode>& messageWindow,
                                                        MailPort& mail,
                                                        const SendAndArchiveWork::IsCancelled& isCancelled) {
    // Checked before raising, so that a closed window or one showing another message is not
    // brought to the front.
    if (!mail.isOpen(messageWindow) || !showsOriginal(messageWindow, original, mail)) {
        return NotArchivedReason::selectionMoved;
    }
    const std::shared_ptr<MailNode> focused = mail.focusedWindow();
    if (!focused || !mail.isSame(focused, messageWindow)) {
        mail.raise(messageWindow);
    }
    // Archive is a menu command and acts on the window in front, so raising is not enough: the
    // window must be seen as focused before the menu is used.
    if (!SendAndArchiveWork::waitForFocusedWindow({messageWindow}, mail)) {
        return NotArchivedReason::viewerNotFocused;
    }
    if (!SendAndArchiveWork::waitForArchiveEnabled(mail, isCancelled)) {
        return notEnabled(isCancelled);
    }
    // The two waits above can take about 4 s together, long enough for the window to show another
    // message, so its title is compared once more right before the press.
    if (!showsOriginal(messageWindow, original, mail)) {
        return NotArchivedReason::selectionMoved;
    }
    return pressArchive(mail, isCancelled);
}

} // namespace

SendAndArchiveWork::SendAndArchiveWork(MailAccess access, MailFocus& focus)
    : access_(std::move(access)), focus_(focus) {}

ActionResult SendAndArchiveWork::sendAndArchive(MailPort& mail, const IsCancelled& isCancelled) {
    // The reply is whatever window is focused at the start; this node then stands for it through
    // the tie, the headers and the watch for its closing.
    const std::shared_ptr<MailNode> compose = mail.focusedWindow();
    if (!compose) {
        return ActionResult::fails(FailureReason::windowNotFound);
    }
    // Has to precede Send: the tie and the headers are looked up by the compose window, which goes
    // away once the reply is sent.
    const Gathered gathered = gather(mail, compose);
    // Gathering can take a second or so; a cancellation during it ends here, before any menu item
    // was pressed.
    if (isCancelled()) {
        return ActionResult::fails(FailureReason::cancelled);
    }
    const ActionResult sent = MenuCommands::pressMenuCommand(Command::send, mail, true, isCancelled);
    if (!sent.succeeded) {
        // Nothing changed in Mail: the reply keeps its tie for another try.
        return sent;
    }
    // The tie has served its purpose once Send was pressed, and what it held is already in
    // `gathered`.
    mail.forgetTie(compose);
    ActionClock& clock = mail.clock();
    // Time and sleep go through the port's clock, the one the other waits here use, so a test
    // clock governs this wait as well.
    const SendAndArchive::CloseOutcome closing =
        SendAndArchive::watchClose([&clock] { return clock.now().secondsSince2001; },
                                   [&clock](double seconds) { clock.sleep(Duration::seconds(seconds)); },
                                   isCancelled, [&mail, &compose] { return mail.closeLook(compose); });
    switch (closing) {
    case SendAndArchive::CloseOutcome::stayedOpen:
        // Not partial: a reply that did not leave has changed nothing in Mail.
        return ActionResult::fails(stayedOpenReason, std::nullopt, false, FailureToast::notArchived());
    case SendAndArchive::CloseOutcome::cancelled:
        return ActionResult::fails(FailureReason::cancelled);
    case SendAndArchive::CloseOutcome::closed:
        break;
    }
    // An early return from `gather`, for want of a viewer or a list, also ends here, because it
    // leaves `original` empty.
    if (!gathered.original || !gathered.viewer) {
        return ActionResult::succeeds(CommandSuccess::sentNotArchived(NotArchivedReason::noOriginal));
    }
    // The compose window has closed by now, so a cancellation no longer fails the command; it
    // succeeds as sent but not archived.
    if (isCancelled()) {
        return ActionResult::succeeds(CommandSuccess::sentNotArchived(NotArchivedReason::cancelled));
    }
    const std::optional<NotArchivedReason> reason =
        archive(*gathered.original, gathered.recordedRow, gathered.viewer, gathered.messageWindow, mail,
                gathered.prefixes, isCancelled);
    return reason ? ActionResult::succeeds(CommandSuccess::sentNotArchived(*reason)) : ActionResult::ok();
}

std::optional<NotArchivedReason>
SendAndArchiveWork::archive(const MessageRowFacts& original, const std::shared_ptr<MailNode>& recordedRow,
                            const std::shared_ptr<MailNode>& viewer,
                            const std::shared_ptr<MailNode>& messageWindow, MailPort& mail,
                            const std::optional<SubjectPrefixes>& prefixes, const IsCancelled& isCancelled) {
    std::vector<std::shared_ptr<MailNode>> candidates{viewer};
    if (messageWindow) {
        candidates.push_back(messageWindow);
    }
    // Closing the compose window can bring either window to the front, so both are accepted; which
    // one it was decides below whether the viewer must be raised.
    const std::shared_ptr<MailNode> focused = waitForFocusedWindow(candidates, mail);
    if (!focused) {
        return NotArchivedReason::viewerNotFocused;
    }
    // With no message window there is nothing to choose between, and `archiveInViewer` does its
    // own waiting and checking.
    if (!messageWindow) {
        return archiveInViewer(original, recordedRow, viewer, mail, prefixes, isCancelled);
    }
    if (!waitForArchiveEnabled(mail, isCancelled)) {
        return notEnabled(isCancelled);
    }
    // The viewer first, when its selection is still the original; else the message window.
    if (planIn(viewer, original, recordedRow, mail, prefixes) ==
        SendAndArchive::ArchivePlan::archiveSelection) {
        if (!mail.isSame(focused, viewer)) {
            mail.raise(viewer);
        }
        // Once the viewer is in front its result is final, with no second try in the message
        // window. `archiveInViewer` reads the selection again, since it may have changed while the
        // viewer was raised. A viewer that does not come to the front in time leaves the message
        // window to try.
        if (waitForFocusedWindow({viewer}, mail)) {
            return archiveInViewer(original, recordedRow, viewer, mail, prefixes, isCancelled);
        }
    }
    return archiveInMessageWindow(original, messageWindow, mail, isCancelled);
}

std::shared_ptr<MailNode>
SendAndArchiveWork::waitForFocusedWindow(const std::vector<std::shared_ptr<MailNode>>& candidates,
                                         MailPort& mail) {
    // Takes no cancellation check, so a cancelled run can stay here for up to `focusSpan` before
    // its caller notices.
    ActionClock& clock = mail.clock();
    const AbsoluteTime deadline = clock.now() + focusSpan;
    while (true) {
        if (const std::shared_ptr<MailNode> focused = mail.focusedWindow()) {
            const auto found =
                std::ranges::find_if(candidates, [&](const std::shared_ptr<MailNode>& candidate) {
                    return mail.isSame(focused, candidate);
                });
            if (found != candidates.end()) {
                return *found;
            }
        }
        // Sleeping comes before the deadline check, so there is at least one look. With 1.0 s and
        // 0.05 s between polls, that makes about 20 looks when each is quick.
        clock.sleep(focusPollInterval);
        if (!(clock.now() < deadline)) {
            return nullptr;
        }
    }
}

bool SendAndArchiveWork::waitForArchiveEnabled(MailPort& mail, const IsCancelled& isCancelled) {
    const std::optional<MailMenuItemSpec>& item = spec(Command::archive).menuItem;
    if (!item || isCancelled()) {
        return false;
    }
    ActionClock& clock = mail.clock();
    const AbsoluteTime deadline = clock.now() + archiveEnabledSpan;
    while (true) {
        // Looked up afresh on each round, because the item becomes enabled only when Mail updates
        // its menu for the window and selection in front.
        const MenuItemLookup lookup = mail.menuItem(*item);
        const auto* found = std::get_if<MenuItemLookup::Found>(&lookup.value);
        if (found && found->item.enabled == true) {
            return true;
        }
        clock.sleep(archivePollInterval);
        // Cancellation is asked for after each sleep, so it ends the wait within about one poll
        // instead of the full 3 s.
        if (!(clock.now() < deadline) || isCancelled()) {
            return false;
        }
    }
}

std::optional<TiedOriginal> SendAndArchiveWork::selectedOriginal(std::int32_t pid) {
    platform::Accessibility& ax = access_.ax;
    const AXElement app = ax.createApplication(pid);
    // The timeout belongs to a single accessibility element, so each window read below is given
    // its own; without it a hanging Mail could hold up the read for longer.
    ax.setMessagingTimeout(app, AXTimings::readTimeout.inSecondsFloat());
    std::optional<AXElement> focused;
    try {
        focused = AX::element(AX::attribute(ax, app, "AXFocusedWindow"));
    } catch (const AXFailure&) {
        return std::nullopt;
    }
    if (!focused) {
        return std::nullopt;
    }
    // A focused window with a list is itself the viewer, and its answer is final: with no row or
    // several rows selected the result is empty, and no other window is tried.
    if (const std::optional<AXElement> list = messageList(*focused)) {
        const std::optional<MessageRowFacts> facts = oneSelected(*list);
        return facts ? std::optional(TiedOriginal{*facts, *focused, std::nullopt}) : std::nullopt;
    }
    // No list: a standalone message window, whose message is the one selected in a viewer behind it.
    ax.setMessagingTimeout(*focused, AXTimings::readTimeout.inSecondsFloat());
    std::optional<std::string> title;
    std::vector<AXElement> windows;
    try {
        if (const std::optional<platform::AXValue> value = AX::attribute(ax, *focused, "AXTitle")) {
            if (const std::string* text = value->as<std::string>()) {
                title = *text;
            }
        }
    } catch (const AXFailure&) {
        // An unreadable title shows no message.
    }
    try {
        windows = AX::elements(ax, app, "AXWindows", maxWindows);
    } catch (const AXFailure&) {
        return std::nullopt;
    }
    for (const AXElement& window : windows) {
        // The focused window was already found to have no list.
        if (window == *focused) {
            continue;
        }
        ax.setMessagingTimeout(window, AXTimings::readTimeout.inSecondsFloat());
        std::optional<std::string> subrole;
        try {
            const std::optional<platform::AXValue> value = AX::attribute(ax, window, "AXSubrole");
            const std::string* text = value ? value->as<std::string>() : nullptr;
            subrole = text ? std::optional(*text) : std::nullopt;
        } catch (const AXFailure&) {
        }
        // An unreadable subrole stays empty and fails this comparison, so the window is skipped
        // without spending up to 0.15 s on a list search.
        const std::optional<AXElement> list =
            subrole == "AXStandardWindow" ? messageList(window) : std::nullopt;
        if (!list) {
            continue;
        }
        const std::optional<MessageRowFacts> facts = oneSelected(*list);
        // The first standard window with a list decides. If its selected message is not the one in
        // the title, the result is empty rather than a guess from a viewer further on.
        if (!facts || !SendAndArchive::messageWindowShows(title, *facts)) {
            return std::nullopt;
        }
        return TiedOriginal{*facts, window, *focused};
    }
    return std::nullopt;
}

bool SendAndArchiveWork::windowAnswers(const std::optional<std::string>& title,
                                       const MessageRowFacts& original, const SubjectPrefixes& prefixes) {
    return SendAndArchive::windowAnswers(title, original, prefixes);
}

std::optional<AXElement> SendAndArchiveWork::messageList(const AXElement& window) {
    const MailFocus::ListSearch search =
        focus_.messageListSearch(window, AXTimings::readTimeout, true, originalListBudget);
    // Every outcome other than `Found` becomes empty, so callers treat a failed search like a
    // window without a list.
    const auto* found = std::get_if<MailFocus::Found>(&search);
    return found ? std::optional(found->list) : std::nullopt;
}

std::optional<MessageRowFacts> SendAndArchiveWork::oneSelected(const AXElement& list) {
    // The 0.3 s start here, after the list search, so a slow search takes nothing from them.
    const auto rows =
        AXMailPort::selectedRows(access_.ax, access_.clock, list, access_.now() + originalRowSpan);
    if (!rows || rows->size() != 1 || !rows->front().facts || !rows->front().facts->subject) {
        return std::nullopt;
    }
    return rows->front().facts;
}

} // namespace kestrova
