#pragma once

// What the Go to Archive section of the Behavior pane shows: the stored mailbox, the read of
// Mail's mailboxes under way or its failure, and whether the chooser is open.

#include "core/mail/MailboxEntry.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class ArchiveMailboxModel;

struct ArchiveMailboxState {
    static constexpr std::string_view header = "Go to Archive";
    static constexpr std::string_view title = "Archive mailbox";
    static constexpr std::string_view clear = "Clear";
    static constexpr std::string_view choose = "Choose…";

    std::string footer{};
    /// The stored path, or "None".
    std::string subtitle{};
    bool spinner = false;
    /// Only while a mailbox is set.
    bool showsClear = false;
    bool chooseEnabled = true;
    /// Why the last read gave no list, in orange.
    std::optional<std::string> message{};
    /// What the chooser lists; nothing while it is closed.
    std::optional<std::vector<MailboxEntry>> chooser{};

    static ArchiveMailboxState of(const ArchiveMailboxModel& model);

    bool operator==(const ArchiveMailboxState&) const = default;
};

/// Mailbox titles as the panes show a path: "Work › Receipts".
std::string pathText(const std::vector<std::string>& titles);

} // namespace kestrova
