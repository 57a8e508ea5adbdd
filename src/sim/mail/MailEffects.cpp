/*
 * Decides what the items of the menu bar do and carries it out on Mail's queue after set delays. A
 * press reaches `press` by its key, which is looked up in a table built from the current state;
 * `run` then fixes the windows and messages concerned and schedules the work. Changes that Undo
 * can take back wait in `pressed`, in press order and together with the Undos themselves, and
 * `handlePressed` works through them. View changes, focus moves, sending and new mail bypass that
 * line. `mutex` guards the line and the set of prepared nodes, and is not held while the model
 * changes.
 */
#include "sim/mail/MailEffects.hpp"

#include "core/mail/MailMenuIdentifier.hpp"
#include "core/support/RawValues.hpp"
#include "sim/mail/HandlerGate.hpp"
#include "sim/mail/MailTree.hpp"
#include "sim/mail/MailUndo.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <fmt/format.h>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace kestrova::sim {

namespace {

namespace ids = MailMenuIdentifier;
namespace code = platform::AXErrorCode;

enum class EffectKind {
    archive,
    deleteItem,
    junk,
    moveTo,
    copyTo,
    showMailbox,
    markRead,
    flag,
    toggleFlag,
    mute,
    reply,
    replyAll,
    forward,
    newMessage,
    close,
    send,
    undo,
    selectAll,
    mailboxSearch,
    remindMe,
    getNewMail,
    organizeByConversation,
    expandConversations,
    collapseConversations,
    sortBy,
    sortAscending,
    sortDescending,
};

// What one item does. Beyond `kind`, a field counts only for the kinds that use it: `mailbox` for
// moving, copying and showing, `flag` for one colour, `sortField` for sorting; elsewhere the
// defaults are ignored.
struct Effect {
    EffectKind kind;
    MailboxPath mailbox{};
    std::optional<FlagColor> flag{};
    MailSortField sortField = MailSortField::date;
};

std::string itemKey(std::string_view topMenu, std::string_view identifier) {
    return fmt::format("{}/{}/menu/{}", MailMenus::menuBarKey, topMenu, identifier);
}

std::string subKey(const std::string& item, std::string_view child) {
    return fmt::format("{}/menu/{}", item, child);
}

/// The keys of the items of a Move To or Copy To submenu, from `first` on: a mailbox with
/// mailboxes inside opens a submenu whose first item is the mailbox itself.
void addMailboxItems(std::map<std::string, Effect>& effects, const std::string& menuItem, EffectKind kind,
                     const MailboxPath& parent, const std::vector<MailMailbox>& mailboxes,
                     std::size_t first = 0) {
    for (std::size_t index = 0; index < mailboxes.size(); ++index) {
        MailboxPath path = parent;
        path.push_back(mailboxes[index].name);
        // The position is the key, so an item means whichever mailbox stands there now. `first` is
        // 1 inside a submenu, since place 0 belongs to the mailbox that opens it.
        const std::string key = subKey(menuItem, fmt::format("{}", first + index));
        if (mailboxes[index].children.empty()) {
            effects[key] = {kind, path};
            continue;
        }
        // The opening item itself gets no effect. A mailbox at place 2 with one child gives
        // "2/menu/0" for itself and "2/menu/1" for the child.
        effects[subKey(key, "0")] = {kind, path};
        addMailboxItems(effects, key, kind, path, mailboxes[index].children, 1);
    }
}

// Built afresh from `state` on each call, because the mailbox and favourite items are keyed by
// position and move when accounts or favourites change.
std::map<std::string, Effect> effectsOf(const MailState& state) {
    const std::string message(ids::messageMenu);
    const std::string edit(ids::editMenu);
    const std::string mailbox(ids::mailboxMenu);
    const std::string view(ids::viewMenu);
    std::map<std::string, Effect> effects{
        {itemKey(message, ids::archive), {EffectKind::archive}},
        {itemKey(edit, ids::deleteItem), {EffectKind::deleteItem}},
        {itemKey(message, ids::moveToJunk), {EffectKind::junk}},
        {itemKey(message, ids::markAsRead), {EffectKind::markRead}},
        {itemKey(message, ids::mute), {EffectKind::mute}},
        {itemKey(message, ids::reply), {EffectKind::reply}},
        {itemKey(message, ids::replyAll), {EffectKind::replyAll}},
        {itemKey(message, ids::forward), {EffectKind::forward}},
        {itemKey(message, ids::send), {EffectKind::send}},
        {itemKey(message, ids::remindMeLater), {EffectKind::remindMe}},
        {itemKey(std::string(ids::fileMenu), ids::newMessage), {EffectKind::newMessage}},
        {itemKey(std::string(ids::fileMenu), MailMenus::close), {EffectKind::close}},
        {itemKey(edit, ids::undo), {EffectKind::undo}},
        {itemKey(edit, ids::selectAll), {EffectKind::selectAll}},
        {subKey(itemKey(edit, "Mail.menuBar.editMenu.find"), ids::mailboxSearch),
         {EffectKind::mailboxSearch}},
        {subKey(itemKey(message, ids::flagMenu), ids::toggleFlag), {EffectKind::toggleFlag}},
        {itemKey(mailbox, ids::getNewMail), {EffectKind::getNewMail}},
        {itemKey(view, ids::organizeByConversation), {EffectKind::organizeByConversation}},
        {itemKey(view, ids::expandAllConversations), {EffectKind::expandConversations}},
        {itemKey(view, ids::collapseAllConversations), {EffectKind::collapseConversations}},
        {subKey(itemKey(view, ids::sortBy), ids::sortByDate),
         {EffectKind::sortBy, {}, {}, MailSortField::date}},
        {subKey(itemKey(view, ids::sortBy), ids::sortByDateSent),
         {EffectKind::sortBy, {}, {}, MailSortField::dateSent}},
        {subKey(itemKey(view, ids::sortBy), MailMenus::sortByFrom),
         {EffectKind::sortBy, {}, {}, MailSortField::from}},
        {subKey(itemKey(view, ids::sortBy), ids::sortAscending), {EffectKind::sortAscending}},
        {subKey(itemKey(view, ids::sortBy), ids::sortDescending), {EffectKind::sortDescending}},
    };
    for (const FlagColor color : allCases<FlagColor>()) {
        const std::string identifier = fmt::format("{}.{}", ids::flagMenu, rawValue(color));
        effects[subKey(itemKey(message, ids::flagMenu), identifier)] = {EffectKind::flag, {}, color};
    }
    for (const auto& [identifier, kind] :
         {std::pair{ids::moveTo, EffectKind::moveTo}, std::pair{ids::copyTo, EffectKind::copyTo}}) {
        const std::string menuItem = itemKey(message, identifier);
        for (std::size_t index = 0; index < state.accounts.size(); ++index) {
            const MailAccount& account = state.accounts[index];
            // The path starts with the account's name, which other code here reads back with
            // `front()`. The account's own item only opens a submenu and has no effect.
            addMailboxItems(effects, subKey(menuItem, fmt::format("{}", index)), kind, {account.name},
                            account.mailboxes);
        }
    }
    // Counts separately because favourites marked `own` cannot be moved to and take no place in
    // that menu. With an own favourite followed by A and B, Go To numbers them 0, 1, 2, while Move
    // To has A at 0 and B at 1.
    std::size_t movable = 0;
    for (std::size_t index = 0; index < state.favorites.size(); ++index) {
        const MailboxPath& path = state.favorites[index].mailbox;
        effects[subKey(itemKey(mailbox, ids::goToFavoriteMailbox), fmt::format("{}", index))] = {
            EffectKind::showMailbox, path};
        if (!state.favorites[index].own) {
            effects[subKey(itemKey(mailbox, ids::moveToFavoriteMailbox), fmt::format("{}", movable++))] = {
                EffectKind::moveTo, path};
        }
    }
    return effects;
}

/// The messages a press acts on: the selection of the focused viewer, or the message of a focused
/// message window.
struct Target {
    std::optional<MailWindowId> window;
    // Set only when the focused window is a viewer; `window` is set for any focused window.
    std::optional<MailWindowId> viewer;
    std::vector<std::string> messageIds;
    /// The viewer's selected rows at the press, which an Undo of the change selects again.
    std::vector<std::string> selection{};
};

// The first window counts as the focused one. The result is taken at the press and kept by the
// queued work, so a later change of selection or focus does not redirect it.
Target targetOf(const MailState& state) {
    if (state.windows.empty()) {
        return {};
    }
    const MailWindow& front = state.windows.front();
    if (const auto* viewer = std::get_if<MailViewer>(&front.content)) {
        return {front.id, front.id, state.selectedMessages(*viewer), viewer->selection};
    }
    if (const auto* shown = std::get_if<MailMessageView>(&front.content)) {
        return {front.id, std::nullopt, {shown->messageId}};
    }
    // Another kind of window, such as a compose window, can still be closed or sent but has no
    // messages to act on.
    return {front.id, std::nullopt, {}};
}

MailViewer* viewerIn(MailState& state, std::optional<MailWindowId> id) {
    for (MailWindow& window : state.windows) {
        // An empty `id` equals no window's id, so a target without a viewer ends in null, as does
        // a viewer closed in the meantime.
        if (window.id == id) {
            return std::get_if<MailViewer>(&window.content);
        }
    }
    return nullptr;
}

/// What the From pop-up of a window writing from the account `account` shows: the user's name and
/// the account's first address; empty for an account without one.
std::string fromOf(const MailState& state, const std::string& account) {
    const auto found = std::ranges::find(state.accounts, account, &MailAccount::name);
    if (found == state.accounts.end() || found->addresses.empty()) {
        return {};
    }
    return fmt::format("{} <{}>", found->fullName, found->addresses.front());
}

/// The account a new message is written from: the one whose mailbox the viewer shows, else the
/// first.
std::string newMessageAccount(const MailState& state, const Target& target) {
    const MailWindow* window = target.viewer ? state.window(*target.viewer) : nullptr;
    const auto* viewer = window ? std::get_if<MailViewer>(&window->content) : nullptr;
    // The first part of a mailbox path is taken as an account only if an account of that name
    // exists; Mail's own favourites and unknown names fall through to the first account.
    if (viewer && !viewer->shownMailbox.empty() && !MailFavorite::ownString(viewer->shownMailbox) &&
        std::ranges::find(state.accounts, viewer->shownMailbox.front(), &MailAccount::name) !=
            state.accounts.end()) {
        return viewer->shownMailbox.front();
    }
    return state.accounts.empty() ? std::string() : state.accounts.front().name;
}

// Finds the first message with the id. `copy` appends its copies under the same id, so a change
// made through this function goes to the one that stood there before.
MailMessage* messageIn(MailState& state, const std::string& messageId) {
    const auto found = std::ranges::find(state.messages, messageId, &MailMessage::messageId);
    return found == state.messages.end() ? nullptr : &*found;
}

} // namespace

