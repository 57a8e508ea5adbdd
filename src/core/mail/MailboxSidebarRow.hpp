#pragma once

#include <optional>
#include <string>

namespace kestrova {

/// One row of Mail's mailbox sidebar outline as read.
struct MailboxSidebarRow {
    /// The row's title as read.
    std::string name;
    /// The outline depth, 0 for accounts and section headings; absent when unreadable.
    std::optional<int> level;
    /// The disclosure state; absent when unknown.
    std::optional<bool> expanded;
    bool selected = false;

    bool operator==(const MailboxSidebarRow&) const = default;
};

} // namespace kestrova
