#pragma once

// What the simulated Mail's viewer window shows, read from one copy of the model's state: the
// sidebar's rows, the message list's rows and the reading pane's text. Plain values, so the widgets
// only draw them.

#include "core/mail/FlagColor.hpp"
#include "sim/mail/MailModel.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::ui {

/// One row of a list the window draws: a sidebar row or a message.
struct MailWindowRow {
    std::string title;
    /// A message's subject; empty for a sidebar row.
    std::string detail{};
    /// A message's date, seconds since 1970.
    std::optional<double> date{};
    /// Indentation steps, from 0: a message below its conversation's row is one step in.
    int depth = 0;
    /// The messages of the conversation whose row this is, drawn beside it; 0 for a message of its
    /// own and for one below its conversation's row.
    std::size_t conversation = 0;
    /// A section or account heading of the sidebar.
    bool heading = false;
    bool unread = false;
    std::optional<FlagColor> flag{};
    bool selected = false;
    /// The mailbox a sidebar row stands for, which a click on it shows; nothing for a heading, a
    /// smart mailbox or a message.
    std::optional<sim::MailboxPath> mailbox{};
    /// The message a row of the message list stands for, which a click on it selects.
    std::optional<std::string> messageId{};
    bool operator==(const MailWindowRow&) const = default;
};

/// A window of the simulated Mail besides the viewer, as plain text.
struct MailWindowText {
    std::string title;
    std::string text;
    bool operator==(const MailWindowText&) const = default;
};

namespace MailWindowRows {

/// The favourites, the smart mailboxes and every account with its mailboxes as Mail's sidebar lists
/// them; the children of a collapsed row are left out.
std::vector<MailWindowRow> sidebar(const sim::MailState& state, const sim::MailViewer& viewer);
/// The viewer window's title: the shown mailbox by the name Mail gives it.
std::string title(const sim::MailState& state, const sim::MailViewer& viewer);
/// The viewer's message list in its sort order, with the conversations it is organised by.
std::vector<MailWindowRow> messages(const sim::MailState& state, const sim::MailViewer& viewer);
/// The message the reading pane shows: the only selected one.
const sim::MailMessage* shownMessage(const sim::MailState& state, const sim::MailViewer& viewer);
/// A compose window, message window or dialog as text; nothing for a viewer. `date` writes a
/// message's date.
std::optional<MailWindowText> otherWindow(const sim::MailState& state, const sim::MailWindow& window,
                                          const std::function<std::string(double)>& date);
/// A message's headers as the reading pane shows them, with when Mail is to bring it back.
std::string messageText(const sim::MailMessage& message, const std::function<std::string(double)>& date);

} // namespace MailWindowRows

} // namespace kestrova::ui