struct MailEffects::Core : Gated<Core> {
    using Work = std::function<void(Core&)>;
    /// A press of a change or of Undo, which Mail handles in the order of the presses.
    struct Pressed {
        // Lets the delayed task find its entry again, whatever has been taken off the front since.
        std::uint64_t serial = 0;
        /// The change, once its delay is over; nothing for Undo.
        std::optional<Work> change{};
        // Set when the change's delay is over. It is not consulted for an Undo.
        bool shows = false;
    };

    SimulatedMail& mail;
    FakeAX& fake;
    const platform::Clock& clock;
    MailMenuQuirks quirks;
    MailEffectTimes times;
    std::shared_ptr<platform::SerialQueue> queue;

    // Guards `pressable`, `pressed`, `nextSerial` and `undoing`. Let it go before running work or
    // calling the model or `fake`: the work comes back into functions that lock it, and it is not
    // recursive.
    std::mutex mutex;
    std::set<FakeAXNodeId> pressable;
    /// Changes and Undos pressed that Mail has yet to handle, in the order of their presses.
    std::deque<Pressed> pressed;
    std::uint64_t nextSerial = 0;
    /// An Undo is taking its step back; what was pressed after it waits.
    bool undoing = false;

    Core(SimulatedMail& mail, FakeAX& fake, platform::Dispatch& dispatch, const platform::Clock& clock,
         MailMenuQuirks quirks, MailEffectTimes times)
        : mail(mail), fake(fake), clock(clock), quirks(std::move(quirks)), times(times),
          queue(dispatch.makeSerialQueue("Mail", platform::QualityOfService::userInitiated)) {}

