/*
 * Holds the simulated Mail's state and answers what its windows show. Changes run as one step
 * under the lock, and the listeners are called once it is released; readers get a copy and work on
 * that. The list of a viewer is worked out anew at each question: the messages a mailbox lists,
 * then their sorting, then their grouping into conversations, on which neighbours and selections
 * build. Windows are kept from front to back, so the first one is the focused one, and they are
 * found by id because their positions change.
 */
#include "sim/mail/MailModel.hpp"

#include "core/support/RawValues.hpp"
#include "sim/mail/MailStringCatalog.hpp"
#include "sim/mail/MailTree.hpp"
#include "sim/mail/MailUndo.hpp"

#include <algorithm>
#include <iterator>
#include <set>

namespace kestrova::sim {

// The pointer leads into `messages` and is good until that list changes. Null when there is no
// such message.
const MailMessage* MailState::message(const std::string& messageId) const {
    const auto found = std::ranges::find(messages, messageId, &MailMessage::messageId);
    return found == messages.end() ? nullptr : &*found;
}

const MailWindow* MailState::window(MailWindowId id) const {
    const auto found = std::ranges::find(windows, id, &MailWindow::id);
    return found == windows.end() ? nullptr : &*found;
}

// Decides membership for three kinds of path: a flag color's mailbox, one of Mail's own gathering
// mailboxes, and an account's mailbox, which must match the message's path exactly.
bool MailState::lists(const MailboxPath& mailbox, const MailMessage& message) const {
    // A message with a reminder drops out of its usual mailboxes unless the setting keeps it
    // there.
    const bool inPlace = !message.remindAt || remindMeBehavior == MailRemindMeBehavior::keepInMailbox;
    // Colors come first because their paths have two parts, which ownString refuses; they would
    // otherwise be compared with the messages' real mailboxes.
    if (const std::optional<FlagColor> color = MailFavorite::flagColor(mailbox)) {
        return message.flag == color && inPlace;
    }
    const std::optional<MailString> own = MailFavorite::ownString(mailbox);
    if (!own) {
        return message.mailbox == mailbox && inPlace;
    }
    // Each account's mailbox of the same name, gathered: "Home ▸ Inbox" and "Work ▸ Inbox".
    const auto everyAccounts = [&](std::string_view name) {
        // Two parts mean an account and a mailbox directly in it: {Work, Inbox} is gathered,
        // {Work, Projects, Inbox} is not.
        return message.mailbox.size() == 2 && message.mailbox.back() == name && inPlace;
    };
    switch (*own) {
    case MailString::allInboxes:
        return everyAccounts("Inbox");
    case MailString::allSent:
        return everyAccounts("Sent");
    case MailString::allDrafts:
        return everyAccounts("Drafts");
    case MailString::flagged:
        return message.flag.has_value() && inPlace;
    case MailString::remindMe:
        // The reminder alone counts here, not inPlace, so messages hidden elsewhere by their
        // reminder are still listed.
        return message.remindAt.has_value();
    default:
        return false;
    }
}

std::vector<const MailMessage*> MailState::messagesIn(const MailboxPath& mailbox) const {
    std::vector<const MailMessage*> shown;
    for (const MailMessage& message : messages) {
        if (lists(mailbox, message)) {
            shown.push_back(&message);
        }
    }
    // Newest first; messages of the same date keep the order they have in the state.
    std::ranges::stable_sort(
        shown, [](const MailMessage* left, const MailMessage* right) { return left->date > right->date; });
    return shown;
}

// Starts from the newest-first list, which the later steps rely on, and ends with the rows as
// displayed from top to bottom.
std::vector<const MailMessage*> MailState::rowsOf(const MailViewer& viewer) const {
    std::vector<const MailMessage*> rows = messagesIn(viewer.shownMailbox);
    // The date sent is the date the simulated messages carry, so both date sorts agree.
    if (viewer.sortField == MailSortField::from) {
        // Messages of one sender keep the newest first either way.
        if (viewer.ascending) {
            std::ranges::stable_sort(rows, std::ranges::less{}, &MailMessage::sender);
        } else {
            std::ranges::stable_sort(rows, std::ranges::greater{}, &MailMessage::sender);
        }
    } else if (viewer.ascending) {
        // Reversing also turns round messages of equal date, so ascending is the exact mirror of
        // descending.
        std::ranges::reverse(rows);
    }
    if (!listsConversations(viewer)) {
        return rows;
    }
    std::vector<const MailMessage*> grouped;
    std::set<std::string> shown;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const MailMessage& first = *rows[index];
        // Without this check all messages that belong to no conversation would be grouped as one.
        if (first.conversation.empty()) {
            grouped.push_back(&first);
            continue;
        }
        // The set remembers conversations already placed: the first message met decides where the
        // group stands, and later ones are skipped.
        if (!shown.insert(first.conversation).second) {
            continue;
        }
        // The conversation's row is its newest message's, whichever way the list is sorted; its
        // other messages follow below it in the list's order.
        const MailMessage* newest = &first;
        // Sorted by ascending date, rows A1, B2, A3 with A1 and A3 in one conversation give A3 as
        // the newest. Expanded, the list becomes A3, A1, B2; collapsed, it is A3, B2. Of two
        // equally new messages the one listed first is taken.
        for (std::size_t later = index + 1; later < rows.size(); ++later) {
            if (rows[later]->conversation == first.conversation && rows[later]->date > newest->date) {
                newest = rows[later];
            }
        }
        grouped.push_back(newest);
        // Begins at `index` and not after it, because the message met first need not be the newest
        // and must then be listed below it.
        for (std::size_t later = index; viewer.conversationsExpanded && later < rows.size(); ++later) {
            if (rows[later]->conversation == first.conversation && rows[later] != newest) {
                grouped.push_back(rows[later]);
            }
        }
    }
    return grouped;
}

