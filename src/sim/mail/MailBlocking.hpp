#pragma once

// What the simulated Mail knows of blocking and unsubscribing: the context menu open on a message
// row, Mail's alerts with their texts and buttons, the blocked senders and the lists left, and the
// ways its menu and alert depart from the usual.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::sim {

/// The context menu open on one row of a viewer's message list.
struct MailContextMenu {
    std::int64_t window = 0;
    std::string messageId;
    /// A menu of another kind, with none of Mail's message items.
    bool foreign = false;
    bool operator==(const MailContextMenu&) const = default;
};

/// An alert: its texts, its buttons by title, and which of them Return and Escape press.
struct MailAlert {
    std::vector<std::string> texts{};
    std::vector<std::string> buttons{};
    std::optional<std::size_t> defaultButton{};
    std::optional<std::size_t> cancelButton{};
    /// The address whose list the alert's unsubscribe button leaves.
    std::string unsubscribes{};
    bool operator==(const MailAlert&) const = default;
};

/// How this Mail's context menu and Unsubscribe alert depart from the usual.
struct MailBlockingQuirks {
    /// What showing a row's context menu brings up.
    enum class Menu {
        mail,
        /// Nothing, although the action answers success.
        none,
        /// A menu of another kind on the row itself; its cell and the list still show Mail's.
        foreignOnRow,
    };
    /// How Mail asks before it unsubscribes.
    enum class Alert { sheet, dialog, none };

    Menu menu = Menu::mail;
    Alert alert = Alert::sheet;
    /// Two of the alert's buttons read as its unsubscribe button.
    bool twoUnsubscribeButtons = false;
    /// The alert stays up after its unsubscribe button was pressed.
    bool alertStays = false;
    /// Block Sender brings up a sheet of its own.
    bool sheetAfterBlock = false;
    bool operator==(const MailBlockingQuirks&) const = default;
};

struct MailBlocking {
    std::optional<MailContextMenu> contextMenu{};
    /// Lower-case addresses.
    std::vector<std::string> blockedSenders{};
    /// Lower-case addresses whose lists were left.
    std::vector<std::string> unsubscribed{};
    MailBlockingQuirks quirks{};
    bool operator==(const MailBlocking&) const = default;
};

} // namespace kestrova::sim