    // Without a delay the work is dropped, not run at once. `laterChange` and `laterFocus` test
    // for this themselves, so that they leave no entry or count behind that nothing would clear.
    void later(MailEffectTimes::Delay delay, Work work) {
        if (!delay) {
            return;
        }
        queue->asyncAfter(Duration::seconds(*delay), [weak = gated(), work = std::move(work)] {
            if (const auto self = weak.lock()) {
                work(*self);
            }
        });
    }

    /// A change that becomes an Undo step once it shows, after `delay` and after everything
    /// pressed before it.
    void laterChange(MailEffectTimes::Delay delay, Work work) {
        if (!delay) {
            return;
        }
        std::uint64_t serial = 0;
        {
            std::lock_guard lock(mutex);
            serial = nextSerial++;
            // The place in line is taken at the press, not when the delay ends. If a change due in
            // 0.2 s is pressed before one due in 0.1 s, the second falls due first but waits
            // behind the first.
            pressed.push_back({serial, std::move(work)});
        }
        // The delayed task does not run the change; it marks the entry as due and lets
        // `handlePressed` see whether its turn has come.
        later(delay, [serial](Core& self) {
            {
                std::lock_guard lock(self.mutex);
                const auto found = std::ranges::find(self.pressed, serial, &Pressed::serial);
                if (found != self.pressed.end()) {
                    found->shows = true;
                }
            }
            self.handlePressed();
        });
    }