// Limited to what the shown mailbox lists, newest first. A message without a conversation gives
// just itself, and nothing at all if the mailbox does not list it.
std::vector<const MailMessage*> MailState::conversationIn(const MailViewer& viewer,
                                                          const MailMessage& message) const {
    std::vector<const MailMessage*> conversation;
    for (const MailMessage* listed : messagesIn(viewer.shownMailbox)) {
        if (listed->messageId == message.messageId ||
            (!message.conversation.empty() && listed->conversation == message.conversation)) {
            conversation.push_back(listed);
        }
    }
    return conversation;
}

// Turns selected rows into the messages an action applies to. Only a collapsed conversation needs
// this, since its one row stands for all its messages in the shown mailbox; otherwise the
// selection is returned unchanged.
std::vector<std::string> MailState::selectedMessages(const MailViewer& viewer) const {
    if (!listsConversations(viewer) || viewer.conversationsExpanded) {
        return viewer.selection;
    }
    std::vector<std::string> messageIds;
    for (const std::string& selected : viewer.selection) {
        const MailMessage* row = message(selected);
        if (!row) {
            continue;
        }
        for (const MailMessage* each : conversationIn(viewer, *row)) {
            // Two selected ids can belong to the same conversation, and its messages must not be
            // named twice.
            if (std::ranges::find(messageIds, each->messageId) == messageIds.end()) {
                messageIds.push_back(each->messageId);
            }
        }
    }
    return messageIds;
}

// Unlike conversationIn, this gathers the conversation from all mailboxes, so a reply kept in Sent
// appears next to the message in the Inbox.
std::vector<std::string> MailState::paneMessages(const MailViewer& viewer) const {
    // The pane shows messages for exactly one selected row; none or several leave it empty.
    if (viewer.selection.size() != 1) {
        return {};
    }
    const std::string& selected = viewer.selection.front();
    const MailMessage* shown = message(selected);
    if (!viewer.organizedByConversation || !shown || shown->conversation.empty()) {
        return {selected};
    }
    std::vector<const MailMessage*> conversation;
    for (const MailMessage& each : messages) {
        if (each.conversation == shown->conversation) {
            conversation.push_back(&each);
        }
    }
    std::ranges::stable_sort(conversation, std::ranges::greater{}, &MailMessage::date);
    std::vector<std::string> ids;
    for (const MailMessage* each : conversation) {
        ids.push_back(each->messageId);
    }
    return ids;
}

