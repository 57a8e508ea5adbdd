/*
 * Turns the model's state into plain rows and texts for the widgets to draw. The sidebar and the
 * message list become rows that already carry their indentation and selection, and the other
 * windows become a title and a text. Nothing is kept between calls and the state is only read, so
 * a caller asks again after a change. Dates are written by a function the caller passes in, which
 * must hold a callable.
 */
#include "ui/simulatedmail/MailWindowRows.hpp"

#include "sim/mail/MailStringCatalog.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <fmt/ranges.h>

namespace kestrova::ui::MailWindowRows {

namespace {

// Adds the mailboxes under `parent` depth first, so children follow directly below their own row.
// `parent` starts as the account's name alone, and its length is the indentation: "Inbox" under
// "Home" has depth 1, and a mailbox inside that "Inbox" has depth 2.
void addMailboxes(std::vector<MailWindowRow>& rows, const sim::MailState& state,
                  const sim::MailboxPath& parent, const std::vector<sim::MailMailbox>& mailboxes,
                  const sim::MailboxPath& selected) {
    for (const sim::MailMailbox& mailbox : mailboxes) {
        sim::MailboxPath path = parent;
        path.push_back(mailbox.name);
        rows.push_back({.title = mailbox.name,
                        .depth = static_cast<int>(parent.size()),
                        .selected = path == selected,
                        .mailbox = path});
        // A collapsed mailbox still has its own row; ending the recursion here leaves out
        // everything beneath it, at whatever depth.
        if (std::ranges::find(state.collapsedMailboxes, path) == state.collapsedMailboxes.end()) {
            addMailboxes(rows, state, path, mailbox.children, selected);
        }
    }
}

void addHeading(std::vector<MailWindowRow>& rows, MailString title, const std::string& language) {
    rows.push_back({.title = sim::MailStringCatalog::text(title, language), .heading = true});
}

/// An address field's tokens, then what is typed after them.
std::string addressLine(std::vector<std::string> tokens, const std::string& typed) {
    // Text still being typed counts as the last entry: tokens "a" and "b" with "c" typed give "a,
    // b, c", and with nothing typed "a, b".
    if (!typed.empty()) {
        tokens.push_back(typed);
    }
    return fmt::format("{}", fmt::join(tokens, ", "));
}

} // namespace

std::vector<MailWindowRow> sidebar(const sim::MailState& state, const sim::MailViewer& viewer) {
    std::vector<MailWindowRow> rows;
    // A favourite or smart mailbox chosen in the sidebar holds the selection; otherwise an
    // account's mailbox keeps it on the account's own row.
    const sim::MailboxPath selected = viewer.chosenRow ? sim::MailboxPath{} : viewer.sidebarSelection();
    // While a row is chosen, `selected` is empty. The paths built for account mailboxes hold at
    // least the account's name, so none of them equals it and the selection is not drawn a second
    // time further down.
    if (!state.favorites.empty()) {
        addHeading(rows, MailString::favoritesSection, state.language);
        for (const sim::MailFavorite& favorite : state.favorites) {
            const sim::MailboxPath row = favorite.sidebarPath(state.language);
            // With no chosen row, a favourite is selected only if it is marked `own` and its
            // mailbox is the selected one. Another favourite for the same mailbox stays
            // unselected, as the selection then shows on the account's row.
            rows.push_back({.title = favorite.title(state.language),
                            .depth = 1,
                            .selected = viewer.chosenRow ? *viewer.chosenRow == row
                                                         : favorite.own && favorite.mailbox == selected,
                            .mailbox = favorite.mailbox});
            // Collapsing is looked up by the favourite's path in the sidebar, not by the mailbox
            // it stands for, so the same mailbox can be open under its account and closed here.
            if (std::ranges::find(state.collapsedMailboxes, row) != state.collapsedMailboxes.end()) {
                continue;
            }
            for (const sim::MailSidebarMailbox& below : state.mailboxesBelow(favorite)) {
                sim::MailboxPath belowRow = row;
                belowRow.push_back(below.title);
                rows.push_back(
                    {.title = below.title,
                     .depth = 2,
                     .selected = viewer.chosenRow ? *viewer.chosenRow == belowRow : below.mailbox == selected,
                     .mailbox = below.mailbox});
            }
        }
    }
    if (!state.smartMailboxes.empty()) {
        addHeading(rows, MailString::smartMailboxesSection, state.language);
        for (const std::string& name : state.smartMailboxes) {
            // With no chosen row the comparison is false, so a smart mailbox is selected only by
            // being chosen itself.
            rows.push_back(
                {.title = name, .depth = 1, .selected = viewer.chosenRow == sim::smartMailboxPath(name)});
        }
    }
    for (const sim::MailAccount& account : state.accounts) {
        // The account's row is a heading without a mailbox, and it stays when the account is
        // collapsed so that only the mailboxes below it go.
        rows.push_back({.title = account.name, .heading = true});
        if (std::ranges::find(state.collapsedMailboxes, sim::MailboxPath{account.name}) ==
            state.collapsedMailboxes.end()) {
            addMailboxes(rows, state, {account.name}, account.mailboxes, selected);
        }
    }
    return rows;
}

std::string title(const sim::MailState& state, const sim::MailViewer& viewer) {
    // An account's mailbox is named with its account: "Home — Inbox"; a smart mailbox by its name.
    const std::string name = viewer.chosenRow == viewer.shownMailbox ||
                                     sim::MailFavorite::ownString(viewer.shownMailbox) ||
                                     sim::MailFavorite::flagColor(viewer.shownMailbox)
                                 ? state.mailboxTitle(viewer.shownMailbox)
                                 : fmt::format("{}", fmt::join(viewer.shownMailbox, " — "));
    // For the path "Home", "Inbox" the whole title is "Home — Inbox — Simulated Mail".
    return name + " — Simulated Mail";
}

std::vector<MailWindowRow> messages(const sim::MailState& state, const sim::MailViewer& viewer) {
    std::vector<MailWindowRow> rows;
    const bool conversations = sim::MailState::listsConversations(viewer);
    const sim::MailMessage* above = nullptr;
    for (const sim::MailMessage* message : state.rowsOf(viewer)) {
        // Rows come a conversation at a time, so a message of the conversation above is one of
        // its messages below its row.
        const bool below = conversations && above != nullptr && !message->conversation.empty() &&
                           above->conversation == message->conversation;
        // Only a conversation's first row is counted, and a count of 1 becomes 0 below, so a
        // message alone in its conversation is drawn without a number.
        const std::size_t count = conversations && !below ? state.conversationIn(viewer, *message).size() : 0;
        rows.push_back(
            {.title = message->sender,
             .detail = message->subject,
             .date = message->date,
             .depth = below ? 1 : 0,
             .conversation = count > 1 ? count : 0,
             .unread = !message->read,
             .flag = message->flag,
             .selected = std::ranges::find(viewer.selection, message->messageId) != viewer.selection.end(),
             .messageId = message->messageId});
        // Moves on with each row, including those below a conversation's row, so a third message
        // is still matched through the second. Conversations x, x, none, none, y give depths 0, 1,
        // 0, 0, 0.
        above = message;
    }
    return rows;
}

const sim::MailMessage* shownMessage(const sim::MailState& state, const sim::MailViewer& viewer) {
    // With nothing selected or with several messages selected there is no single message to show,
    // so the result is null.
    return viewer.selection.size() == 1 ? state.message(viewer.selection.front()) : nullptr;
}

// The flag and reminder lines bring their own leading line break, so a message with neither ends
// right after its date.
std::string messageText(const sim::MailMessage& message, const std::function<std::string(double)>& date) {
    return fmt::format("From: {}\nSubject: {}\nDate: {}{}{}", message.sender, message.subject,
                       date(message.date), message.flag ? fmt::format("\nFlag: {}", name(*message.flag)) : "",
                       message.remindAt ? fmt::format("\nRemind Me: {}", date(*message.remindAt)) : "");
}

std::optional<MailWindowText> otherWindow(const sim::MailState& state, const sim::MailWindow& window,
                                          const std::function<std::string(double)>& date) {
    // While the title is pending the window is still called "New Message", though the text below
    // already has the subject. The From line is left out whole when there is no sender.
    if (const auto* compose = std::get_if<sim::MailCompose>(&window.content)) {
        return MailWindowText{
            .title = compose->titlePending || compose->subject.empty() ? "New Message" : compose->subject,
            .text = fmt::format("{}To: {}\nCc: {}\nSubject: {}\n\n{}",
                                compose->from.empty() ? "" : "From: " + compose->from + "\n",
                                addressLine(compose->to, compose->toText),
                                addressLine(compose->cc, compose->ccText), compose->subject, compose->body)};
    }
    if (const auto* shown = std::get_if<sim::MailMessageView>(&window.content)) {
        // A message the state no longer finds gives an empty title and text, not an absent result,
        // since its window is still there.
        const sim::MailMessage* message = state.message(shown->messageId);
        return MailWindowText{.title = message ? message->subject : "",
                              .text = message ? messageText(*message, date) : ""};
    }
    if (const auto* dialog = std::get_if<sim::MailDialog>(&window.content)) {
        return MailWindowText{.title = dialog->title, .text = dialog->title};
    }
    // What remains is a viewer, which is drawn from its rows and not as text.
    return std::nullopt;
}

} // namespace kestrova::ui::MailWindowRows