    /// Handles the presses from the first on: each change once it is due, each Undo once every
    /// change before it showed, with what follows it waiting until it took its step back.
    void handlePressed() {
        for (;;) {
            std::optional<Work> change;
            {
                std::lock_guard lock(mutex);
                // Stops while an Undo is under way, when nothing is left, or when the first change
                // is not yet due, even if later ones are.
                if (undoing || pressed.empty() || (pressed.front().change && !pressed.front().shows)) {
                    return;
                }
                change = std::move(pressed.front().change);
                pressed.pop_front();
                // Taking the entry off and setting the flag happen under one lock, so no other
                // call can start the next press in between.
                undoing = !change;
            }
            if (!change) {
                // Called with the mutex free, since it may go straight on to `doneUndoing`, which
                // locks it. That function also resumes the line, so the loop ends here.
                takeBack();
                return;
            }
            (*change)(*this);
        }
    }

    /// Gives every shown item that has an effect its press.
    void install(const MailState& state) {
        for (const auto& [key, effect] : effectsOf(state)) {
            const auto node = mail.facade().node(key);
            if (!node) {
                continue;
            }
            {
                std::lock_guard lock(mutex);
                // A node gets its action once; the preparer calls this again for nodes that
                // already have it.
                if (!pressable.insert(*node).second) {
                    continue;
                }
            }
            // The action keeps the key and not the effect, so a press is looked up in the state of
            // its own moment and one action serves as accounts and favourites change.
            fake.setAction(*node, "AXPress", [weak = gated(), pressed = key] {
                const auto self = weak.lock();
                return self ? self->press(pressed) : code::failure;
            });
        }
    }

    // Asks the same menu bar that is shown, built with the same quirks. An unknown key, or an item
    // without a boolean "AXEnabled", counts as disabled.
    bool enabled(const MailState& state, const std::string& key) const {
        for (const MailNodeSpec& spec : MailMenus::menuBar(state, quirks)) {
            if (spec.key == key) {
                const auto found = spec.attributes.find("AXEnabled");
                const bool* isEnabled = found == spec.attributes.end() ? nullptr : found->second.as<bool>();
                return isEnabled && *isEnabled;
            }
        }
        return false;
    }

    // Answers before the work is done: success means that the press was taken. A key without an
    // effect in the current state fails, as when a mailbox position no longer exists.
    platform::AXError press(const std::string& key) {
        const MailState state = mail.model().state();
        const auto effects = effectsOf(state);
        const auto found = effects.find(key);
        if (found == effects.end()) {
            return code::failure;
        }
        if (!enabled(state, key)) {
            // A disabled item does nothing, yet the press may still answer success, so the answer
            // does not show whether anything will happen.
            return times.disabledPress.value_or(code::success);
        }
        run(found->second, state);
        // The work is already scheduled at this point. With `pressUnanswered` the caller gets an
        // error although the sheet still comes.
        const bool unanswered =
            found->second.kind == EffectKind::remindMe && state.remindMeSheet.pressUnanswered;
        return unanswered ? code::cannotComplete : code::success;
    }