// Tells which row to select once `leaving` are gone. Ask before changing the messages: afterwards
// the leaving rows may no longer be listed and there is no place to search from.
std::optional<std::string> MailState::neighbourOf(MailWindowId viewerId,
                                                  const std::vector<std::string>& leaving,
                                                  MailNeighbour side) const {
    const MailWindow* shown = window(viewerId);
    const auto* viewer = shown ? std::get_if<MailViewer>(&shown->content) : nullptr;
    if (!viewer || side == MailNeighbour::none) {
        return std::nullopt;
    }
    std::vector<std::string> rows;
    for (const MailMessage* row : rowsOf(*viewer)) {
        rows.push_back(row->messageId);
    }
    const auto leaves = [&](const std::string& row) {
        return std::ranges::find(leaving, row) != leaving.end();
    };
    // With rows a, b, c, d and b, c leaving, the search starts at b: below gives d, above gives a.
    // With b and d leaving, below gives c, the first row after b that stays.
    const auto first = std::ranges::find_if(rows, leaves);
    if (side == MailNeighbour::below) {
        // Needs no extra check for leaving rows that are not listed: `first` is then the end, and
        // so is `after`.
        const auto after = std::find_if_not(first, rows.end(), leaves);
        return after == rows.end() ? std::nullopt : std::optional(*after);
    }
    // The reverse iterator starts at the row just before `first`. If no listed row leaves, it
    // would start at the last row and name that one, hence the check on `first` below.
    const auto before = std::find_if_not(std::make_reverse_iterator(first), rows.rend(), leaves);
    return first == rows.end() || before == rows.rend() ? std::nullopt : std::optional(*before);
}

std::string MailState::mailboxTitle(const MailboxPath& mailbox) const {
    if (const std::optional<MailString> own = MailFavorite::ownString(mailbox)) {
        return MailStringCatalog::text(*own, language);
    }
    if (const std::optional<FlagColor> color = MailFavorite::flagColor(mailbox)) {
        return MailStringCatalog::menuTitle(menuItem(*color).identifier, language);
    }
    // An account's mailbox goes by its last name, {Work, Inbox} by "Inbox"; an empty path has an
    // empty title.
    return mailbox.empty() ? std::string() : mailbox.back();
}

std::vector<MailSidebarMailbox> MailState::mailboxesBelow(const MailFavorite& favorite) const {
    std::vector<MailSidebarMailbox> below;
    // Only the flagged favorite has mailboxes below it.
    if (favorite.own != MailString::flagged) {
        return below;
    }
    for (const FlagColor color : allCases<FlagColor>()) {
        MailboxPath mailbox = MailFavorite::flagMailbox(color);
        // A color appears while some message is listed under it, so one whose flagged messages are
        // all hidden by reminders has no row.
        if (std::ranges::any_of(messages,
                                [&](const MailMessage& message) { return lists(mailbox, message); })) {
            // Braces evaluate from left to right, so the title is made before the path is moved
            // away; swapping the two would read an emptied path.
            below.push_back({mailboxTitle(mailbox), std::move(mailbox)});
        }
    }
    return below;
}

namespace {

/// Where Mail opens each kind of window on the usual 1440 × 900 screen.
struct UsualFrame {
    MailFrame operator()(const MailViewer&) const { return {80, 60, 1200, 800}; }
    MailFrame operator()(const MailMessageView&) const { return {240, 90, 900, 700}; }
    MailFrame operator()(const MailCompose&) const { return {360, 120, 700, 600}; }
    MailFrame operator()(const MailDialog&) const { return {510, 300, 420, 180}; }
};

constexpr double titleBarHeight = 28;
constexpr double sheetWidth = 460;
constexpr double sheetHeight = 240;

} // namespace

MailFrame MailWindow::shownFrame() const {
    // A frame that was set wins; the usual one is used until then.
    return frame.value_or(std::visit(UsualFrame{}, content));
}

MailFrame MailWindow::overlayFrame() const {
    const MailFrame window = shownFrame();
    // Centered across the window and hung below its title bar. For a viewer at {80, 60, 1200, 800}
    // the sheet's x is 80 + (1200 - 460) / 2 = 450 and its y is 60 + 28 = 88. In a window narrower
    // than the sheet it sticks out on both sides.
    return {window.x + (window.width - sheetWidth) / 2, window.y + titleBarHeight, sheetWidth, sheetHeight};
}