    void run(const Effect& effect, const MailState& state) {
        const Target target = targetOf(state);
        // Keeps the account and replaces the rest of the path: {"A", "Inbox"} with "Archive"
        // becomes {"A", "Archive"}. A message without a mailbox stays without one.
        const auto toAccount = [](std::string name) {
            return [name](const MailMessage& message) {
                return message.mailbox.empty() ? message.mailbox : MailboxPath{message.mailbox.front(), name};
            };
        };
        switch (effect.kind) {
        case EffectKind::archive:
            return moveLater(target, toAccount("Archive"), "Move");
        case EffectKind::deleteItem:
            return moveLater(target, toAccount("Trash"), "Delete");
        case EffectKind::junk:
            return moveLater(target, toAccount("Junk"), "Move");
        case EffectKind::moveTo:
            return moveLater(
                target, [path = effect.mailbox](const MailMessage&) { return path; }, "Move");
        case EffectKind::copyTo:
            return laterChange(times.marks,
                               [target, path = effect.mailbox](Core& self) { self.copy(target, path); });
        case EffectKind::showMailbox:
            return laterFocus(times.focusMoves, [target, path = effect.mailbox](Core& self) {
                // With no focused viewer nothing is shown, but the work still runs, so the count
                // of pending focus moves comes down again.
                if (target.viewer) {
                    self.mail.model().showMailbox(*target.viewer, path);
                }
            });
        case EffectKind::markRead:
            return markRead(target, state);
        case EffectKind::flag:
            return markLater(target, "Flag",
                             [color = effect.flag](MailMessage& message) { message.flag = color; });
        case EffectKind::toggleFlag: {
            // The first message decides for all of them. If it is flagged, the others lose their
            // flags too; if not, all become red, including any that had another colour.
            const MailMessage* first =
                target.messageIds.empty() ? nullptr : state.message(target.messageIds.front());
            const std::optional<FlagColor> flag =
                first && first->flag ? std::nullopt : std::optional(FlagColor::red);
            return markLater(target, "Flag", [flag](MailMessage& message) { message.flag = flag; });
        }
        case EffectKind::mute: {
            const MailMessage* first =
                target.messageIds.empty() ? nullptr : state.message(target.messageIds.front());
            // Without a message this is true, but then there is nothing to mark.
            const bool mute = !(first && first->muted);
            return markLater(target, mute ? "Mute" : "Unmute",
                             [mute](MailMessage& message) { message.muted = mute; });
        }
        case EffectKind::reply:
        case EffectKind::replyAll:
        case EffectKind::forward:
            return composeReply(effect.kind, target, state);
        case EffectKind::newMessage:
            return openCompose(
                {.content = MailCompose{.from = fromOf(state, newMessageAccount(state, target))},
                 .focus = MailWindowFocus::toField});
        case EffectKind::close:
            // Closes the window that was in front at the press, even if another has come forward
            // since.
            return laterFocus(times.focusMoves, [window = target.window](Core& self) {
                if (window) {
                    self.mail.model().closeWindow(*window);
                }
            });
        case EffectKind::send:
            return later(times.send.after, [window = target.window](Core& self) {
                // The archive's release is a second step, timed from the end of sending. Without
                // `archiveHeldFor` it is not released from here.
                if (window && self.times.send.end(self.mail.model(), *window)) {
                    self.later(self.times.send.archiveHeldFor,
                               [](Core& again) { MailSend::releaseArchive(again.mail.model()); });
                }
            });
        case EffectKind::undo:
            return undo();
        case EffectKind::selectAll:
            // Shares the delay of the focus moves but is not counted among them, so keys do not
            // wait for it.
            return later(times.focusMoves, [target](Core& self) { self.selectAll(target); });
        case EffectKind::mailboxSearch:
            return laterFocus(times.focusMoves, [target](Core& self) {
                if (target.viewer) {
                    self.mail.model().focus(*target.viewer, MailWindowFocus::searchField);
                }
            });
        case EffectKind::remindMe: {
            // The sheet offers a time to come, however old the message: the first full hour at
            // least an hour from now.
            constexpr double hour = 3600;
            // Worked out at the press, not when the sheet shows. At 7201 it is ceil(10801 / 3600)
            // = 4 hours, that is 14400, almost two hours ahead; at exactly 7200 it is 10800, one
            // hour ahead.
            const double offered = std::ceil((clock.wallDate() + hour) / hour) * hour;
            return later(times.remindMeSheet, [window = target.window, offered](Core& self) {
                self.mail.model().change([&](MailState& changed) {
                    for (MailWindow& shown : changed.windows) {
                        if (shown.id == window) {
                            // The unrelated sheet takes the place of the expected one; the date is
                            // stored either way.
                            shown.overlay =
                                changed.remindMeSheet.unrelated ? MailOverlay::sheet : MailOverlay::remindMe;
                            shown.remindMeDate = offered;
                        }
                    }
                });
            });
        }
        case EffectKind::getNewMail:
            return later(times.newMailArrives, [](Core& self) {
                self.mail.model().change([](MailState& state) {
                    std::ranges::move(state.incoming, std::back_inserter(state.messages));
                    // Moving leaves emptied messages behind in `incoming`, so they have to be
                    // cleared before the next arrival.
                    state.incoming.clear();
                });
            });
        case EffectKind::organizeByConversation:
            return changeView(target, [](MailViewer& viewer) {
                viewer.organizedByConversation = !viewer.organizedByConversation;
            });
        case EffectKind::expandConversations:
        case EffectKind::collapseConversations:
            return changeView(target, [expanded = effect.kind == EffectKind::expandConversations](
                                          MailViewer& viewer) { viewer.conversationsExpanded = expanded; });
        case EffectKind::sortBy:
            return changeView(target,
                              [field = effect.sortField](MailViewer& viewer) { viewer.sortField = field; });
        case EffectKind::sortAscending:
        case EffectKind::sortDescending:
            return changeView(target, [ascending = effect.kind == EffectKind::sortAscending](
                                          MailViewer& viewer) { viewer.ascending = ascending; });
        }
    }

    /// Changes how the focused viewer shows its list; Mail keeps no Undo step for it.
    void changeView(const Target& target, std::function<void(MailViewer&)> apply) {
        // The viewer is kept by id and looked up when the delay is over; if it has closed, or none
        // was focused, nothing changes.
        later(times.viewChanges, [viewer = target.viewer, apply = std::move(apply)](Core& self) {
            self.mail.model().change([&](MailState& state) {
                if (MailViewer* shown = viewerIn(state, viewer)) {
                    apply(*shown);
                }
            });
        });
    }

    /// One Undo step of the press at `target`: what `apply` changes of the messages.
    void changeWithUndo(std::string title, const Target& target,
                        const std::function<void(MailState&)>& apply) {
        mail.model().change([&](MailState& state) {
            // Copied inside the same change as `apply`, so the step covers this press and nothing
            // that changed earlier. The selection comes from the target, because a move has
            // already emptied the viewer's own by the time the step is registered.
            const std::vector<MailMessage> before = state.messages;
            apply(state);
            MailUndo::registerStep(state, std::move(title), before, target.viewer, target.selection);
        });
    }

    using Destination = std::function<MailboxPath(const MailMessage&)>;

    // The destination is a function because it can depend on the message: archiving messages of
    // two accounts sends each to the Archive of its own.
    void moveLater(const Target& target, Destination destination, std::string title) {
        laterChange(times.rowsLeave, [target, destination = std::move(destination), title](Core& self) {
            self.move(target, destination, title);
        });
    }

    void move(const Target& target, const Destination& destination, const std::string& title) {
        const MailState before = mail.model().state();
        // Worked out before the rows leave, as afterwards they have no place in the list to be
        // next to.
        const std::optional<std::string> neighbour =
            target.viewer ? before.neighbourOf(*target.viewer, target.messageIds, times.neighbour)
                          : std::nullopt;
        changeWithUndo(title, target, [&](MailState& state) {
            std::set<MailWindowId> closing;
            for (const std::string& messageId : target.messageIds) {
                if (MailMessage* message = messageIn(state, messageId)) {
                    message->mailbox = destination(*message);
                }
            }
            for (MailWindow& window : state.windows) {
                if (auto* viewer = std::get_if<MailViewer>(&window.content)) {
                    // Goes through all viewers, not just the target's. A row stays selected where
                    // its viewer still lists the message, for instance when archiving a message
                    // already in the shown Archive.
                    std::erase_if(viewer->selection, [&](const std::string& messageId) {
                        const MailMessage* message = state.message(messageId);
                        return !message || !state.lists(viewer->shownMailbox, *message);
                    });
                } else if (const auto* shown = std::get_if<MailMessageView>(&window.content);
                           shown && std::ranges::find(target.messageIds, shown->messageId) !=
                                        target.messageIds.end()) {
                    // Windows are noted here and removed after the loop, since erasing from the
                    // vector while walking it would invalidate the iteration.
                    closing.insert(window.id);
                }
            }
            std::erase_if(state.windows,
                          [&](const MailWindow& window) { return closing.contains(window.id); });
            // Mail selects the neighbour in the same change that takes the rows away, so no one
            // sees the list without a selection in between.
            if (neighbour && times.neighbourSelected == 0.0) {
                selectNeighbour(state, *target.viewer, *neighbour);
            }
        });
        // A delay other than 0 makes the selection a change of its own, so the list is without one
        // for a while. A missing delay also differs from 0.0, and `later` then drops the selection
        // for good.
        if (neighbour && times.neighbourSelected != 0.0) {
            later(times.neighbourSelected, [viewer = *target.viewer, row = *neighbour](Core& self) {
                self.mail.model().change([&](MailState& state) { selectNeighbour(state, viewer, row); });
            });
        }
    }