namespace {

// The changeable twin of MailState::message, for use inside a change; the pointer must not be kept
// beyond it.
MailMessage* findMessage(MailState& state, const std::string& messageId) {
    const auto found = std::ranges::find(state.messages, messageId, &MailMessage::messageId);
    return found == state.messages.end() ? nullptr : &*found;
}

MailWindow* findWindow(MailState& state, MailWindowId id) {
    const auto found = std::ranges::find(state.windows, id, &MailWindow::id);
    return found == state.windows.end() ? nullptr : &*found;
}

// Also drops the note of which window holds the focused element, which would otherwise name a
// window that is gone.
void forgetClosedWindow(MailState& state, MailWindowId id) {
    std::erase_if(state.windows, [id](const MailWindow& window) { return window.id == id; });
    if (state.focusedElementWindow == id) {
        state.focusedElementWindow.reset();
    }
}

} // namespace

MailModel::MailModel(MailState state) : state_(std::move(state)) {}

// A copy made under the lock: it stays consistent while others change the model, and does not
// follow their changes.
MailState MailModel::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void MailModel::addListener(Listener listener) {
    std::lock_guard lock(mutex_);
    listeners_.push_back(std::move(listener));
}

// Calls the listeners from a copy and with the lock released, so that a listener can itself read
// the model. One added during the round is first called at the next change.
void MailModel::notify() const {
    std::vector<Listener> listeners;
    {
        std::lock_guard lock(mutex_);
        listeners = listeners_;
    }
    for (const Listener& listener : listeners) {
        listener();
    }
}

// The callback runs with the lock held and should work on the state it is given, not call the
// model again. Listeners are told whether or not the callback altered anything, and before this
// returns.
void MailModel::change(const std::function<void(MailState&)>& change) {
    {
        std::lock_guard lock(mutex_);
        change(state_);
    }
    notify();
}

void MailModel::addMessage(MailMessage message) {
    change([&](MailState& state) { state.messages.push_back(std::move(message)); });
}

// Clears up what refers to the message as well: viewers drop it from their selection, and windows
// showing it close.
void MailModel::removeMessage(const std::string& messageId) {
    change([&](MailState& state) {
        std::erase_if(state.messages,
                      [&](const MailMessage& message) { return message.messageId == messageId; });
        // Closing erases from the list being walked, so the ids are collected first and the
        // windows closed after the loop.
        std::vector<MailWindowId> closing;
        for (MailWindow& window : state.windows) {
            if (auto* viewer = std::get_if<MailViewer>(&window.content)) {
                std::erase(viewer->selection, messageId);
            } else if (auto* shown = std::get_if<MailMessageView>(&window.content);
                       shown && shown->messageId == messageId) {
                closing.push_back(window.id);
            }
        }
        for (const MailWindowId id : closing) {
            forgetClosedWindow(state, id);
        }
    });
}

void MailModel::select(MailWindowId viewerId, std::vector<std::string> messageIds) {
    change([&](MailState& state) {
        MailWindow* window = findWindow(state, viewerId);
        // An unknown id, or a window that is no viewer, leaves the state as it was. The ids are
        // stored without asking whether the viewer lists them.
        if (auto* viewer = window ? std::get_if<MailViewer>(&window->content) : nullptr) {
            viewer->selection = std::move(messageIds);
        }
    });
}

void MailModel::setRead(const std::string& messageId, bool read) {
    change([&](MailState& state) {
        if (MailMessage* message = findMessage(state, messageId)) {
            message->read = read;
        }
    });
}

void MailModel::setMuted(const std::string& messageId, bool muted) {
    change([&](MailState& state) {
        if (MailMessage* message = findMessage(state, messageId)) {
            message->muted = muted;
        }
    });
}

void MailModel::setFlag(const std::string& messageId, std::optional<FlagColor> flag) {
    change([&](MailState& state) {
        if (MailMessage* message = findMessage(state, messageId)) {
            message->flag = flag;
        }
    });
}