    static void selectNeighbour(MailState& state, MailWindowId viewer, const std::string& row) {
        MailViewer* shown = viewerIn(state, viewer);
        const MailMessage* message = state.message(row);
        // Checked again because time may have passed: the viewer may have closed, the row may have
        // left its mailbox, or something else may have been selected, which is then kept.
        if (shown && message && state.lists(shown->shownMailbox, *message) && shown->selection.empty()) {
            shown->selection = {row};
            MailTree::scrollRowIntoView(state, viewer, row);
        }
    }

    void copy(const Target& target, const MailboxPath& path) {
        changeWithUndo("Copy", target, [&](MailState& state) {
            for (const std::string& messageId : target.messageIds) {
                const MailMessage* message = state.message(messageId);
                // Compares id and mailbox together, so copying twice to one mailbox, or to the
                // mailbox the message is already in, adds nothing.
                const bool alreadyThere = std::ranges::any_of(state.messages, [&](const MailMessage& other) {
                    return other.messageId == messageId && other.mailbox == path;
                });
                if (message && !alreadyThere) {
                    // Copied to a local first, because `message` points into the vector that
                    // `push_back` may reallocate.
                    MailMessage copied = *message;
                    copied.mailbox = path;
                    state.messages.push_back(std::move(copied));
                }
            }
        });
    }

    // `mark` carries a value settled at the press and does not toggle message by message, so all
    // the targets end up alike. They share one Undo step.
    void markLater(const Target& target, std::string title, std::function<void(MailMessage&)> mark) {
        laterChange(times.marks, [target, title = std::move(title), mark = std::move(mark)](Core& self) {
            self.changeWithUndo(title, target, [&](MailState& state) {
                for (const std::string& messageId : target.messageIds) {
                    if (MailMessage* message = messageIn(state, messageId)) {
                        mark(*message);
                    }
                }
            });
        });
    }

    /// The item reads after the first selected message: Mark as Read marks every selected
    /// message read while the first is unread, else unread.
    void markRead(const Target& target, const MailState& state) {
        const MailMessage* first =
            target.messageIds.empty() ? nullptr : state.message(target.messageIds.front());
        // With an unread first message and a read second one, both end up read; with a read first
        // message, all become unread. Without a message the title is "Mark as Unread" and nothing
        // is marked.
        const bool read = first && !first->read;
        markLater(target, read ? "Mark as Read" : "Mark as Unread",
                  [read](MailMessage& message) { message.read = read; });
    }

    void composeReply(EffectKind kind, const Target& target, const MailState& state) {
        const MailMessage* original =
            target.messageIds.empty() ? nullptr : state.message(target.messageIds.front());
        if (!original) {
            // Without a message no window opens, though the press has been answered with success.
            return;
        }
        const bool forward = kind == EffectKind::forward;
        // Only the prefix of this very action is looked for: replying to "Re: Plan" keeps "Re:
        // Plan", while forwarding it gives "Fwd: Re: Plan".
        const std::string prefix = forward ? "Fwd: " : "Re: ";
        // Mail does not stack its prefix on a subject that already bears it.
        const bool prefixed = original->subject.starts_with(prefix);
        // A reply is written from the account that received the original.
        MailCompose compose{.subject = prefixed ? original->subject : prefix + original->subject,
                            .to = forward ? std::vector<std::string>{} : std::vector{original->sender},
                            .from = original->mailbox.empty() ? std::string()
                                                              : fromOf(state, original->mailbox.front()),
                            .titlePending = true};
        openCompose({.content = std::move(compose),
                     .focus = forward ? MailWindowFocus::toField : MailWindowFocus::body},
                    [](Core& self, MailWindowId id) {
                        // The delay for the title starts when the window opens, not at the press.
                        // The window is then looked up by id, since it may have closed; without a
                        // delay the title stays pending.
                        self.later(self.times.composeTitled, [id](Core& again) {
                            again.mail.model().change([id](MailState& state) {
                                for (MailWindow& window : state.windows) {
                                    if (auto* shown = window.id == id
                                                          ? std::get_if<MailCompose>(&window.content)
                                                          : nullptr) {
                                        shown->titlePending = false;
                                    }
                                }
                            });
                        });
                    });
    }

    /// Work that moves the keyboard, after `delay`; the keys that reach Mail until it is done wait
    /// for it.
    void laterFocus(MailEffectTimes::Delay delay, Work work) {
        if (!delay) {
            return;
        }
        // Counted at the press, before the work is queued, so keys sent right after it already
        // find a move pending. Each increase needs the matching decrease below.
        mail.model().change([](MailState& state) { ++state.focusMovesPending; });
        later(delay, [work = std::move(work)](Core& self) {
            work(self);
            // Lowered after the work and not before, or waiting keys could reach the window that
            // is losing the focus.
            self.mail.model().change([](MailState& state) { --state.focusMovesPending; });
        });
    }

    /// Opens `window`, a compose window, once its delay is over.
    void openCompose(MailWindow window, std::function<void(Core&, MailWindowId)> opened = nullptr) {
        // `opened` runs inside the counted work, but what it schedules in turn is not counted and
        // does not hold back the keys.
        laterFocus(times.composeOpens, [window = std::move(window), opened = std::move(opened)](Core& self) {
            const MailWindowId id = self.mail.model().openWindow(window);
            if (opened) {
                opened(self, id);
            }
        });
    }

    void selectAll(const Target& target) {
        mail.model().change([&](MailState& state) {
            MailViewer* viewer = viewerIn(state, target.viewer);
            if (!viewer) {
                return;
            }
            // Rebuilt from the rows listed when the work runs, so mail that arrived since the
            // press is selected too if the viewer lists it.
            viewer->selection.clear();
            for (const MailMessage* message : state.rowsOf(*viewer)) {
                viewer->selection.push_back(message->messageId);
            }
        });
    }

    /// Takes back the last step Mail registered once every change pressed before it showed; the
    /// item is disabled until Mail is done and enabled again while steps remain.
    void undo() {
        {
            std::lock_guard lock(mutex);
            // An entry without a change stands for an Undo. It takes its place behind the changes
            // pressed so far, even those still waiting for their delay.
            pressed.push_back({nextSerial++});
        }
        mail.model().change([](MailState& state) { state.undoAction.reset(); });
        // With nothing ahead of it the Undo starts right here; otherwise the change it waits for
        // calls this again when due.
        handlePressed();
    }

    void takeBack() {
        std::optional<MailUndoStep> step;
        mail.model().change([&](MailState& state) {
            // The step is picked now and not at the press, since the changes pressed earlier may
            // have registered theirs only a moment ago. It leaves the state before it is applied.
            step = MailUndo::takeLast(state);
            state.undoAction.reset();
        });
        if (!step) {
            // Needed even with nothing to take back: `undoing` is already set, and whatever was
            // pressed later would wait forever.
            doneUndoing();
            return;
        }
        // Until this delay is over `undoing` stays set, and later presses collect in the line.
        // Without a delay the step is not applied and they go on waiting.
        later(times.undoApplied, [step = std::move(*step)](Core& self) {
            self.mail.model().change([&](MailState& state) { MailUndo::takeBack(state, step); });
            // Lets the waiting presses go on before the item is enabled again, which has a delay
            // of its own.
            self.doneUndoing();
            self.later(self.times.undoEnabledAgain, [](Core& again) {
                again.mail.model().change([](MailState& state) {
                    // Read from the steps that exist at that moment, so the title is right even if
                    // changes registered new steps in between; with none left the item stays
                    // disabled.
                    state.undoAction =
                        state.undoSteps.empty() ? std::nullopt : std::optional(state.undoSteps.back().title);
                });
            });
        });
    }

    void doneUndoing() {
        {
            std::lock_guard lock(mutex);
            // The flag is cleared under the lock and the line resumed after it, because
            // `handlePressed` locks the same mutex.
            undoing = false;
        }
        handlePressed();
    }
};

MailEffects::MailEffects(SimulatedMail& mail, FakeAX& fake, platform::Dispatch& dispatch,
                         const platform::Clock& clock, MailMenuQuirks menuQuirks, MailEffectTimes times)
    : core_(std::make_shared<Core>(mail, fake, dispatch, clock, std::move(menuQuirks), times)) {
    // A second way in beside the elements' own actions: it names the item by key and ends in the
    // same `press`, so both follow the same rules. It too holds the core weakly and answers
    // failure once the core is gone.
    mail.setMenuPress([weak = core_->gated()](const std::string& itemKey) {
        const auto core = weak.lock();
        return core ? core->press(itemKey) : code::failure;
    });
    mail.facade().addPreparer([weak = core_->gated()](const MailState& state) {
        if (const auto core = weak.lock()) {
            core->install(state);
        }
    });
}

MailEffects::~MailEffects() {
    // Work still queued, node actions and both hooks set in the constructor find no core after
    // this. Changes still waiting in the line are then never made.
    core_->handlerGate().close();
}

} // namespace kestrova::sim