// A path of one part, set off from account names by the mark in front.
MailboxPath MailFavorite::ownMailbox(MailString string) {
    return {std::string(ownMailboxMark) + std::string(rawValue(string))};
}

std::optional<MailString> MailFavorite::ownString(const MailboxPath& mailbox) {
    // Paths of two parts are refused even if marked: flag colors and smart mailboxes share the
    // mark but are no own mailboxes by themselves.
    if (mailbox.size() != 1 || !mailbox.front().starts_with(ownMailboxMark)) {
        return std::nullopt;
    }
    return fromRawValue<MailString>(std::string_view(mailbox.front()).substr(ownMailboxMark.size()));
}

// Built as a mailbox inside the flagged one: the marked name first, then the color's raw value.
// flagColor reads it back.
MailboxPath MailFavorite::flagMailbox(FlagColor color) {
    MailboxPath mailbox = ownMailbox(MailString::flagged);
    mailbox.emplace_back(rawValue(color));
    return mailbox;
}

std::optional<FlagColor> MailFavorite::flagColor(const MailboxPath& mailbox) {
    // The first part is tested alone, because ownString accepts paths of one part only.
    if (mailbox.size() != 2 || ownString({mailbox.front()}) != MailString::flagged) {
        return std::nullopt;
    }
    return fromRawValue<FlagColor>(mailbox.back());
}

std::string MailFavorite::title(std::string_view language) const {
    return own ? MailStringCatalog::text(*own, language) : mailbox.back();
}

// Names the row in the sidebar, not the mailbox it shows. As the title is part of it, the path
// changes with the language.
MailboxPath MailFavorite::sidebarPath(std::string_view language) const {
    return {"\n" + std::string(rawValue(MailString::favoritesSection)), title(language)};
}

// All smart mailboxes share the first part and differ in the second, which is thus also the title
// that mailboxTitle gives.
MailboxPath smartMailboxPath(const std::string& name) {
    return {std::string(MailFavorite::ownMailboxMark) +
                std::string(rawValue(MailString::smartMailboxesSection)),
            name};
}

void MailModel::showMailbox(MailWindowId viewerId, MailboxPath mailbox, std::optional<MailboxPath> row) {
    change([&](MailState& state) {
        MailWindow* window = findWindow(state, viewerId);
        if (auto* viewer = window ? std::get_if<MailViewer>(&window->content) : nullptr) {
            viewer->shownMailbox = std::move(mailbox);
            viewer->chosenMailbox.reset();
            viewer->chosenRow = std::move(row);
            // The selection belonged to the mailbox shown before. The search text is left alone
            // here.
            viewer->selection.clear();
        }
    });
}

MailWindowId MailModel::openWindow(MailWindow window) {
    MailWindowId id = 0;
    change([&](MailState& state) {
        // The model hands out the ids and overwrites the one in `window`. The window goes in at
        // the front and so becomes the focused one.
        id = state.nextWindowId++;
        window.id = id;
        state.windows.insert(state.windows.begin(), std::move(window));
    });
    return id;
}

void MailModel::closeWindow(MailWindowId id) {
    change([&](MailState& state) { forgetClosedWindow(state, id); });
}

void MailModel::bringToFront(MailWindowId id) {
    change([&](MailState& state) {
        const auto found = std::ranges::find(state.windows, id, &MailWindow::id);
        if (found != state.windows.end()) {
            // Moves one window and keeps the order of the others: bringing c to the front of a, b,
            // c gives c, a, b.
            std::rotate(state.windows.begin(), found, found + 1);
        }
    });
}

void MailModel::focus(MailWindowId id, MailWindowFocus focus) {
    change([&](MailState& state) {
        if (MailWindow* window = findWindow(state, id)) {
            window->focus = focus;
            if (auto* viewer = std::get_if<MailViewer>(&window->content);
                viewer && focus != MailWindowFocus::message) {
                // The focus inside the message pane is forgotten when the keyboard goes elsewhere
                // in the viewer. Focusing does not bring the window to the front.
                viewer->paneFocus.reset();
            }
        }
    });
}

void MailModel::setOverlay(MailWindowId id, std::optional<MailOverlay> overlay) {
    change([&](MailState& state) {
        if (MailWindow* window = findWindow(state, id)) {
            window->overlay = overlay;
        }
    });
}

void MailModel::setRemindMeDate(MailWindowId id, double date) {
    change([&](MailState& state) {
        // The date belongs to the open sheet, so it is ignored while none is up.
        if (MailWindow* window = findWindow(state, id); window && window->overlay == MailOverlay::remindMe) {
            window->remindMeDate = date;
        }
    });
}

// Return and Escape in the sheet come down to this: scheduling dates the messages, registers an
// undo step and repairs the selection, while cancelling just closes the sheet. Without an open
// sheet nothing happens.
void MailModel::answerRemindMe(MailWindowId id, bool schedules) {
    change([&](MailState& state) {
        MailWindow* window = findWindow(state, id);
        if (!window || window->overlay != MailOverlay::remindMe) {
            return;
        }
        window->overlay.reset();
        if (!schedules) {
            return;
        }
        auto* viewer = std::get_if<MailViewer>(&window->content);
        std::vector<std::string> messageIds;
        if (viewer) {
            // A collapsed conversation is scheduled as a whole, not just the message its row
            // shows.
            messageIds = state.selectedMessages(*viewer);
        } else if (const auto* shown = std::get_if<MailMessageView>(&window->content)) {
            messageIds = {shown->messageId};
        }
        // Looked up before the reminders are set, since these may take the messages out of the
        // list and with them the place to look from.
        const std::optional<std::string> neighbour =
            viewer ? state.neighbourOf(id, messageIds, MailNeighbour::below) : std::nullopt;
        // The messages as they were, copied before the loop changes them, for the undo step.
        const std::vector<MailMessage> before = state.messages;
        for (MailMessage& message : state.messages) {
            if (std::ranges::find(messageIds, message.messageId) != messageIds.end()) {
                message.remindAt = window->remindMeDate;
            }
        }
        // Registered before the selection is trimmed below, so that the step receives the rows the
        // user had selected.
        MailUndo::registerStep(state, MailStringCatalog::text(MailString::remindMe, state.language), before,
                               viewer ? std::optional(id) : std::nullopt,
                               viewer ? viewer->selection : std::vector<std::string>{});
        if (viewer) {
            // What goes depends on the mailbox and the setting: messages kept in their mailbox, or
            // viewed in Remind Me, stay selected, and the neighbour is then not needed.
            std::erase_if(viewer->selection, [&](const std::string& messageId) {
                const MailMessage* message = state.message(messageId);
                return !message || !state.lists(viewer->shownMailbox, *message);
            });
            // The neighbour steps in only when no selected message is left, and is scrolled to, as
            // it may lie outside the visible rows.
            if (viewer->selection.empty() && neighbour) {
                viewer->selection = {*neighbour};
                MailTree::scrollRowIntoView(state, id, *neighbour);
            }
        }
    });
}

void MailModel::setFrame(MailWindowId id, MailFrame frame) {
    change([&](MailState& state) {
        if (MailWindow* window = findWindow(state, id)) {
            window->frame = frame;
        }
    });
}

// Takes the identifier of a top menu; nothing closes the open one. A second menu replaces the
// first, as there is room for one.
void MailModel::openMenu(std::optional<std::string> topMenu) {
    change([&](MailState& state) { state.openMenu = std::move(topMenu); });
}

void MailModel::setExpanded(const MailboxPath& mailbox, bool expanded) {
    change([&](MailState& state) {
        // Erasing first keeps a mailbox from being listed twice when it is collapsed again. What
        // is not in the list counts as expanded.
        std::erase(state.collapsedMailboxes, mailbox);
        if (!expanded) {
            state.collapsedMailboxes.push_back(mailbox);
        }
    });
}

// Changes the model alone; MailLife keeps the workspace in agreement with it.
void MailModel::setFrontmost(bool frontmost) {
    change([&](MailState& state) { state.frontmost = frontmost; });
}

void MailModel::setLanguage(std::string language) {
    // Titles are looked up by language when they are asked for, so they follow without further
    // changes. Undo names registered earlier stay in the language they were made in.
    change([&](MailState& state) { state.language = std::move(language); });
}

} // namespace kestrova::sim
